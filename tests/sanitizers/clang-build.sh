# Sourced, never run: a separate clang build of this project with sanitizers on every
# line of it, JUCE included. The fuzzers (tests/fuzz/run-fuzzers.sh) and the sanitizer
# test runs (run-sanitized.sh) each keep one such build in a folder beside the main
# build, sharing its ccache, so that a second run compiles only what changed.
#
#   clang_build <label> <build folder> <JUCE folder> "<compiler flags>" [CMake options...] -- <targets...>
#
# Configures (output in <build folder>.configure.log, shown only when it fails) and
# builds the named targets. The flags go to every C and C++ compile and link.
#
# Needs scripts/common.sh sourced first (log, die, link_source, forget_other_source).

clang_build() {
    local label="$1" build_dir="$2" juce_dir="$3" flags="$4"
    shift 4

    local cmake_options=()
    while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
        cmake_options+=("$1")
        shift
    done
    [ "${1:-}" = "--" ] && shift
    local targets=("$@")
    [ "${#targets[@]}" -gt 0 ] || die "clang_build: no targets given"

    command -v clang++ >/dev/null 2>&1 || die "clang++ is missing: run scripts/setup.sh"

    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

    # Line tables are enough for reports with file and line, and compile much faster than full debug info.
    local optimisation="-O1 -gline-tables-only -DNDEBUG"

    # Through the clone's link in the cache, as the main build, so that the compiler cache
    # serves every clone alike.
    link_source
    forget_other_source "$build_dir" "$QUIVERA_SOURCE_LINK"

    log "Configuring the $label build in $build_dir"
    cmake -S "$QUIVERA_SOURCE_LINK" -B "$build_dir" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$optimisation" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$optimisation" \
        -DQUIVERA_JUCE_DIR="$juce_dir" -DQUIVERA_BUILD_TESTS=ON \
        "${cmake_options[@]}" "${launcher[@]}" > "$build_dir.configure.log" 2>&1 \
        || { cat "$build_dir.configure.log"; die "configuring the $label build failed"; }

    # JUCE's build loads the plug-in once to write its VST3 manifest, and a loaded plug-in
    # writes its factory presets under HOME: give the build a home of its own.
    log "Building the $label targets"
    mkdir -p "$build_dir/build-home"
    HOME="$build_dir/build-home" cmake --build "$build_dir" --parallel "${QUIVERA_JOBS:-$(nproc)}" --target "${targets[@]}"
}
