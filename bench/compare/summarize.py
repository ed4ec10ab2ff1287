"""Prints compare.sh's table from the files it leaves in its scratch folder.

rows.txt holds one line per row in table order, size|name|peak KiB|note (peak
empty when the row has no figures, note saying why); times-SIZE.json is
hyperfine's export for that size, fixed.json its export of a one-thread run
on a 16 x 16 picture; stages-SIZE.txt and stages-1-SIZE.txt hold tessmo-tile's
own stage times on all cores and on one thread, stages-periodic-SIZE.txt
those of the periodic method on all cores. Medians come from the raw run
times.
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
GMIC = "G'MIC fx_make_seamless 0"
PERIODIC = "tessmo-tile --method periodic"
MAX_PERIODIC_GMIC_RATIO = 0.15  # the periodic method's time over G'MIC's, all cores
MAX_PERIODIC_GMIC_RATIO_PINNED = 0.40  # the same on two cores
MAX_PERIODIC_BLEND_RATIO = 6.0  # the periodic method's time over the blend's, all cores
MAX_PERIODIC_MEMORY_RATIO = 4.0  # its peak over the 32-bit pixels of an 8-bit picture
PERIODIC_MEMORY_SIZE = 4096
MAX_PERIODIC_PEAK_GIB = 24  # at the largest size
TARGET_SIZE = 4096
ONE_THREAD = "tessmo-tile --threads 1"
# From the fewest threads to the most: each at most as slow as the one before.
BY_THREADS = ["tessmo-tile --threads 1", "tessmo-tile --threads 2", "tessmo-tile --threads 8", "tessmo-tile"]
MIN_GEGL_RATIO = 10.0  # GEGL at least this many times slower than tessmo-tile
MAX_MAGICK_RATIO = 0.40  # tessmo-tile's time over ImageMagick's read+write, all cores
MAX_MAGICK_RATIO_PINNED = 0.75  # the same on two cores
MAX_MEMORY_RATIO = 2.2  # peak memory over the picture's 32-bit pixels
MEMORY_SIZES = (4096, 8192)
MAX_LINEAR_RATIO = 1.2  # one thread's time per pixel, a larger size's over any smaller one's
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


def read_fixed(scratch):
    """The median seconds of the 16 x 16 one-thread run, or None."""
    path = scratch / "fixed.json"
    if not path.exists():
        return None
    return statistics.median(json.loads(path.read_text())["results"][0]["times"])


def read_stages(scratch, size, threads=""):
    """Median milliseconds of each stage from tessmo-tile's own lines."""
    path = scratch / f"stages-{threads}{size}.txt"
    stages = {}
    if not path.exists():
        return stages
    for line in path.read_text().splitlines():
        words = line.split()
        if len(words) == 4 and words[0] == "tessmo-tile:" and words[3] == "ms":
            stages.setdefault(words[1], []).append(float(words[2]))
    return {stage: statistics.median(times) for stage, times in stages.items()}


def print_stages(size, stages, one_thread, periodic):
    for label, figures in (("all cores", stages), ("--threads 1", one_thread), ("--method periodic, all cores", periodic)):
        if figures:
            parts = ", ".join(f"{stage} {ms:.1f} ms" for stage, ms in figures.items())
            print(f"- tessmo-tile's stages at {size} x {size}, {label} (medians): {parts}")
    if stages or one_thread or periodic:
        print()


def print_targets(rows, pinned):
    by_name = {row["name"]: row for row in rows if "median" in row}
    tessmo = by_name[REFERENCE]
    print(f"Targets at {TARGET_SIZE} x {TARGET_SIZE}:")
    if GEGL_PNG in by_name:
        ratio = by_name[GEGL_PNG]["ratio"]
        print(f"- GEGL tile-seamless at least {MIN_GEGL_RATIO:g} times slower: {ratio:.2f} ({verdict(ratio >= MIN_GEGL_RATIO)})")
    if MAGICK in by_name:
        limit = MAX_MAGICK_RATIO_PINNED if pinned else MAX_MAGICK_RATIO
        ratio = tessmo["median"] / by_name[MAGICK]["median"]
        print(f"- tessmo-tile at most {limit:g} times ImageMagick's read+write: {ratio:.2f} ({verdict(ratio <= limit)})")
    if TESSMO_PNG in by_name and MAGICK_PNG in by_name:
        ratio = by_name[TESSMO_PNG]["median"] / by_name[MAGICK_PNG]["median"]
        print(f"- tessmo-tile's PNG-to-PNG run no slower than ImageMagick's PNG read+write: {ratio:.2f} ({verdict(ratio <= 1)})")
    print_thread_order(by_name)
    print_periodic(by_name, pinned)
    print()


def print_periodic(by_name, pinned):
    """The periodic method beside its peer and beside the blend; on two cores
    only beside its peer."""
    if PERIODIC not in by_name:
        return
    periodic = by_name[PERIODIC]["median"]
    if GMIC in by_name:
        limit = MAX_PERIODIC_GMIC_RATIO_PINNED if pinned else MAX_PERIODIC_GMIC_RATIO
        ratio = periodic / by_name[GMIC]["median"]
        print(f"- {PERIODIC} ({periodic:.3f} s) at most {limit:g} times {GMIC} ({by_name[GMIC]['median']:.3f} s): "
              f"{ratio:.2f} ({verdict(ratio <= limit)})")
    ratio = by_name[PERIODIC]["ratio"]
    if not pinned:
        print(f"- {PERIODIC} at most {MAX_PERIODIC_BLEND_RATIO:g} times the blend's time: {ratio:.2f} "
              f"({verdict(ratio <= MAX_PERIODIC_BLEND_RATIO)})")
    else:
        print(f"- {PERIODIC} over the blend's time: {ratio:.2f}")


