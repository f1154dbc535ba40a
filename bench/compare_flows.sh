#!/usr/bin/env bash
# The 24 signal flows' cost before and after: builds corvane_bench of
# BASE_COMMIT (default cd7e39f, the engine before the speed work) and of the
# working tree as it is, each in its own tree under build/compare/, runs the
# two alternately (base, new, base, new, ...) N times (default 5) so that both
# see the same machine, and prints the median ns per stereo sample of each
# flow, the ratios, and the ratios of the slowest flow, the median and the
# smallest (bench/flow_table.py).
#
#   bench/compare_flows.sh [BASE_COMMIT] [--runs N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

base=cd7e39f
runs=5
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs=${2:?--runs needs a number}; shift 2 ;;
        --runs=*) runs=${1#--runs=}; shift ;;
        -*) echo "usage: $0 [BASE_COMMIT] [--runs N]" >&2; exit 2 ;;
        *) base=$1; shift ;;
    esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: --runs needs a positive number" >&2; exit 2; }
# Resolved once: a commit made while the runs go on must not change the labels.
base=$(git -C "$here/.." rev-parse --verify --short=12 "$base^{commit}")
head=$(git -C "$here/.." rev-parse --short=12 HEAD)

before=$("$here/build_tree.sh" --engine "$base" corvane_bench)
after=$("$here/build_tree.sh" --engine . corvane_bench)

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for run in $(seq "$runs"); do
    for side in before after; do
        dir=$before
        [ "$side" = after ] && dir=$after
        echo "run $run of $runs: $side" >&2
        "$dir/bench/corvane_bench" --benchmark_filter='signalFlow/' --benchmark_format=json \
            > "$results/$side-$run.json"
    done
done

changes=""
[ -n "$(git -C "$here/.." status --porcelain --untracked-files=no)" ] && changes=" with local changes"
echo "before: $base   after: working tree at $head$changes"
python3 "$here/flow_table.py" "$results"
