# Shared settings for the project's scripts; sourced, never run on its own.
#
# Everything that is downloaded or built lives in a cache folder outside the
# clone, so that a fresh clone (CI, a second checkout) reuses earlier work.

# The clone as this script was reached: inside a build it is the build's link to the clone.
QUIVERA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# The clone's own folder, links resolved; it names the clone's builds in the cache.
QUIVERA_CLONE="$(cd "$QUIVERA_ROOT" && pwd -P)"
QUIVERA_CACHE="${QUIVERA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quivera}"

JUCE_SOURCE_PACKAGE="juce"
JUCE_SOURCE_VERSION="8.0.6+ds-2"
JUCE_DIR_DEFAULT="$QUIVERA_CACHE/src/juce-$JUCE_SOURCE_VERSION"

VST3SDK_SOURCE_PACKAGE="vst3sdk"
VST3SDK_SOURCE_VERSION="3.7.10.14+~4.13.3-4"
VST3SDK_DIR_DEFAULT="$QUIVERA_CACHE/src/vst3sdk-$VST3SDK_SOURCE_VERSION"
VALIDATOR_BUILD_DIR="$QUIVERA_CACHE/validator-build"
VALIDATOR_BIN="$VALIDATOR_BUILD_DIR/bin/Release/validator"

# Everything built from one clone lies in one folder of the cache, named after the clone's
# location, so two checkouts never fight over a CMake cache:
#   source                          a link to the clone; every build compiles the clone through it
#   main                            the build that the scripts make
#   main-fuzz, main-asan, main-tsan the clang builds that the fuzz and sanitizer tests make
QUIVERA_CLONE_BUILDS="$QUIVERA_CACHE/build/$(basename "$QUIVERA_CLONE")-$(printf '%s' "$QUIVERA_CLONE" | md5sum | cut -c1-8)"
QUIVERA_SOURCE_LINK="$QUIVERA_CLONE_BUILDS/source"
QUIVERA_BUILD_DIR="${QUIVERA_BUILD_DIR:-$QUIVERA_CLONE_BUILDS/main}"

# The compiler cache rewrites every path below the cache folder relative to the build
# folder, and the builds see the clone only through their link to it. So every clone,
# wherever it lies, compiles with the same command lines and reuses what another clone
# compiled. Debug information then names the first clone's build folder, which only a
# debugger reads.
export CCACHE_DIR="${CCACHE_DIR:-$QUIVERA_CACHE/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QUIVERA_CACHE}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

log() { printf '\n==> %s\n' "$*"; }
die() { printf '\nERROR: %s\n' "$*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Points the clone's link in the cache at the clone (again, should the clone have moved).
link_source() {
    # Earlier, the clone's folder in the cache was itself the main build, with the clang
    # builds beside it; nothing of that layout can be reused, so it goes at once.
    if [ -f "$QUIVERA_CLONE_BUILDS/CMakeCache.txt" ]; then
        log "Removing this clone's builds of the earlier cache layout"
        local old
        for old in "$QUIVERA_CLONE_BUILDS" "$QUIVERA_CLONE_BUILDS"-{fuzz,asan,tsan}; do
            rm -rf "$old" "$old.configure.log"
        done
    fi
    mkdir -p "$QUIVERA_CLONE_BUILDS"
    ln -sfn "$QUIVERA_CLONE" "$QUIVERA_SOURCE_LINK"
}

# Forgets a build folder's CMake cache when it was configured from another source folder,
# which CMake would refuse; what was compiled stays and is reused.
forget_other_source() {
    local build_dir="$1" source_dir="$2" configured
    [ -f "$build_dir/CMakeCache.txt" ] || return 0
    configured="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build_dir/CMakeCache.txt")"
    if [ "$configured" != "$source_dir" ]; then
        rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
    fi
}
