#!/usr/bin/env bash
# Prepares a Debian machine for building Quivera:
#   1. installs the Debian packages that are missing;
#   2. fetches JUCE 8 (Debian's "juce" source package) into the cache, and for the
#      tests also the VST3 SDK sources (Debian's "vst3sdk" source package) and builds
#      Steinberg's validator from them.
#
#   scripts/setup.sh plugin   what building the plug-in and quivera-render needs
#   scripts/setup.sh tests    that, and everything the tests need (the default)
#
# The sources come from Debian 13 (trixie) through a private apt list and state
# folder under the cache; the machine's own apt sources are never changed. The
# mirror address is read from this machine's apt configuration.
#
# Safe to run again: every step is skipped when its result is already there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PURPOSE="${1:-tests}"
case "$PURPOSE" in
    plugin|tests) ;;
    *) die "usage: scripts/setup.sh [plugin|tests]" ;;
esac

PLUGIN_PACKAGES=(
    # compiler and build tools
    build-essential cmake ninja-build pkg-config ccache dpkg-dev
    # JUCE on Linux: GUI, browser view, audio, fonts, X11
    libgtk-3-dev libwebkit2gtk-4.1-dev libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    # the system image and compression libraries that Debian's JUCE links against
    libpng-dev libjpeg-dev zlib1g-dev
)

TEST_PACKAGES=(
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # fuzzing and sanitizers (clang with its sanitizer and libFuzzer runtime)
    clang libclang-rt-14-dev
    # the VST3 SDK's hosting samples want gtkmm at configure time
    libgtkmm-3.0-dev
    # the editor in a real window: virtual display, window manager, screenshots, pointer
    xvfb openbox x11-apps imagemagick xdotool
    # the page in a real browser
    chromium nodejs npm
    # image generation for the page's pictures (tools/make-images.py, run by hand)
    python3 python3-numpy python3-pil
)

DEBIAN_PACKAGES=("${PLUGIN_PACKAGES[@]}")
[ "$PURPOSE" = tests ] && DEBIAN_PACKAGES+=("${TEST_PACKAGES[@]}")

