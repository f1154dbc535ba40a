#!/usr/bin/env bash
# Builds the fuzz targets (their own clang tree) and runs each for a bounded
# time, a few at once. Used by test.sh (short runs) and fuzz.sh (long runs).
#
#   run_fuzzers.sh [--seconds N] [--persistent] [--jobs N] [TARGET...]
#
# --seconds N    time per target (default 30)
# --persistent   keep what the fuzzer finds in $CORVANE_FUZZ_BUILD/corpus/TARGET
#                across runs; without it every run starts from the committed
#                seeds (tests/fuzz/corpus/TARGET) in a scratch directory
# --jobs N       targets run at the same time (default: the number of cores)
#
# CORVANE_FUZZ_BUILD: the clang build tree (default build/fuzz). Inputs that
# fail are kept in $CORVANE_FUZZ_BUILD/artifacts/TARGET/, each run's output in
# $CORVANE_FUZZ_BUILD/logs/TARGET.log. Exits non-zero when a target fails.
set -euo pipefail

FUZZ_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$FUZZ_DIR/../.." && pwd)
BUILD=${CORVANE_FUZZ_BUILD:-$ROOT/build/fuzz}
ALL_TARGETS=(fuzz_state fuzz_program_bank fuzz_render_input fuzz_operations)

seconds=30
persistent=0
jobs=$(nproc 2>/dev/null || echo 2)
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds=$2; shift 2 ;;
        --persistent) persistent=1; shift ;;
        --jobs) jobs=$2; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
        -*) echo "run_fuzzers.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[ ${#targets[@]} -eq 0 ] && targets=("${ALL_TARGETS[@]}")

dictionary_of() {
    case "$1" in
        fuzz_state|fuzz_program_bank) echo "$FUZZ_DIR/xml.dict" ;;
        fuzz_render_input) echo "$FUZZ_DIR/render.dict" ;;
        *) echo "" ;;
    esac
}

echo "== Building the fuzz targets (clang, libFuzzer, ASan + UBSan) in $BUILD"
mkdir -p "$BUILD"
CC=clang CXX=clang++ cmake -S "$FUZZ_DIR" -B "$BUILD" > "$BUILD/configure.log" 2>&1 \
    || { cat "$BUILD/configure.log"; exit 1; }
cmake --build "$BUILD" --parallel "$jobs" --target "${targets[@]}"

mkdir -p "$BUILD/logs"

run_one() {
    local target=$1
    local corpus
    if [ "$persistent" -eq 1 ]; then
        corpus="$BUILD/corpus/$target"
    else
        corpus="$BUILD/scratch-corpus/$target"
        rm -rf "$corpus"
    fi
    mkdir -p "$corpus" "$BUILD/artifacts/$target"

    local args=("$corpus" "$FUZZ_DIR/corpus/$target"
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
        -artifact_prefix="$BUILD/artifacts/$target/")
    local dict
    dict=$(dictionary_of "$target")
    [ -n "$dict" ] && args+=(-dict="$dict")

    # Undefined behaviour aborts (the targets are built so); leaks are errors.
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
        "$BUILD/$target" "${args[@]}" > "$BUILD/logs/$target.log" 2>&1
}

summary_of() {
    local log=$1
    local runs cov ft corp
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
    cov=$(grep -E '(DONE|pulse|NEW|REDUCE) +cov:' "$log" | tail -1 | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || true)
    ft=$(grep -E '(DONE|pulse|NEW|REDUCE) +cov:' "$log" | tail -1 | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || true)
    corp=$(grep -E '(DONE|pulse|NEW|REDUCE) +cov:' "$log" | tail -1 | grep -o 'corp: [0-9]*/[0-9a-zA-Z]*' || true)
    echo "executions ${runs:-?}, coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corp#corp: }"
}

echo "== Fuzzing ${targets[*]}: ${seconds} s each, $jobs at a time"
declare -A pids=()
declare -A status=()
pending=("${targets[@]}")
while [ ${#pending[@]} -gt 0 ] || [ ${#pids[@]} -gt 0 ]; do
    while [ ${#pending[@]} -gt 0 ] && [ ${#pids[@]} -lt "$jobs" ]; do
        target=${pending[0]}
        pending=("${pending[@]:1}")
        run_one "$target" &
        pids[$target]=$!
    done
    for target in "${!pids[@]}"; do
        if ! kill -0 "${pids[$target]}" 2>/dev/null; then
            if wait "${pids[$target]}"; then status[$target]=0; else status[$target]=$?; fi
            unset "pids[$target]"
        fi
    done
    sleep 1
done

passed=0
failed=0
for target in "${targets[@]}"; do
    log="$BUILD/logs/$target.log"
    if [ "${status[$target]}" -eq 0 ]; then
        passed=$((passed + 1))
        echo "fuzz $target: ok, $(summary_of "$log")"
    else
        failed=$((failed + 1))
        echo "fuzz $target: FAILED (exit ${status[$target]}), $(summary_of "$log")"
        { grep -E 'fuzz check failed|ERROR: |runtime error|SUMMARY' "$log" | head -5 | sed 's/^/    /'; } || true
        artifact=$(grep -o "Test unit written to .*" "$log" | tail -1 | sed 's/Test unit written to //' || true)
        [ -n "$artifact" ] && echo "    reproduce: $BUILD/$target $artifact   (log: $log)"
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
