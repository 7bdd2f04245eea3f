#!/usr/bin/env bash
# Builds Quivera's test programs with sanitizers and runs them.
#
#   run-sanitized.sh build <address|thread> <sanitizer build folder> <JUCE folder>
#       Configures this project with clang in its own build folder (beside the main
#       build, sharing its ccache) and builds only the programs that run under that
#       sanitizer: "address" is AddressSanitizer with UndefinedBehaviorSanitizer, on
#       every line including JUCE and the plug-in bundle itself; "thread" is
#       ThreadSanitizer.
#   run-sanitized.sh run <address|thread> <sanitizer build folder> <program> [seconds]
#       Runs every test case of one GoogleTest program (a path inside the build
#       folder), each in a process of its own as ctest runs them in the main build.
#       The optional seconds go to the program as QUIVERA_CONCURRENCY_SECONDS.
#   run-sanitized.sh validator <sanitizer build folder> <validator>
#       Runs Steinberg's validator (not instrumented) on the instrumented bundle, with
#       the sanitizer runtime preloaded into it.
#
# Any sanitizer report fails the run and is printed in full; so is the output of a
# test case that fails for any other reason.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/common.sh"
source "$here/clang-build.sh"

compiler_flags() {
    case "$1" in
        # Every report is an error that stops the program (halt_on_error below). Signed
        # overflow is recoverable only so that the fuzzers' ubsan.supp can name the two
        # cases in JUCE's number parsing that are accepted, for the reasons given there.
        address) echo "-fsanitize=address,undefined -fno-sanitize-recover=all -fsanitize-recover=signed-integer-overflow -fno-omit-frame-pointer" ;;
        thread)  echo "-fsanitize=thread -fno-omit-frame-pointer" ;;
        *)       die "unknown sanitizer '$1' (address or thread)" ;;
    esac
}

# The programs each build needs. QuiveraRealtimeTests is not among them: it replaces
# malloc and the lock entry points with counting versions of its own, which cannot
# coexist with a sanitizer's allocator and interceptors.
targets_for() {
    case "$1" in
        address) echo "QuiveraUnitTests QuiveraEngineTests QuiveraPresetTests QuiveraEditorTests QuiveraHostTests" \
                      "QuiveraHostileInputTests QuiveraConcurrencyTests" ;;
        thread)  echo "QuiveraConcurrencyTests" ;;
        *)       die "unknown sanitizer '$1' (address or thread)" ;;
    esac
}

export_runtime_options() {
    # halt_on_error: the first report ends the process with a failure. LeakSanitizer runs
    # at every exit. Nothing is suppressed but the two cases of signed overflow in JUCE's
    # number parsing that the fuzzers accept (see tests/fuzz/ubsan.supp for why).
    #
    # intercept_tls_get_addr=0: clang 14's runtime guesses the extent of a loaded module's
    # thread-local block from the block's address, and whenever glibc's block for the
    # bundle happens to start 16 bytes into a page, it reads a made-up range from the bytes
    # before it ("glibc >=2.19 suspected" at verbosity=2). The leak check at exit then
    # crashes on that range ("Tracer caught signal 11"), by chance of the heap's layout.
    # Without the interception the block is still scanned, as the heap block it is.
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:print_summary=1:suppressions=$here/../fuzz/ubsan.supp"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
}

build() {
    local sanitizer="$1" build_dir="$2" juce_dir="$3"
    local targets
    read -r -a targets <<< "$(targets_for "$sanitizer")"

    clang_build "$sanitizer sanitizer" "$build_dir" "$juce_dir" \
        "$(compiler_flags "$sanitizer")" -DQUIVERA_SANITIZER_BUILD="$sanitizer" -- "${targets[@]}"
}

# The report a sanitizer wrote into a log, or the whole log when there is none.
show_failure() {
    local log="$1"
    if grep -qE '^(==[0-9]+==ERROR|WARNING: ThreadSanitizer|SUMMARY: [A-Za-z]+Sanitizer)|runtime error:' "$log"; then
        printf '\n==> Sanitizer report (%s)\n' "$(basename "$log" .log)"
    fi
    cat "$log"
}

