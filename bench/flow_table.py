"""Prints the side-by-side flow table of bench/compare_flows.sh.

Reads DIR/before-*.json and DIR/after-*.json, Google Benchmark's JSON output
of corvane_bench for one or more signal flows each, and takes each flow's
median over the runs of each side. Standard library only: any python3 will do.
"""
import json
import pathlib
import statistics
import sys

ROOMS = ["mono", "big stereo", "medium stereo", "small stereo"]
SHIFTS = ["single", "dual", "bypass"]
COLOURS = ["bright", "dark"]
FLOWS = 24


def flow_name(index):
    # Mirrors FlowDescription::fromIndex: index = 12 colour + 3 room + shift.
    return f"{ROOMS[(index % 12) // 3]}, {SHIFTS[index % 3]}, {COLOURS[index // 12]}"


def read_side(directory, side):
    per_flow = {i: [] for i in range(FLOWS)}
    for path in sorted(directory.glob(f"{side}-*.json")):
        for bench in json.loads(path.read_text())["benchmarks"]:
            name = bench["name"].split("/")
            if name[0] == "signalFlow" and bench.get("run_type", "iteration") == "iteration":
                per_flow[int(name[1])].append(bench["ns_per_sample"])
    runs = max(len(values) for values in per_flow.values())
    missing = [i for i, values in per_flow.items() if len(values) != runs]
    if runs == 0 or missing:
        sys.exit(f"flow_table.py: {side} runs lack flows {missing}")
    return {i: statistics.median(values) for i, values in per_flow.items()}, runs


def main():
    directory = pathlib.Path(sys.argv[1])
    before, runs = read_side(directory, "before")
    after, _ = read_side(directory, "after")
    ratio = {i: before[i] / after[i] for i in range(FLOWS)}

    print(f"ns per stereo sample at 48 kHz, median of {runs} alternating runs; ratio = before / after (above 1: faster)")
    print(f"{'flow':>4}  {'name':<30}{'before':>10}{'after':>10}{'ratio':>8}")
    for i in range(FLOWS):
        print(f"{i:>4}  {flow_name(i):<30}{before[i]:>10.2f}{after[i]:>10.2f}{ratio[i]:>8.3f}")

    slowest = max(range(FLOWS), key=lambda i: before[i])
    # Of an even count, the lower of the two middle ratios: a real flow, and the cautious one.
    by_ratio = sorted(range(FLOWS), key=lambda i: ratio[i])
    median = by_ratio[(FLOWS - 1) // 2]
    smallest = by_ratio[0]
    print()
    print(f"slowest flow before (flow {slowest}, {flow_name(slowest)}): ratio {ratio[slowest]:.3f}")
    print(f"median ratio (flow {median}, {flow_name(median)}): {ratio[median]:.3f}")
    print(f"smallest ratio (flow {smallest}, {flow_name(smallest)}): {ratio[smallest]:.3f}"
          + ("  <- this flow got slower" if ratio[smallest] < 1.0 else ""))


if __name__ == "__main__":
    main()
