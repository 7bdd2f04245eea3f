# Lets a test target use the JUCE modules that another target (the plug-in's shared
# code, or the host support library) has already compiled: same include paths and
# definitions, linked against that target, so the modules are built only once.
function(quivera_use_juce_from consumer provider)
    target_include_directories(${consumer} PRIVATE $<TARGET_PROPERTY:${provider},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${consumer} PRIVATE $<TARGET_PROPERTY:${provider},COMPILE_DEFINITIONS>)
    target_compile_options(${consumer} PRIVATE $<TARGET_PROPERTY:${provider},COMPILE_OPTIONS>)
    target_link_libraries(${consumer} PRIVATE ${provider})
endfunction()

# Registers a GoogleTest binary as one ctest test per test case; each process runs in a fresh HOME (see JuceTestMain.cpp).
# Further arguments are more test properties, as name-value pairs.
function(quivera_add_gtest target)
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARGN})
endfunction()
