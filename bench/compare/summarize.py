"""Prints compare.sh's table from the files it leaves in its scratch folder.

rows.txt holds one line per row in table order, size|name|peak KiB|note (peak
empty when the row has no figures, note saying why); times-SIZE.json is
hyperfine's export for that size. Medians come from the raw run times.
"""

import argparse
import json
import statistics
from pathlib import Path

REFERENCE = "tessmo-tile"
GEGL_PNG = "GEGL tile-seamless, PNG in, PNG out"
MAGICK = "ImageMagick convert, read+write"
TESSMO_PNG = "tessmo-tile, PNG in, PNG out"
MAGICK_PNG = "ImageMagick convert, PNG read+write"
TARGET_SIZE = 4096
MIN_GEGL_RATIO = 10.0  # GEGL at least this many times slower than tessmo-tile
MAX_MAGICK_RATIO = 0.5  # tessmo-tile at most 2 times ImageMagick's read+write
MAX_MEMORY_RATIO = 3.0  # peak memory over the picture's 32-bit pixels
BYTES_PER_PIXEL = 4
KIB = 1024
MIB = 1024 * 1024


def read_rows(scratch):
    sizes = {}
    for line in (scratch / "rows.txt").read_text().splitlines():
        size, name, peak_kib, note = line.split("|")
        sizes.setdefault(int(size), []).append(
            {"name": name, "peak_kib": int(peak_kib) if peak_kib else None, "note": note}
        )
    return sizes


def read_times(scratch, size):
    results = json.loads((scratch / f"times-{size}.json").read_text())["results"]
    return {r["command"]: r["times"] for r in results}


def measure(size, rows, times):
    """Adds median, runs, ratio and memory ratio to each row that was timed."""
    reference = statistics.median(times[REFERENCE])
    pixels_bytes = size * size * BYTES_PER_PIXEL
    for row in rows:
        if row["peak_kib"] is None:
            continue
        runs = times[row["name"]]
        row["runs"] = len(runs)
        row["median"] = statistics.median(runs)
        row["ratio"] = row["median"] / reference
        row["memory_ratio"] = row["peak_kib"] * KIB / pixels_bytes


def print_table(size, rows):
    runs = sorted({row["runs"] for row in rows if "runs" in row})
    counts = "/".join(map(str, runs))
    print(f"### {size} x {size} ({counts} timed run{'' if runs == [1] else 's'} after 1 warm-up)")
    print()
    header = ("tool", "median s", "ratio", "peak MiB", "peak / 32-bit pixels")
    lines = [header]
    notes = []
    for row in rows:
        if "median" not in row:
            lines.append((row["name"], "-", "-", "-", "-"))
            notes.append(f"{row['name']}: {row['note']}")
            continue
        lines.append(
            (
                row["name"],
                f"{row['median']:.3f}",
                f"{row['ratio']:.2f}",
                f"{row['peak_kib'] * KIB / MIB:.1f}",
                f"{row['memory_ratio']:.2f}",
            )
        )
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for index, line in enumerate(lines):
        cells = [line[0].ljust(widths[0])] + [cell.rjust(width) for cell, width in zip(line[1:], widths[1:])]
        print("| " + " | ".join(cells) + " |")
        if index == 0:
            print("|" + "|".join("-" * (width + 1) + (":" if i else "-") for i, width in enumerate(widths)) + "|")
    print()
    for note in notes:
        print(f"- {note}")
    if notes:
        print()


def print_targets(rows):
    by_name = {row["name"]: row for row in rows if "median" in row}
    tessmo = by_name[REFERENCE]
    print(f"Targets at {TARGET_SIZE} x {TARGET_SIZE}:")
    if GEGL_PNG in by_name:
        ratio = by_name[GEGL_PNG]["ratio"]
        print(f"- GEGL tile-seamless at least {MIN_GEGL_RATIO:g} times slower: {ratio:.2f} ({verdict(ratio >= MIN_GEGL_RATIO)})")
    if MAGICK in by_name:
        ratio = tessmo["median"] / by_name[MAGICK]["median"]
        print(f"- tessmo-tile at most {1 / MAX_MAGICK_RATIO:g} times ImageMagick's read+write: {ratio:.2f} ({verdict(ratio <= 1 / MAX_MAGICK_RATIO)})")
    if TESSMO_PNG in by_name and MAGICK_PNG in by_name:
        ratio = by_name[TESSMO_PNG]["median"] / by_name[MAGICK_PNG]["median"]
        print(f"- tessmo-tile's PNG-to-PNG run no slower than ImageMagick's PNG read+write: {ratio:.2f} ({verdict(ratio <= 1)})")
    ratio = tessmo["memory_ratio"]
    print(f"- tessmo-tile's peak at most {MAX_MEMORY_RATIO:g} times the 32-bit pixels: {ratio:.2f} ({verdict(ratio <= MAX_MEMORY_RATIO)})")
    print()


def verdict(met):
    return "met" if met else "NOT met"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scratch", type=Path, required=True)
    parser.add_argument("--cores", required=True)
    parser.add_argument("--model", required=True)
    parser.add_argument("--load", required=True)
    parser.add_argument("--taskset", default="")
    parser.add_argument("--pinned", default="")
    parser.add_argument("--tessmo", required=True)
    args = parser.parse_args()

    print(f"Machine: {args.cores} cores (nproc), {args.model}; load average {args.load} at the start")
    if args.taskset:
        print(f"Every tool ran under taskset -c {args.taskset} ({args.pinned} cores).")
    print(f"tessmo-tile: {args.tessmo}")
    print("Whole process, file in, file out. ratio = the tool's median / tessmo-tile's median;")
    print("peak = largest resident set of one run (GNU time %M).")
    print()
    for size, rows in read_rows(args.scratch).items():
        measure(size, rows, read_times(args.scratch, size))
        print_table(size, rows)
        if size == TARGET_SIZE:
            print_targets(rows)


if __name__ == "__main__":
    main()
