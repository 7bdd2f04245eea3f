#!/usr/bin/env bash
# Runs the page's browser tests: installs the test packages from the npm registry
# (npm ci, into a folder under the build folder, reused while the lock file is
# unchanged) and runs every *.test.js file with node's own test runner in Debian's
# Chromium.
#
# Usage: run-web-tests.sh <work folder> <JUCE tree> [npm cache folder]
#   The work folder holds the installed packages and the screenshots (screenshots/).
#   npm keeps what it downloads in the cache folder when one is given, else in ~/.npm.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="${1:?work folder missing}"
juce="${2:?JUCE tree missing}"
npm_cache="${3:-}"

[ -n "$npm_cache" ] && export npm_config_cache="$npm_cache"

deps="$work/node-deps"
mkdir -p "$deps"

# One install at a time, and none while the lock file and the installed packages agree.
exec 9> "$deps/.install-lock"
flock 9
if ! cmp -s "$here/package-lock.json" "$deps/package-lock.json" || [ ! -d "$deps/node_modules/playwright-core" ]; then
    echo "Installing the test packages into $deps"
    cp "$here/package.json" "$here/package-lock.json" "$here/.npmrc" "$deps/"
    (cd "$deps" && npm ci --no-audit --no-fund --loglevel=error)
fi
flock -u 9

export NODE_PATH="$deps/node_modules"
export QUIVERA_JUCE_DIR="$juce"
export QUIVERA_WEB_ARTEFACTS="$work/screenshots"

cd "$here"
exec node --test --test-reporter=spec ./*.test.js
