#!/usr/bin/env bash
# The main job: sets up the machine, builds Quivera and installs Quivera.vst3 into
# ~/.vst3 (or the folder given as QUIVERA_VST3_DIR), where Linux VST3 hosts look.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

QUIVERA_WITH_VALIDATOR=0 "$QUIVERA_ROOT/scripts/setup.sh"
"$QUIVERA_ROOT/scripts/configure-and-build.sh"

install_args=()
[ -n "${QUIVERA_VST3_DIR:-}" ] && install_args=(--prefix "$QUIVERA_VST3_DIR")

log "Installing"
cmake --install "$QUIVERA_BUILD_DIR" "${install_args[@]}"

# A short demo through the bundle just installed: a generated test signal and a few
# renderings of it with audible settings.
vst3_dir="${QUIVERA_VST3_DIR:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$QUIVERA_BUILD_DIR/CMakeCache.txt")}"
installed_bundle="$vst3_dir/Quivera.vst3"
render="$QUIVERA_BUILD_DIR/tests/host/quivera-render"
demo_dir="${QUIVERA_DEMO_DIR:-$HOME/Quivera-demo}"

if [ ! -x "$render" ]; then
    log "Skipping the demo: $render was not built"
    exit 0
fi

log "Rendering a demo through $installed_bundle"
mkdir -p "$demo_dir"

# The plug-in writes its factory presets under HOME when it loads; the demo gives it a
# throw-away home so that installing leaves nothing else in the user's folder.
demo_home="$(mktemp -d)"
trap 'rm -rf "$demo_home"' EXIT

# The plug-in's own log line on loading is left out; errors still show.
demo() {
    local name="$1"
    shift
    HOME="$demo_home" "$render" "$demo_dir/test-signal.wav" "$demo_dir/$name" \
        --plugin "$installed_bundle" "$@" 2> >(grep -v '^\[PresetManager\]' >&2)
}

HOME="$demo_home" "$render" --make-test-signal "$demo_dir/test-signal.wav" 6
demo quivera-sine.wav       --param WAVEFORM_PARAM=Sine   --param SPEED_PARAM=4 --param DEPTH_PARAM=80
demo quivera-square-pan.wav --param WAVEFORM_PARAM=Square --param SPEED_PARAM=3 --param DEPTH_PARAM=100 \
                            --param SMOOTHING_PARAM=10 --param PAN_SYNC_PARAM=on
demo quivera-pulse-sync.wav --param WAVEFORM_PARAM=Pulse  --param SPEED_PARAM=6 --param DEPTH_PARAM=90 \
                            --param TEMPO_SYNC_PARAM=on --tempo 120

log "Demo files in $demo_dir:"
printf '  input:  %s\n' "$demo_dir/test-signal.wav"
printf '  output: %s\n' "$demo_dir/quivera-sine.wav" "$demo_dir/quivera-square-pan.wav" "$demo_dir/quivera-pulse-sync.wav"
