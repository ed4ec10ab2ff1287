#!/usr/bin/env python3
"""Draws the sample pictures shipped with Tessmo (deterministic, standard library only).

pebbles-96x72.bmp: a warm, noisy stone texture whose edges do not match, so its seams show
when it is laid side by side, and disappear once Tessmo has made a tile of it.
"""
import math
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def value_noise(width, height, cell, seed):
    rng = random.Random(seed)
    gw, gh = width // cell + 2, height // cell + 2
    grid = [[rng.random() for _ in range(gw)] for _ in range(gh)]

    def smooth(t):
        return t * t * (3 - 2 * t)

    out = []
    for y in range(height):
        row = []
        gy, fy = divmod(y / cell, 1)
        gy = int(gy)
        for x in range(width):
            gx, fx = divmod(x / cell, 1)
            gx = int(gx)
            a = grid[gy][gx] + (grid[gy][gx + 1] - grid[gy][gx]) * smooth(fx)
            b = grid[gy + 1][gx] + (grid[gy + 1][gx + 1] - grid[gy + 1][gx]) * smooth(fx)
            row.append(a + (b - a) * smooth(fy))
        out.append(row)
    return out


def pebbles(width, height):
    octaves = [(value_noise(width, height, c, 7 + c), w) for c, w in ((24, 0.5), (8, 0.3), (3, 0.2))]
    pixels = []
    for y in range(height):
        row = []
        for x in range(width):
            n = sum(layer[y][x] * w for layer, w in octaves)
            # A light from the top left that the tile has to hide.
            shade = 0.75 + 0.25 * math.cos(x / width * 1.3) * math.cos(y / height * 1.1)
            v = max(0.0, min(1.0, n * shade))
            row.append((int(40 + 120 * v * v), int(70 + 140 * v), int(100 + 150 * v)))  # blue, green, red
        pixels.append(row)
    return pixels


def write_bmp24(path, pixels):
    height, width = len(pixels), len(pixels[0])
    pad = width % 4
    image_size = (3 * width + pad) * height
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + image_size, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 0, 0, 0, 0))
        for row in reversed(pixels):
            f.write(b"".join(bytes(p) for p in row) + b"\0" * pad)


if __name__ == "__main__":
    write_bmp24(os.path.join(HERE, "pebbles-96x72.bmp"), pebbles(96, 72))