def print_thread_order(by_name):
    timed = [name for name in BY_THREADS if name in by_name]
    for fewer, more in zip(timed, timed[1:]):
        a, b = by_name[fewer]["median"], by_name[more]["median"]
        print(f"- {more} ({b:.3f} s) no slower than {fewer} ({a:.3f} s): {verdict(b <= a)}")


def print_overall(sizes, fixed, one_thread_stages):
    """The targets that span sizes: memory at 4096 and 8192, one thread linear."""
    lines = []
    for size in MEMORY_SIZES:
        row = next((r for r in sizes.get(size, []) if r["name"] == REFERENCE and "memory_ratio" in r), None)
        if row:
            ratio = row["memory_ratio"]
            lines.append(f"- peak at {size} x {size} at most {MAX_MEMORY_RATIO:g} times the 32-bit pixels: "
                         f"{ratio:.2f} ({verdict(ratio <= MAX_MEMORY_RATIO)})")
    lines += periodic_memory_lines(sizes)
    whole = {}
    for size, rows in sizes.items():
        row = next((r for r in rows if r["name"] == ONE_THREAD and "median" in r), None)
        if row:
            whole[size] = row["median"]
    lines += linearity_lines("whole process", whole)
    if fixed is not None and len(whole) >= 2:
        lines.append(f"  (fixed cost: a 16 x 16 picture's one-thread run, {fixed * 1e3:.1f} ms)")
        lines += linearity_lines("less the fixed cost", {size: s - fixed for size, s in whole.items()})
    stage_sums = {size: sum(stages.values()) / 1e3 for size, stages in one_thread_stages.items() if stages}
    lines += linearity_lines("load + sweep + write, the tool's own stage times", stage_sums)
    if lines:
        print("Targets across sizes:")
        print("\n".join(lines))
        print()


def periodic_memory_lines(sizes):
    """The periodic method's peak at 4096 over the 32-bit pixels, and at the
    largest size measured in GiB."""
    lines = []
    peaks = {size: r for size, rows in sizes.items() for r in rows if r["name"] == PERIODIC and "memory_ratio" in r}
    if PERIODIC_MEMORY_SIZE in peaks:
        ratio = peaks[PERIODIC_MEMORY_SIZE]["memory_ratio"]
        lines.append(f"- {PERIODIC}'s peak at {PERIODIC_MEMORY_SIZE} x {PERIODIC_MEMORY_SIZE} at most "
                     f"{MAX_PERIODIC_MEMORY_RATIO:g} times the 32-bit pixels: {ratio:.2f} "
                     f"({verdict(ratio <= MAX_PERIODIC_MEMORY_RATIO)})")
    if peaks:
        largest = max(peaks)
        gib = peaks[largest]["peak_kib"] * KIB / (1024 * MIB)
        lines.append(f"- {PERIODIC}'s peak at {largest} x {largest} within {MAX_PERIODIC_PEAK_GIB} GiB: "
                     f"{gib:.2f} GiB ({verdict(gib <= MAX_PERIODIC_PEAK_GIB)})")
    return lines


def linearity_lines(what, seconds):
    """One verdict line: ns a pixel at each size; how far the time grows past
    linear from any size to any larger one (the verdict), and for the record
    the slowest size's time a pixel over the fastest's, which a smaller
    picture's share of fixed costs raises."""
    if len(seconds) < 2:
        return []
    per_pixel = {size: s / (size * size) * 1e9 for size, s in sorted(seconds.items())}
    figures = ", ".join(f"{size}: {ns:.1f}" for size, ns in per_pixel.items())
    start = f"- --threads 1 within {MAX_LINEAR_RATIO:g} times linear from {min(per_pixel)} to {max(per_pixel)}, {what}"
    if min(per_pixel.values()) <= 0:
        # Noise larger than the work: no ratio to speak of.
        return [f"{start} (ns a pixel: {figures}): not measured, the fixed cost is the whole run at the smallest size"]
    sizes = list(per_pixel)
    growth = max(per_pixel[b] / per_pixel[a] for i, a in enumerate(sizes) for b in sizes[i + 1:])
    spread = max(per_pixel.values()) / min(per_pixel.values())
    return [f"{start} (ns a pixel: {figures}; largest growth past linear to a larger size: {growth:.2f}, "
            f"slowest over fastest: {spread:.2f}): {growth:.2f} ({verdict(growth <= MAX_LINEAR_RATIO)})"]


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
    sizes = read_rows(args.scratch)
    one_thread_stages = {}
    for size, rows in sizes.items():
        measure(size, rows, read_times(args.scratch, size))
        print_table(size, rows)
        one_thread_stages[size] = read_stages(args.scratch, size, "1-")
        print_stages(size, read_stages(args.scratch, size), one_thread_stages[size],
                     read_stages(args.scratch, size, "periodic-"))
        if size == TARGET_SIZE:
            print_targets(rows, bool(args.taskset))
    print_overall(sizes, read_fixed(args.scratch), one_thread_stages)


if __name__ == "__main__":
    main()
