#!/usr/bin/env bash
# Configures and builds the project into the build folder in the cache.
# Usage: scripts/configure-and-build.sh [extra CMake arguments...]
# The tests are built unless QUIVERA_BUILD_TESTS=OFF (scripts/install.sh builds only the
# plug-in and quivera-render).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

JUCE_DIR="${QUIVERA_JUCE_DIR:-$JUCE_DIR_DEFAULT}"
[ -f "$JUCE_DIR/modules/juce_core/juce_core.h" ] || die "no JUCE tree at $JUCE_DIR: run scripts/setup.sh first"

validator_arg=()
[ -x "$VALIDATOR_BIN" ] && validator_arg=(-DQUIVERA_VST3_VALIDATOR="$VALIDATOR_BIN")

# The page tests' npm downloads go into the cache folder with everything else.
npm_cache_arg=()
[ "${QUIVERA_BUILD_TESTS:-ON}" = ON ] && npm_cache_arg=(-DQUIVERA_NPM_CACHE="$QUIVERA_CACHE/npm")

launcher_args=()
command -v ccache >/dev/null 2>&1 && launcher_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

link_source
forget_other_source "$QUIVERA_BUILD_DIR" "$QUIVERA_SOURCE_LINK"

log "Configuring in $QUIVERA_BUILD_DIR"
cmake -S "$QUIVERA_SOURCE_LINK" -B "$QUIVERA_BUILD_DIR" -G Ninja \
    -DCMAKE_BUILD_TYPE="${QUIVERA_BUILD_TYPE:-Release}" \
    -DQUIVERA_JUCE_DIR="$JUCE_DIR" \
    -DQUIVERA_BUILD_TESTS="${QUIVERA_BUILD_TESTS:-ON}" \
    "${validator_arg[@]}" "${npm_cache_arg[@]}" "${launcher_args[@]}" "$@"

# JUCE's build loads the plug-in once to write its VST3 manifest, and a loaded
# plug-in writes its factory presets under HOME: give the build a home of its own.
log "Building"
build_home="$QUIVERA_BUILD_DIR/build-home"
mkdir -p "$build_home"
HOME="$build_home" cmake --build "$QUIVERA_BUILD_DIR" --parallel "${QUIVERA_JOBS:-$(nproc)}"
