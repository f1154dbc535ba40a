#!/usr/bin/env bash
# corvane-render before and after: builds the renderer of BASE_COMMIT (default
# cd7e39f, before the speed work) and of the working tree, each in its own
# tree under build/compare/ (bench/build_tree.sh), and renders the same 60 s
# of stereo 48 kHz noise with the slowest flow, alternately, N times (default
# 3). Prints every summary line and a realtime factor timed here, around the
# whole process, the same way for both (the base's own summary times the
# render call alone; the current one times from program start).
#
#   bench/render_speed.sh [BASE_COMMIT] [--runs N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

source "$here/compare_arguments.sh"
parse_compare_arguments 3 "$@"

before=$("$here/build_tree.sh" --juce "$base" corvane-render)
after=$("$here/build_tree.sh" --juce . corvane-render)

work="$(dirname "$after")/render-speed"
mkdir -p "$work"
input="$work/noise-60s.wav"
# White noise at -12 dBFS RMS, the same bytes every time.
[ -s "$input" ] || python3 - "$input" <<'PY'
import array, random, sys, wave
rng = random.Random(1)
samples = array.array("h", (rng.randint(-14189, 14189) for _ in range(2 * 60 * 48000)))
if sys.byteorder == "big":
    samples.byteswap()
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(48000)
    out.writeframes(samples.tobytes())
PY

# The slowest flow (big stereo, dual shift), all wet; a fixed seed so both
# renders produce the same length of tail.
settings=(--set reverbMode=0.5 --set shiftMode=0.4 --set wetDry=1 --seed 1)
echo "corvane-render ${settings[*]} $input OUT"
declare -A factors=([before]="" [after]="")
for run in $(seq "$runs"); do
    for side in before after; do
        dir=$before
        [ "$side" = after ] && dir=$after
        start=$(date +%s%N)
        line=$("$dir/tools/render/corvane-render" "${settings[@]}" "$input" "$work/$side.wav")
        end=$(date +%s%N)
        seconds=$(sed -E 's/^.*: ([0-9.]+) s \(.*$/\1/' <<<"$line")
        factor=$(awk -v s="$seconds" -v ns=$((end - start)) 'BEGIN { printf "%.1f", s / (ns / 1e9) }')
        factors[$side]+="$factor "
        printf 'run %d %-6s  %5sx realtime, whole process timed here | %s\n' "$run" "$side:" "$factor" "${line#"$work/"}"
    done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
b=$(median "${factors[before]}")
a=$(median "${factors[after]}")
echo "median whole-process realtime factor: before ($base) ${b}x, after (working tree at $head) ${a}x, after/before $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
