#!/usr/bin/env bash
# The demo before and after: builds corvane-render of BASE_COMMIT (default
# 0916d53, the last with the hand-written FFT) in a tree of its own
# (bench/build_tree.sh), runs --demo with it and with build/'s renderer,
# and compares what they wrote: every WAV byte for byte, every spectrogram
# pixel by pixel, at most TOLERANCE (default 2) apart in any colour channel.
# Prints each picture's largest channel difference and how many pixels
# differ; exits 1 when anything is out of bounds (or the demo's table,
# but for each render's speed, differs).
#
#   tools/render/compare_demo.sh [BASE_COMMIT] [--tolerance N]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

base=0916d53
tolerance=2
while [ $# -gt 0 ]; do
    case "$1" in
        --tolerance) tolerance=${2:?--tolerance needs a number}; shift 2 ;;
        -*) echo "usage: $0 [BASE_COMMIT] [--tolerance N]" >&2; exit 2 ;;
        *) base=$1; shift ;;
    esac
done

after="$root/build/tools/render/corvane-render"
[ -x "$after" ] || { echo "$0: build corvane-render in build/ first" >&2; exit 2; }
command -v compare > /dev/null || { echo "$0: needs ImageMagick (compare, convert)" >&2; exit 2; }
before="$("$root/bench/build_tree.sh" --juce "$base" corvane-render)/tools/render/corvane-render"

work="$root/build/compare/demo"
rm -rf "$work"
mkdir -p "$work/before" "$work/after"
# From directories of their own, so that both tables name the same "demo".
(cd "$work/before" && "$before" --demo demo > table.txt)
(cd "$work/after" && "$after" --demo demo > table.txt)

status=0
for old in "$work/before/demo"/*; do
    name=$(basename "$old")
    new="$work/after/demo/$name"
    if [ ! -f "$new" ]; then
        echo "$name: missing after"; status=1; continue
    fi
    case "$name" in
        *.png)
            if [ "$(identify -format %wx%h "$old")" != "$(identify -format %wx%h "$new")" ]; then
                echo "$name: the size differs"; status=1; continue
            fi
            # The largest difference of each channel, in 8-bit steps.
            largest=$(convert "$old" "$new" -compose difference -composite -separate \
                          -format "%[fx:round(255*maxima)]\n" info: | sort -n | tail -1)
            pixels=$(compare -metric AE "$old" "$new" null: 2>&1 || true)
            echo "$name: largest channel difference $largest, $pixels pixels differ"
            [ "$largest" -le "$tolerance" ] || status=1 ;;
        *)
            if cmp -s "$old" "$new"; then echo "$name: the same"; else echo "$name: DIFFERS"; status=1; fi ;;
    esac
done
# The table, but for each render's speed.
if ! diff <(sed -E 's/ +[0-9]+x$//' "$work/before/table.txt") <(sed -E 's/ +[0-9]+x$//' "$work/after/table.txt") > /dev/null; then
    echo "the demo's table differs"; status=1
fi
exit $status
