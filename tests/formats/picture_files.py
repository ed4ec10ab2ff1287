"""Makes the pictures the format tests read, and reads pictures back, with
PIL (and a few raw PNG writes PIL cannot make), so the C++ side is checked
against another reader rather than against itself.

  picture_files.py make KIND OUT    writes the picture KIND to OUT
  picture_files.py dump FILE        prints "W H MODE FORMAT" then RGBA bytes as hex
  picture_files.py rgb-bmp IN OUT   writes IN's colours as a 24-bit BMP
  picture_files.py alpha-bmp IN OUT writes a 24-bit BMP whose red is IN's alpha
"""
import struct
import sys
import zlib

from PIL import Image

WIDTH, HEIGHT = 7, 5


def rgba_picture():
    """Colours no symmetry hides; alpha from 0 to 255 with steps in between."""
    image = Image.new("RGBA", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            image.putpixel((x, y), ((x * 37 + y * 11) % 256, (x * x + 3 * y) % 256,
                                    (y * 53 + 7) % 256, (x * 40 + y * 9) % 256 if x else 0))
    image.putpixel((WIDTH - 1, HEIGHT - 1), (10, 20, 30, 255))
    return image


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def raw_png(width, height, colour_type, depth, rows):
    """A PNG from unfiltered rows of bytes; rows may be fewer than height."""
    ihdr = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0)
    data = zlib.compress(b"".join(b"\0" + row for row in rows))
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b"")


# Sixteen-bit samples whose 8-bit values tell rounding (v / 257 to nearest)
# from truncation (v >> 8): 25829 = 257 * 100.502.
SIXTEEN_BIT = [0, 65535, 25700, 25829, 257 * 200 + 128, 1000]


def make(kind, out):
    rgba = rgba_picture()
    rgb = rgba.convert("RGB")
    if kind == "png":
        rgb.save(out, "PNG")
    elif kind == "png-rgba":
        rgba.save(out, "PNG")
    elif kind == "png-rgba-opaque":
        rgb.convert("RGBA").save(out, "PNG")
    elif kind == "png-grey":
        rgb.convert("L").save(out, "PNG")
    elif kind == "png-palette":
        rgb.quantize(16).save(out, "PNG")
    elif kind == "png-48":
        row = b"".join(struct.pack(">HHH", v, SIXTEEN_BIT[-1 - i], 65535 - v) for i, v in enumerate(SIXTEEN_BIT))
        open(out, "wb").write(raw_png(len(SIXTEEN_BIT), 1, 2, 16, [row]))
    elif kind == "png-grey16":
        row = b"".join(struct.pack(">H", v) for v in SIXTEEN_BIT)
        open(out, "wb").write(raw_png(len(SIXTEEN_BIT), 1, 0, 16, [row]))
    elif kind == "jpeg":
        rgb.save(out, "JPEG", quality=90)
    elif kind == "tiff":
        rgb.save(out, "TIFF")
    elif kind == "tiff-rgba":
        rgba.save(out, "TIFF", compression="tiff_lzw")
    elif kind == "webp":
        rgb.save(out, "WEBP", lossless=True)
    elif kind == "webp-rgba":
        rgba.save(out, "WEBP", lossless=True, exact=True)
    elif kind == "gif":
        rgb.quantize(32).save(out, "GIF")
    elif kind == "gif-animated":
        first = rgb.quantize(32)
        second = Image.new("RGB", (WIDTH, HEIGHT), (255, 0, 0)).quantize(4)
        first.save(out, "GIF", save_all=True, append_images=[second])
    elif kind == "tga":
        rgb.save(out, "TGA")
    elif kind == "ppm":
        rgb.save(out, "PPM")
    elif kind == "pgm":
        rgb.convert("L").save(out, "PPM")
    elif kind.startswith("png-claims-"):
        # Only a header and one row: a reader that decodes before checking
        # the size fails on the data or on memory, not with the size message.
        width, height = (int(v) for v in kind[len("png-claims-"):].split("x"))
        open(out, "wb").write(raw_png(width, height, 2, 8, [bytes(3 * min(width, 16))]))
    else:
        raise SystemExit("unknown kind " + kind)


def dump(path):
    with Image.open(path) as image:
        print(image.width, image.height, image.mode, image.format)
        print(image.convert("RGBA").tobytes().hex())


def rgb_bmp(path, out):
    with Image.open(path) as image:
        image.convert("RGB").save(out, "BMP")


def alpha_bmp(path, out):
    with Image.open(path) as image:
        alpha = image.convert("RGBA").getchannel("A")
        zero = Image.new("L", image.size, 0)
        Image.merge("RGB", (alpha, zero, zero)).save(out, "BMP")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], sys.argv[3])
    elif command == "dump":
        dump(sys.argv[2])
    elif command == "rgb-bmp":
        rgb_bmp(sys.argv[2], sys.argv[3])
    else:
        alpha_bmp(sys.argv[2], sys.argv[3])
