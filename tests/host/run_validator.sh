#!/usr/bin/env bash
# Runs Steinberg's VST3 validator on a bundle. It passes when every validator test
# passes except one known complaint: the plug-in's single program has an empty name
# by design, which the validator reports as "Program 000: has no name".
set -uo pipefail

validator="$1"
bundle="$2"

# The plug-in writes its factory presets under HOME: keep the real one out of reach.
export HOME="$(mktemp -d)"
log="$HOME/validator.log"
trap 'rm -rf "$HOME"' EXIT

"$validator" "$bundle" > "$log" 2>&1
status=$?
cat "$log"
echo

result="$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" || true)"
[ -n "$result" ] || { echo "FAIL: the validator did not finish (exit status $status)"; exit 1; }

failed="$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<< "$result")"
errors="$(grep -E '^ERROR:' "$log" || true)"
unexpected_errors="$(grep -v 'Program 000: has no name' <<< "$errors" | grep . || true)"
# The name of every check that ends in a failure marker.
failed_checks="$(awk '/^\[XXXXXXX Failed\]/ { print check; next }
                      /^\[Succeeded\]/ { next }
                      /^\[.*\]$/ { check = $0 }' "$log")"

if [ "$failed" = 0 ]; then
    echo "PASS: every validator test passed"
    exit 0
fi

if [ "$failed" = 1 ] && [ -z "$unexpected_errors" ] && [ "$failed_checks" = "[Scan Programs]" ]; then
    echo "PASS: the only failure is the known empty program name ([Scan Programs])"
    exit 0
fi

echo "FAIL: unexpected validator failures ($result)"
[ -n "$failed_checks" ] && printf 'failed checks:\n%s\n' "$failed_checks"
[ -n "$unexpected_errors" ] && printf 'errors:\n%s\n' "$unexpected_errors"
exit 1
