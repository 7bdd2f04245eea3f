#pragma once

/** Where this build put the programs and files that tests look for.

    The paths depend on where the clone and its build folder lie, so they are compiled
    into one small generated file only (TestPaths.cpp in the build folder). Every other
    compile stays the same for every clone and comes from the shared compiler cache.
*/
namespace TestPaths
{
    /** The clone's web/ folder: the page files as they are committed. */
    const char* webFolder();

    /** The folder of JUCE's two page scripts in the JUCE tree of this build. */
    const char* jucePageScripts();

    /** QuiveraEngineReference, the engine run directly without the plug-in format. */
    const char* engineReference();

    /** quivera-render of this build. */
    const char* renderCommand();

    /** Where the window tests leave their screenshots. */
    const char* screenshotFolder();
}
