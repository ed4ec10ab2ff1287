#!/usr/bin/python3
"""Draws the program's icon: three by three copies of one small tile whose
edges meet without a seam, as the program's preview shows a finished tile.
Writes tessmo.svg and tessmo-N.png for the theme's sizes next to this script."""

import math
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
CELLS = 3
CELL = 16  # pixels of one tile in the 48 x 48 drawing the SVG follows
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def tile_colour(u, v):
    """Colour at (u, v) of a 1 x 1 tile, periodic in both directions."""
    a = 0.5 + 0.5 * math.cos(2 * math.pi * u)
    b = 0.5 + 0.5 * math.cos(2 * math.pi * v)
    ring = 0.5 + 0.5 * math.cos(2 * math.pi * (u + v))
    red = int(40 + 180 * a * b)
    green = int(90 + 120 * ring)
    blue = int(150 + 100 * (1 - a * b))
    return red, green, min(blue, 255)


def write_png(path, size):
    image = Image.new("RGB", (size, size))
    for y in range(size):
        for x in range(size):
            # Each copy spans size / CELLS pixels, a fraction where size is no multiple of it.
            u = (x * CELLS / size) % 1
            v = (y * CELLS / size) % 1
            image.putpixel((x, y), tile_colour(u, v))
    # The middle copy framed, as the one tile the others repeat.
    first, last = round(size / CELLS), round(2 * size / CELLS) - 1
    width = max(1, round(size / (CELLS * CELL)))
    for k in range(first, last + 1):
        for t in range(width):
            for x, y in ((k, first + t), (k, last - t), (first + t, k), (last - t, k)):
                image.putpixel((x, y), (255, 255, 255))
    image.save(path)


def write_svg(path):
    # The same tile as 4 x 4 flat squares, laid three by three.
    steps = 4
    side = CELL // steps
    squares = []
    for j in range(CELLS * steps):
        for i in range(CELLS * steps):
            r, g, b = tile_colour((i % steps + 0.5) / steps, (j % steps + 0.5) / steps)
            squares.append(
                f'  <rect x="{i * side}" y="{j * side}" width="{side}" height="{side}" fill="#{r:02x}{g:02x}{b:02x}"/>\n')
    svg = (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{CELLS * CELL}" height="{CELLS * CELL}"'
        f' viewBox="0 0 {CELLS * CELL} {CELLS * CELL}" shape-rendering="crispEdges">\n'
        + "".join(squares)
        + f'  <rect x="{CELL + 0.5}" y="{CELL + 0.5}" width="{CELL - 1}" height="{CELL - 1}"'
        ' fill="none" stroke="#ffffff" stroke-width="1"/>\n'
        '</svg>\n')
    with open(path, "w", encoding="ascii") as out:
        out.write(svg)


if __name__ == "__main__":
    for size in SIZES:
        write_png(os.path.join(HERE, f"tessmo-{size}.png"), size)
    write_svg(os.path.join(HERE, "tessmo.svg"))
