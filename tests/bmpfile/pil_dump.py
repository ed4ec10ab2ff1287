"""Prints what PIL decodes from a BMP: format, width, height, then the RGB
bytes top row first, as hex, so the C++ side compares them without sharing
any code with the writer."""
import sys

from PIL import Image

with Image.open(sys.argv[1]) as image:
    print(image.format, image.width, image.height, image.mode)
    print(image.convert("RGB").tobytes().hex())
