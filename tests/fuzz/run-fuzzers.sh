#!/usr/bin/env bash
# Builds and runs Quivera's libFuzzer targets (address and undefined-behaviour sanitizers).
#
#   run-fuzzers.sh build <fuzz build folder> <JUCE folder>
#       Configures this project with clang in its own build folder (beside the main
#       build, sharing its ccache) and builds the fuzz targets.
#   run-fuzzers.sh run <StateBlock|PresetData> <fuzz build folder>
#       Runs one target from its seed corpus for QUIVERA_FUZZ_SECONDS seconds (default
#       45), with HOME in a throw-away folder. Any crash, sanitizer report or broken
#       invariant fails the run and prints the input that caused it.
#
# To fuzz longer, for example ten minutes per target:
#   QUIVERA_FUZZ_SECONDS=600 ctest -R '^Fuzz' --output-on-failure
# (ctest stops a run after 55 minutes; call this script directly for longer ones.)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/common.sh"
source "$here/../sanitizers/clang-build.sh"

build() {
    local build_dir="$1" juce_dir="$2"

    # Instrument everything, JUCE included; only the fuzz targets link libFuzzer's main.
    # Every undefined-behaviour report stops the run (halt_on_error below); signed overflow
    # is recoverable only so that ubsan.supp can name the one case in JUCE that is accepted.
    local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
    flags+=" -fsanitize-recover=signed-integer-overflow -fno-omit-frame-pointer"

    clang_build fuzz "$build_dir" "$juce_dir" "$flags" -DQUIVERA_FUZZ_BUILD=ON \
        -- QuiveraFuzzStateBlock QuiveraFuzzPresetData
}

run() {
    local name="$1" build_dir="$2"
    local fuzzer="$build_dir/tests/fuzz/QuiveraFuzz$name"
    local seconds="${QUIVERA_FUZZ_SECONDS:-45}"
    [ -x "$fuzzer" ] || die "no fuzz target at $fuzzer: run '$0 build' first"

    # Global, so that the clean-up at exit still knows it.
    work="$(mktemp -d "${TMPDIR:-/tmp}/quivera-fuzz-$name.XXXXXX")"
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/corpus" "$work/artifacts"

    # New inputs go to the scratch corpus; the seeds in the clone are only read.
    log "Fuzzing $name for $seconds seconds"
    local status=0
    (cd "$work" && HOME="$work/home" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp" \
        "$fuzzer" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
        -dict="$here/dictionaries/$name.dict" -artifact_prefix="$work/artifacts/" \
        "$work/corpus" "$here/corpus/$name") || status=$?

    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
        local kept="$build_dir/fuzz-artifacts/$name"
        mkdir -p "$kept"
        for input in "$work/artifacts"/*; do
            [ -e "$input" ] || continue
            cp "$input" "$kept/"
            printf '\n==> Failing input %s (%s bytes), kept as %s\n' \
                "$(basename "$input")" "$(stat -c %s "$input")" "$kept/$(basename "$input")"
            od -A x -t x1z -v "$input" | head -n 256
            printf 'base64: %s\n' "$(base64 -w 0 "$input")"
            printf 'reproduce: HOME=$(mktemp -d) UBSAN_OPTIONS=%s %s %s\n' \
                "halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp" "$fuzzer" "$kept/$(basename "$input")"
        done
        die "fuzzing $name found a failure (exit status $status)"
    fi
}

case "${1:-}" in
    build) shift; build "$@" ;;
    run)   shift; run "$@" ;;
    *)     die "usage: $0 build <fuzz build folder> <JUCE folder> | run <StateBlock|PresetData> <fuzz build folder>" ;;
esac