run() {
    local sanitizer="$1" build_dir="$2" program="$3" seconds="${4:-}"
    local binary="$build_dir/$program"
    [ -x "$binary" ] || die "no program at $binary: run '$0 build $sanitizer ...' first"

    export_runtime_options
    [ -n "$seconds" ] && export QUIVERA_CONCURRENCY_SECONDS="$seconds"

    # Global, so that the clean-up at exit still knows it.
    work="$(mktemp -d "${TMPDIR:-/tmp}/quivera-$sanitizer.XXXXXX")"
    trap 'rm -rf "$work"' EXIT

    # One line per test case: Suite.Name (GoogleTest lists suites flush left, cases indented).
    "$binary" --gtest_list_tests > "$work/list.txt" 2> "$work/list.err" \
        || { show_failure "$work/list.err"; die "$program could not list its tests"; }
    awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }' "$work/list.txt" > "$work/cases.txt"
    local count
    count="$(wc -l < "$work/cases.txt")"
    [ "$count" -gt 0 ] || die "$program lists no tests"

    log "Running the $count test cases of $program under the $sanitizer sanitizer"

    # Each case in a process of its own, in a throw-away HOME and working folder, as ctest runs them.
    export QUIVERA_SANITIZED_BINARY="$binary" QUIVERA_SANITIZED_WORK="$work"
    xargs -a "$work/cases.txt" -d '\n' -P "${QUIVERA_SANITIZER_JOBS:-4}" -I{} bash -c '
        name="$1"
        dir="$QUIVERA_SANITIZED_WORK/case-$name"
        mkdir -p "$dir/home"
        # A case that hangs is ended, and fails, rather than holding up the whole run.
        if (cd "$dir" && HOME="$dir/home" timeout --kill-after=10 600 \
                "$QUIVERA_SANITIZED_BINARY" --gtest_filter="$name" > "$dir.log" 2>&1) \
            && grep -q "^\[  PASSED  \] 1 test" "$dir.log"; then
            echo "passed $name"
        else
            echo "FAILED $name"
        fi' _ {} > "$work/results.txt" || true

    local failed
    failed="$(grep -c '^FAILED' "$work/results.txt" || true)"

    if [ "$failed" -ne 0 ]; then
        grep '^FAILED' "$work/results.txt" | while read -r _ name; do
            printf '\n==> %s failed:\n' "$name"
            show_failure "$work/case-$name.log"
        done
        die "$failed of $count test cases of $program failed under the $sanitizer sanitizer"
    fi

    [ "$(grep -c '^passed' "$work/results.txt")" -eq "$count" ] || die "not every test case of $program ran"
    log "All $count test cases of $program passed under the $sanitizer sanitizer"
}

validator() {
    local build_dir="$1" validator_binary="$2"
    local bundle="$build_dir/Quivera_artefacts/RelWithDebInfo/VST3/Quivera.vst3"
    [ -d "$bundle" ] || die "no instrumented bundle at $bundle: run '$0 build address ...' first"
    [ -x "$validator_binary" ] || die "no validator at $validator_binary"

    # The bundle expects the sanitizer runtime from its host program; the validator is not
    # instrumented, so the runtime is preloaded into it (and only into it).
    local runtime
    runtime="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)"
    [ -f "$runtime" ] || die "no shared AddressSanitizer runtime at $runtime"

    export_runtime_options

    work="$(mktemp -d "${TMPDIR:-/tmp}/quivera-validator.XXXXXX")"
    trap 'rm -rf "$work"' EXIT

    cat > "$work/validator" <<EOF
#!/bin/sh
LD_PRELOAD="$runtime" exec "$validator_binary" "\$@"
EOF
    chmod +x "$work/validator"

    local status=0
    "$here/../host/run_validator.sh" "$work/validator" "$bundle" > "$work/validator.log" 2>&1 || status=$?
    cat "$work/validator.log"

    if grep -qE '^==[0-9]+==ERROR|runtime error:' "$work/validator.log"; then
        die "the instrumented bundle gave a sanitizer report in the validator"
    fi
    [ "$status" -eq 0 ] || die "the validator failed on the instrumented bundle (exit status $status)"
}

case "${1:-}" in
    build)     shift; build "$@" ;;
    run)       shift; run "$@" ;;
    validator) shift; validator "$@" ;;
    *)         die "usage: $0 build <address|thread> <build folder> <JUCE folder> | run <address|thread> <build folder> <program> [seconds] | validator <build folder> <validator>" ;;
esac
