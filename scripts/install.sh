#!/usr/bin/env bash
# The main job: sets up what building Quivera needs, builds the plug-in and quivera-render,
# installs Quivera.vst3 into ~/.vst3 (or the folder given as QUIVERA_VST3_DIR), where Linux
# VST3 hosts look, and renders a short demo through the installed bundle.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$QUIVERA_ROOT/scripts/setup.sh" plugin
QUIVERA_BUILD_TESTS=OFF "$QUIVERA_ROOT/scripts/configure-and-build.sh"

vst3_dir="${QUIVERA_VST3_DIR:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$QUIVERA_BUILD_DIR/CMakeCache.txt")}"
installed_bundle="$vst3_dir/Quivera.vst3"
render="$QUIVERA_BUILD_DIR/tests/host/quivera-render"
demo_dir="${QUIVERA_DEMO_DIR:-$HOME/Quivera-demo}"

# The nearest folder on the way to the target that exists already decides who may write there.
nearest_existing() {
    local path="$1"
    while [ ! -e "$path" ]; do path="$(dirname "$path")"; done
    printf '%s\n' "$path"
}

log "Installing into $vst3_dir"
if [ -w "$(nearest_existing "$installed_bundle")" ]; then
    cmake --install "$QUIVERA_BUILD_DIR" --prefix "$vst3_dir"
else
    # A system folder such as /usr/local/lib/vst3, as the package installs do. CMake
    # records what it installed in the build folder; that record stays the user's.
    as_root cmake --install "$QUIVERA_BUILD_DIR" --prefix "$vst3_dir"
    as_root chown "$(id -u):$(id -g)" "$QUIVERA_BUILD_DIR/install_manifest.txt"
fi

# A short demo through the bundle just installed: a generated test signal and a few
# renderings of it with audible settings. The plug-in writes its factory presets under
# HOME when it loads; the demo gives it a throw-away home, so that installing leaves
# nothing else in the user's folder.
log "Rendering a demo through $installed_bundle"
mkdir -p "$demo_dir"
demo_home="$(mktemp -d)"
trap 'rm -rf "$demo_home"' EXIT

demo() {
    local name="$1"
    shift
    HOME="$demo_home" "$render" "$demo_dir/test-signal.wav" "$demo_dir/$name" --plugin "$installed_bundle" "$@"
}

HOME="$demo_home" "$render" --make-test-signal "$demo_dir/test-signal.wav" 6
demo quivera-sine.wav       --param WAVEFORM_PARAM=Sine   --param SPEED_PARAM=4 --param DEPTH_PARAM=80
demo quivera-square-pan.wav --param WAVEFORM_PARAM=Square --param SPEED_PARAM=3 --param DEPTH_PARAM=100 \
                            --param SMOOTHING_PARAM=10 --param PAN_SYNC_PARAM=on
demo quivera-pulse-sync.wav --param WAVEFORM_PARAM=Pulse  --param SPEED_PARAM=7 --param DEPTH_PARAM=90 \
                            --param TEMPO_SYNC_PARAM=on --tempo 100

log "Quivera is installed"
render_command="$(printf '%q' "$render")"    # quoted, so that it runs as shown from any folder
cat <<SUMMARY
  Plug-in:  $installed_bundle
            (rescan plug-ins in your DAW to find "Quivera" by Brenvik Audio)
  Presets:  $HOME/Library/Quivera/Presets
            (Factory is written when a host first loads the plug-in; User holds the presets you save)
  Renderer: $render
            (renders your own audio files through the plug-in; for how, run:
             $render_command --help)
  Demo:     $demo_dir
            test-signal.wav         the dry test signal, 6 seconds
            quivera-sine.wav        sine tremolo at 4 Hz, 80 % depth
            quivera-square-pan.wav  square wave at 3 Hz with pan sync: the sound jumps between the speakers
            quivera-pulse-sync.wav  pulse at 7 Hz with tempo sync at 100 BPM: it plays 6.67 Hz, the 1/16 note
SUMMARY
