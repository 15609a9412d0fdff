#!/usr/bin/python3
"""Plots the telemetry of `kestrova race --telemetry FILE.csv` against the distance along the
track: speed, the driver's inputs and the gap to the rival. Give one run, or two to compare
them (a player run and its ghost, say): then the gap panel also shows how far the second run
is behind the first at the same distance. The picture is written as a PNG.

    tools/plot_telemetry.py player.csv ghost.csv --labels Player Ghost -o compare.png
"""

import argparse
import csv
import sys

COLUMNS = ["time", "distance", "interface", "lane", "speed", "throttle", "brake", "steering", "gear",
           "engine_rpm", "gap"]
COLOURS = ["#d2461e", "#1f6fb4"]


def read_run(path):
    """The rows of a telemetry file as columns of floats, from the start signal on."""
    with open(path, newline="") as f:
        reader = csv.DictReader(f)
        missing = [c for c in COLUMNS if c not in (reader.fieldnames or [])]
        if missing:
            raise ValueError(f"{path}: not a telemetry file (missing {', '.join(missing)})")
        run = {c: [] for c in COLUMNS}
        for number, row in enumerate(reader, start=2):
            try:
                values = {c: float(row[c]) for c in COLUMNS}
            except (TypeError, ValueError):
                raise ValueError(f"{path}:{number}: malformed row") from None
            if values["time"] <= 0:
                continue  # the countdown: the car stands on the line
            for c in COLUMNS:
                run[c].append(values[c])
    if not run["time"]:
        raise ValueError(f"{path}: no row after the start signal")
    return run


def time_behind(first, second):
    """Seconds the second run needs more than the first to reach each of its distances."""
    import numpy
    # Distance may step back a little (a car reversing); keep it rising for the lookup.
    reached = numpy.maximum.accumulate(numpy.array(first["distance"]))
    at = numpy.interp(second["distance"], reached, first["time"])
    return numpy.array(second["time"]) - at


def plot(runs, labels, title, output):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    # Speed and gap overlay the runs; each run's pedals get a panel of their own to stay legible.
    panels = 3 + len(runs)
    ratios = [3] + [1.4] * len(runs) + [1.4, 2]
    fig, axes = plt.subplots(panels, 1, sharex=True, figsize=(11, 2.0 + 1.9 * panels),
                             gridspec_kw={"height_ratios": ratios})
    speed, *pedals, steering, gap = axes
    for i, (run, label) in enumerate(zip(runs, labels)):
        colour = COLOURS[i % len(COLOURS)]
        finish = run["time"][-1]
        speed.plot(run["distance"], run["speed"], color=colour, lw=1.2, label=f"{label} ({finish:.2f} s)")
        pedals[i].fill_between(run["distance"], run["throttle"], step="mid", color="#2e9e44", alpha=0.6,
                               label="throttle")
        pedals[i].fill_between(run["distance"], [-b for b in run["brake"]], step="mid", color="#c0392b",
                               alpha=0.6, label="brake")
        pedals[i].set_ylim(-1.05, 1.05)
        pedals[i].set_ylabel(f"{label}\npedals")
        pedals[i].legend(loc="upper right", fontsize="small", ncol=2)
        steering.plot(run["distance"], run["steering"], color=colour, lw=0.8, label=label)
        if any(run["gap"]):
            gap.plot(run["distance"], run["gap"], color=colour, lw=1.2, label=f"{label} to its rival")
    if len(runs) == 2:
        gap.plot(runs[1]["distance"], time_behind(runs[0], runs[1]), color="#333", lw=1.0, ls="--",
                 label=f"{labels[1]} behind {labels[0]}")
    gap.legend(loc="upper left", fontsize="small")
    speed.set_ylabel("speed (km/h)")
    speed.legend(loc="lower right")
    steering.set_ylabel("steering")
    steering.set_ylim(-1.05, 1.05)
    gap.set_ylabel("gap (s)\n> 0 behind")
    gap.axhline(0, color="#888", lw=0.6)
    gap.set_xlabel("distance along the track (m)")
    for axis in axes:
        axis.grid(True, alpha=0.3)
    if title:
        speed.set_title(title)
    fig.tight_layout()
    fig.savefig(output, dpi=110)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("runs", nargs="+", metavar="FILE.csv", help="one or two telemetry files")
    parser.add_argument("--labels", nargs="+", help="a name per run (default: the file names)")
    parser.add_argument("--title", default="", help="a title above the plots")
    parser.add_argument("-o", "--output", required=True, help="the PNG to write")
    args = parser.parse_args(argv)
    if len(args.runs) > 2:
        parser.error("give one run, or two to compare")
    labels = args.labels or args.runs
    if len(labels) != len(args.runs):
        parser.error("give one label per run")
    try:
        runs = [read_run(path) for path in args.runs]
    except (OSError, ValueError) as error:
        print(f"plot_telemetry: {error}", file=sys.stderr)
        return 2
    try:
        plot(runs, labels, args.title, args.output)
    except ImportError:
        print("plot_telemetry: matplotlib is missing (Debian: python3-matplotlib, installed by scripts/setup)",
              file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
