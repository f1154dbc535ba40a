#!/usr/bin/env bash
# The 24 signal flows' cost before and after: builds corvane_bench of
# BASE_COMMIT (default cd7e39f, the engine before the speed work) and of the
# working tree as it is, each in its own tree under build/compare/, runs the
# two alternately N times (default 5), and prints the median ns per stereo
# sample of each flow, the ratios, and the ratios of the slowest flow, the
# median and the smallest (bench/flow_table.py).
#
# The two sides alternate flow by flow (flow 0 base, flow 0 new, flow 1 base,
# ...), a second or so apart: on a shared machine a neighbour's load comes and
# goes over minutes and can slow one core by half, and both sides of a flow
# must see the same machine. Pinning the whole script to one core (taskset -c)
# keeps a run from moving between a quiet core and a busy one.
#
#   bench/compare_flows.sh [BASE_COMMIT] [--runs N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

source "$here/compare_arguments.sh"
parse_compare_arguments 5 "$@"

before=$("$here/build_tree.sh" --engine "$base" corvane_bench)
after=$("$here/build_tree.sh" --engine . corvane_bench)

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
flows=$("$before/bench/corvane_bench" --benchmark_list_tests --benchmark_filter='^signalFlow/' 2>/dev/null)
for run in $(seq "$runs"); do
    echo "run $run of $runs" >&2
    for flow in $flows; do
        for side in before after; do
            dir=$before
            [ "$side" = after ] && dir=$after
            "$dir/bench/corvane_bench" --benchmark_filter="^$flow\$" --benchmark_format=json \
                > "$results/$side-$run-${flow#signalFlow/}.json"
        done
    done
done

changes=""
[ -n "$(git -C "$here/.." status --porcelain --untracked-files=no)" ] && changes=" with local changes"
echo "before: $base   after: working tree at $head$changes"
python3 "$here/flow_table.py" "$results"
