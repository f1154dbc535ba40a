#!/usr/bin/env bash
# Our LV2 plug-in against Calf Reverb and Dragonfly Hall Reverb, in one run:
# installs what is missing (the build's packages, lilv's development files and
# the two peers), builds the LV2 bundle and corvane_peer_bench, and runs it.
# Arguments go to the program, e.g. --runs 3 --seconds 10.
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

ensure_packages "${CORVANE_PACKAGES[@]}" liblilv-dev calf-plugins dragonfly-reverb-lv2

cmake -S "$CORVANE_ROOT" -B "$CORVANE_BUILD" -DCMAKE_BUILD_TYPE=Release -DCORVANE_PEER_BENCH=ON > /dev/null
# The program's target depends on the LV2 bundle's, so this builds both.
cmake --build "$CORVANE_BUILD" --parallel "$(nproc 2>/dev/null || echo 2)" --target corvane_peer_bench
exec "$CORVANE_BUILD/bench/corvane_peer_bench" "$@"
