#!/usr/bin/env bash
# Long fuzzing runs: builds the fuzz targets and runs each for MINUTES
# (default 10), as many at once as there are cores. What the fuzzer finds is
# kept in build/fuzz/corpus/ and grows from run to run; inputs that fail are
# kept in build/fuzz/artifacts/ with the command that reproduces them.
#
#   ./fuzz.sh [MINUTES] [TARGET...]
#
# Targets: fuzz_state fuzz_program_bank fuzz_render_input fuzz_operations.
# test.sh runs the same targets for 30 s each from the committed seeds.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

minutes=10
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
    minutes=$1
    shift
fi

ensure_packages "${CORVANE_PACKAGES[@]}"
exec bash "$CORVANE_ROOT/tests/fuzz/run_fuzzers.sh" --persistent --seconds $((minutes * 60)) "$@"