install_debian_packages() {
    local missing=()
    for package in "${DEBIAN_PACKAGES[@]}"; do
        # nodejs from another Debian-compatible repository may ship npm inside it
        if [ "$package" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        log "Debian packages: all present"
        return
    fi
    log "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get update -q
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The Debian archive this machine already uses, read from apt's own view of its sources.
debian_mirror() {
    if [ -n "${QUIVERA_DEBIAN_MIRROR:-}" ]; then
        echo "$QUIVERA_DEBIAN_MIRROR"
        return
    fi
    local mirror
    mirror="$(apt-cache policy 2>/dev/null | awk '
        /^ *[0-9]+ [a-z+]+:\/\// { url = $2 }
        /release .*o=Debian,.*l=Debian,/ { if (url != "") { print url; exit } }')"
    if [ -z "$mirror" ]; then
        # No package lists yet: fall back to the first archive named in the sources files.
        mirror="$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '/^URIs:/ && $2 !~ /security/ { print $2; exit }')"
    fi
    if [ -z "$mirror" ]; then
        mirror="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
            | awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }')"
    fi
    [ -n "$mirror" ] || die "cannot find a Debian mirror in this machine's apt configuration; set QUIVERA_DEBIAN_MIRROR"
    echo "$mirror"
}

APT_HOME="$QUIVERA_CACHE/apt"
APT_OPTIONS=()

prepare_private_apt() {
    [ "${#APT_OPTIONS[@]}" -eq 0 ] || return 0
    local mirror keyring
    mirror="$(debian_mirror)"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    mkdir -p "$APT_HOME"/{lists/partial,cache/archives/partial,state,etc/sources.list.d,etc/preferences.d}
    echo "deb-src [signed-by=$keyring] $mirror trixie main" > "$APT_HOME/etc/sources.list"
    APT_OPTIONS=(
        -o "Dir::Etc::sourcelist=$APT_HOME/etc/sources.list"
        -o "Dir::Etc::sourceparts=$APT_HOME/etc/sources.list.d"
        -o "Dir::Etc::preferencesparts=$APT_HOME/etc/preferences.d"
        -o "Dir::State=$APT_HOME/state"
        -o "Dir::State::Lists=$APT_HOME/lists"
        -o "Dir::Cache=$APT_HOME/cache"
        -o "APT::Sandbox::User=root"
    )
    log "Reading Debian 13 source lists (private apt state in $APT_HOME)"
    apt-get "${APT_OPTIONS[@]}" -q update
}

fetch_juce() {
    local target="$JUCE_DIR_DEFAULT"
    if [ -f "$target/.quivera-unpacked" ]; then
        log "JUCE $JUCE_SOURCE_VERSION: cached in $target"
        return
    fi
    prepare_private_apt
    local downloads="$QUIVERA_CACHE/downloads/juce"
    mkdir -p "$downloads"
    log "Fetching Debian source package $JUCE_SOURCE_PACKAGE $JUCE_SOURCE_VERSION"
    (cd "$downloads" && apt-get "${APT_OPTIONS[@]}" -q source --download-only "$JUCE_SOURCE_PACKAGE=$JUCE_SOURCE_VERSION")
    local dsc="$downloads/${JUCE_SOURCE_PACKAGE}_${JUCE_SOURCE_VERSION}.dsc"
    [ -f "$dsc" ] || die "the JUCE source package did not arrive ($dsc missing)"
    rm -rf "$target"
    log "Unpacking JUCE with Debian's patches into $target"
    mkdir -p "$(dirname "$target")"
    dpkg-source --no-check --no-copy -x "$dsc" "$target"
    [ -f "$target/modules/juce_core/juce_core.h" ] || die "unpacked JUCE tree looks wrong: $target"
    touch "$target/.quivera-unpacked"
}

fetch_vst3sdk() {
    local target="$VST3SDK_DIR_DEFAULT"
    if [ -f "$target/.quivera-unpacked" ]; then
        log "VST3 SDK $VST3SDK_SOURCE_VERSION: cached in $target"
        return
    fi
    prepare_private_apt
    local downloads="$QUIVERA_CACHE/downloads/vst3sdk"
    mkdir -p "$downloads"
    log "Fetching Debian source package $VST3SDK_SOURCE_PACKAGE $VST3SDK_SOURCE_VERSION"
    # The mirror lacks this version's .dsc and Debian packaging tarball, so apt ends with an
    # error after the upstream tarballs have arrived. Only those tarballs are needed:
    # look for each of them instead of trusting the exit code. apt's output, expected
    # error and all, goes to a log that is shown only when a tarball is missing.
    local fetch_log="$downloads/apt-source.log"
    (cd "$downloads" && apt-get "${APT_OPTIONS[@]}" -q source --download-only \
        "$VST3SDK_SOURCE_PACKAGE=$VST3SDK_SOURCE_VERSION") > "$fetch_log" 2>&1 || true
    local upstream="${VST3SDK_SOURCE_VERSION%-*}"
    local stem="$downloads/${VST3SDK_SOURCE_PACKAGE}_${upstream}.orig"
    # upstream tarball suffix : folder inside the SDK tree
    local components=(":." "base:base" "cmake:cmake" "pluginterfaces:pluginterfaces"
                      "public-sdk:public.sdk" "vstgui4:vstgui4")
    local entry suffix tarball
    for entry in "${components[@]}"; do
        suffix="${entry%%:*}"
        tarball="$stem${suffix:+-$suffix}.tar.gz"
        if [ ! -f "$tarball" ]; then
            tail -n 20 "$fetch_log" >&2
            die "VST3 SDK tarball missing after download: $tarball (apt's whole output: $fetch_log)"
        fi
    done
    echo "Fetched the ${#components[@]} upstream tarballs of the VST3 SDK sources (the mirror lacks Debian's .dsc and packaging tarball, which are not needed; apt's output: $fetch_log)"
    rm -rf "$target"
    mkdir -p "$target"
    log "Unpacking the VST3 SDK into $target"
    for entry in "${components[@]}"; do
        suffix="${entry%%:*}"
        tarball="$stem${suffix:+-$suffix}.tar.gz"
        mkdir -p "$target/${entry#*:}"
        tar -xzf "$tarball" -C "$target/${entry#*:}" --strip-components=1
    done
    [ -f "$target/public.sdk/samples/vst-hosting/validator/CMakeLists.txt" ] \
        || die "unpacked VST3 SDK lacks the validator sources: $target"
    touch "$target/.quivera-unpacked"
}

build_validator() {
    if [ -x "$VALIDATOR_BIN" ]; then
        log "VST3 validator: cached in $VALIDATOR_BIN"
        return
    fi
    log "Building Steinberg's VST3 validator"
    cmake -S "$VST3SDK_DIR_DEFAULT" -B "$VALIDATOR_BUILD_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_ADD_VSTGUI=OFF \
        -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON \
        -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF > "$VALIDATOR_BUILD_DIR.log" 2>&1 \
        || { cat "$VALIDATOR_BUILD_DIR.log"; die "configuring the VST3 SDK failed"; }
    cmake --build "$VALIDATOR_BUILD_DIR" --target validator >> "$VALIDATOR_BUILD_DIR.log" 2>&1 \
        || { tail -50 "$VALIDATOR_BUILD_DIR.log"; die "building the VST3 validator failed"; }
    [ -x "$VALIDATOR_BIN" ] || die "the validator was built but is not at $VALIDATOR_BIN"
}

main() {
    mkdir -p "$QUIVERA_CACHE"
    install_debian_packages
    fetch_juce
    if [ "$PURPOSE" = tests ]; then
        fetch_vst3sdk
        build_validator
    fi
}

main
