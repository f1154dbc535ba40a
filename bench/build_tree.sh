#!/usr/bin/env bash
# Builds TARGETs of COMMIT, or of the working tree as it is ("."), in a tree
# of its own under build/compare/, so that before/after comparisons never
# touch build/. A commit is checked out as a detached git worktree there.
# Prints the build directory on stdout; the build's own output goes to stderr.
#
#   bench/build_tree.sh --engine|--juce COMMIT|. TARGET...
#
# --engine configures without JUCE and tests (the engine and the benchmarks
# only, quick); --juce builds the plug-in code too (the renderer).
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

usage() { echo "usage: $0 --engine|--juce COMMIT|. TARGET..." >&2; exit 2; }
[ $# -ge 3 ] || usage
case "$1" in
    --engine) kind=engine; juce=OFF; ensure_packages cmake g++ make libbenchmark-dev >&2 ;;
    --juce) kind=juce; juce=ON; ensure_packages "${CORVANE_PACKAGES[@]}" >&2 ;;
    *) usage ;;
esac
ref=$2
shift 2

compare="$CORVANE_BUILD/compare"
if [ "$ref" = . ]; then
    source_dir="$CORVANE_ROOT"
    name=current
else
    commit=$(git -C "$CORVANE_ROOT" rev-parse --verify --short=12 "$ref^{commit}")
    source_dir="$compare/trees/$commit"
    name=$commit
    if [ ! -e "$source_dir/.git" ]; then
        # --force: the path may still be registered from a deleted build/.
        git -C "$CORVANE_ROOT" worktree add --force --detach "$source_dir" "$commit" >&2
    fi
fi
build_dir="$compare/$name-$kind"

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release \
    -DCORVANE_WITH_JUCE="$juce" -DBUILD_TESTING=OFF >&2
cmake --build "$build_dir" --parallel "$(nproc 2>/dev/null || echo 2)" --target "$@" >&2
echo "$build_dir"
