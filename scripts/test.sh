#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test. Ends with ctest's summary.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$QUIVERA_ROOT/scripts/setup.sh" tests
QUIVERA_BUILD_TESTS=ON "$QUIVERA_ROOT/scripts/configure-and-build.sh"

log "Running the tests"
cd "$QUIVERA_BUILD_DIR"
ctest --output-on-failure --parallel "${QUIVERA_TEST_JOBS:-$(nproc)}" --timeout 900
