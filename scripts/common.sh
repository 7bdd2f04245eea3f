# Shared settings for the project's scripts; sourced, never run on its own.
#
# Everything that is downloaded or built lives in a cache folder outside the
# clone, so that a fresh clone (CI, a second checkout) reuses earlier work.

QUIVERA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QUIVERA_CACHE="${QUIVERA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quivera}"

JUCE_SOURCE_PACKAGE="juce"
JUCE_SOURCE_VERSION="8.0.6+ds-2"
JUCE_DIR_DEFAULT="$QUIVERA_CACHE/src/juce-$JUCE_SOURCE_VERSION"

VST3SDK_SOURCE_PACKAGE="vst3sdk"
VST3SDK_SOURCE_VERSION="3.7.10.14+~4.13.3-4"
VST3SDK_DIR_DEFAULT="$QUIVERA_CACHE/src/vst3sdk-$VST3SDK_SOURCE_VERSION"
VALIDATOR_BUILD_DIR="$QUIVERA_CACHE/validator-build"
VALIDATOR_BIN="$VALIDATOR_BUILD_DIR/bin/Release/validator"

# One build folder per clone location, so two checkouts never fight over a CMake cache.
QUIVERA_BUILD_DIR="${QUIVERA_BUILD_DIR:-$QUIVERA_CACHE/build/$(basename "$QUIVERA_ROOT")-$(printf '%s' "$QUIVERA_ROOT" | md5sum | cut -c1-8)}"

export CCACHE_DIR="${CCACHE_DIR:-$QUIVERA_CACHE/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$QUIVERA_ROOT}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

log() { printf '\n==> %s\n' "$*"; }
die() { printf '\nERROR: %s\n' "$*" >&2; exit 1; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
