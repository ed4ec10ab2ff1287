#!/usr/bin/python3
"""Writes reference_pixels.tsv: reference pixels of every file of the corpus's
bmpsuite/g set and of its pictures/ set, as two independent readers see them
(ImageMagick's `convert ... txt:` and python3-pil). Run from this folder with
Debian's /usr/bin/python3:
    ./make_reference_pixels.py ../data > reference_pixels.tsv
"""
import os
import re
import subprocess
import sys

from PIL import Image


def points(w, h):
    return sorted({(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1), (w // 2, h // 2),
                   (w // 3, h // 4), (2 * w // 3, 3 * h // 4), (w // 5, 4 * h // 5), (7 % w, 3 % h)})


def magick_pixels(path):
    text = subprocess.run(["convert", path, "-depth", "8", "txt:-"], check=True,
                          capture_output=True, text=True).stdout
    found = {}
    for line in text.splitlines()[1:]:
        m = re.match(r"(\d+),(\d+):.*?#([0-9A-Fa-f]{6})", line)
        if m:
            found[(int(m.group(1)), int(m.group(2)))] = m.group(3).upper()
    return found


def pil_pixels(path):
    try:
        image = Image.open(path)
        image.load()
    except Exception:
        return None
    rgb = image.convert("RGB")
    return lambda p: "%02X%02X%02X" % rgb.getpixel(p)


def main(corpus):
    print("# Reference pixels of bmpsuite/g and pictures/, made by make_reference_pixels.py (ImageMagick 6.9.11")
    print("# `convert FILE -depth 8 txt:-`, Pillow 9.4 `Image.convert('RGB')`; '-' where Pillow refuses).")
    print("# file is relative to the corpus; x, y count from the top-left corner as shown.")
    print("file\tx\ty\tmagick\tpil")
    names = [os.path.join(folder, name) for folder in ("bmpsuite/g", "pictures")
             for name in sorted(os.listdir(os.path.join(corpus, folder))) if name.endswith(".bmp")]
    for name in names:
        path = os.path.join(corpus, name)
        magick = magick_pixels(path)
        pil = pil_pixels(path)
        w = max(x for x, _ in magick) + 1
        h = max(y for _, y in magick) + 1
        for p in points(w, h):
            print("%s\t%d\t%d\t%s\t%s" % (name, p[0], p[1], magick[p], pil(p) if pil else "-"))


main(sys.argv[1])
