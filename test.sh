#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest, then
# each fuzz target for a short time (CORVANE_FUZZ_SECONDS, default 30; 0
# skips them; ./fuzz.sh runs them longer).
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

ensure_packages "${CORVANE_PACKAGES[@]}"
configure_and_build
cd "$CORVANE_BUILD"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" "$@"

fuzz_seconds=${CORVANE_FUZZ_SECONDS:-30}
if [ "$fuzz_seconds" -gt 0 ]; then
    bash "$CORVANE_ROOT/tests/fuzz/run_fuzzers.sh" --seconds "$fuzz_seconds"
fi
