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
