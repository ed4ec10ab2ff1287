"""Makes the pictures the format tests read, and reads pictures back, with
PIL (and a few raw writes PIL cannot make), so the C++ side is checked
against another reader rather than against itself.

  picture_files.py make KIND OUT           writes the picture KIND to OUT
  picture_files.py dump [READER] FILE      prints "W H MODE FORMAT" then RGBA bytes as hex
  picture_files.py rgb-bmp [READER] IN OUT writes IN's colours as a 24-bit BMP
  picture_files.py alpha-bmp [READER] IN OUT  writes a 24-bit BMP whose red is IN's alpha
  picture_files.py icc FILE                prints the ICC profile PIL finds, as hex
  picture_files.py orientation FILE        prints the orientation tag PIL finds, or "none"
  picture_files.py grey16 FILE             prints "W H MODE" then a 16-bit grey picture's samples

READER says how the pixels Tessmo must see are had (default "pil"):
  pil          PIL's decode, turned upright by the EXIF or TIFF orientation
  unassociate  the same from the samples as stored, associated alpha divided
               out by Tessmo's rule: round(c x 255 / a), 0 where a is 0
  magick16     ImageMagick's 16-bit samples, reduced to 8 bits by Tessmo's
               rule, the nearest v / 257 (PIL keeps only the high byte)
  lenient      PIL's decode past damaged ancillary chunks, which it refuses
               by default
"""
import io
import math
import struct
import subprocess
import sys
import zlib

from PIL import Image, ImageCms, ImageFile, ImageOps, TiffImagePlugin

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


def srgb_profile(size=0):
    """A real sRGB profile, padded with zeros to `size` bytes (its size field
    kept true), for a profile longer than one JPEG marker holds."""
    profile = bytearray(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
    if size > len(profile):
        profile += bytes(size - len(profile))
        profile[0:4] = struct.pack(">I", size)
    return bytes(profile)


def with_orientation(image, orientation, out, form, **options):
    exif = Image.Exif()
    exif[0x0112] = orientation
    image.save(out, form, exif=exif.tobytes(), **options)


def rgb48_picture():
    """Sixteen-bit samples in rows that no symmetry hides, as a raw PNG."""
    rows = []
    for y in range(4):
        row = b""
        for i, v in enumerate(SIXTEEN_BIT):
            row += struct.pack(">HHH", (v + 9000 * y) % 65536, SIXTEEN_BIT[-1 - i], 65535 - v)
        rows.append(row)
    return raw_png(len(SIXTEEN_BIT), 4, 2, 16, rows)


def rgba64_picture():
    rows = []
    for y in range(3):
        row = b""
        for i, v in enumerate(SIXTEEN_BIT):
            row += struct.pack(">HHHH", v, SIXTEEN_BIT[-1 - i], (v + 7777 * y) % 65536, SIXTEEN_BIT[(i + y) % len(SIXTEEN_BIT)])
        rows.append(row)
    return raw_png(len(SIXTEEN_BIT), 3, 6, 16, rows)


def smooth16(width, height, channel):
    """Sixteen-bit samples that vary slowly and do not wrap, with a little
    texture and no value a multiple of 257 would hide, one channel of them."""
    return [int(30000 + 14000 * math.sin((x + 3 * channel) / 5.0) + 9000 * math.cos(y / 4.0 + channel)
                + (x * y * 37 + 11 * channel) % 700) for y in range(height) for x in range(width)]


def smooth16_png(width, height, channels):
    """A raw PNG of smooth16 samples: grey (1 channel) or RGB (3)."""
    planes = [smooth16(width, height, c) for c in range(channels)]
    rows = []
    for y in range(height):
        rows.append(b"".join(struct.pack(">H", planes[c][y * width + x]) for x in range(width) for c in range(channels)))
    return raw_png(width, height, 0 if channels == 1 else 2, 16, rows)


def png_with_chunk(picture, kind, data, crc_change=0):
    """`picture`'s PNG bytes with a chunk put in after IHDR, its CRC off by `crc_change`."""
    chunk = bytearray(png_chunk(kind, data))
    chunk[-4:] = struct.pack(">I", (struct.unpack(">I", chunk[-4:])[0] + crc_change) % 2**32)
    return picture[:33] + bytes(chunk) + picture[33:]


def jpeg_segments(data):
    """Where each marker segment before the scan starts, and where the scan's data does."""
    at, starts = 2, []
    while data[at + 1] != 0xDA:
        starts.append(at)
        at += 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
    return starts, at + 2 + struct.unpack(">H", data[at + 2:at + 4])[0]


def large_picture(kind):
    """A picture of 600 x 400: enough pixels that Qt's conversions would have
    gone to its thread pool and the encoders take many bands. Kinds: large,
    large-rgba, large-grey, large-rgb48, large-grey16 (the last two raw PNG)."""
    width, height = 600, 400
    if kind in ("large-rgb48", "large-grey16"):
        grey = kind == "large-grey16"
        rows = []
        for y in range(height):
            values = [((x * 97 + y * 131) * 41) % 65536 for x in range(width)]
            if grey:
                rows.append(struct.pack(">%dH" % width, *values))
            else:
                rows.append(b"".join(struct.pack(">HHH", v, (v * 7) % 65536, 65535 - v) for v in values))
        return raw_png(width, height, 0 if grey else 2, 16, rows)
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 3 + y) % 256, (x * y) % 256, (x ^ y) % 256) for y in range(height) for x in range(width)])
    if kind == "large-grey":
        image = image.convert("L")
    elif kind == "large-rgba":
        alpha = Image.new("L", image.size)
        alpha.putdata([(x + 2 * y) % 256 for y in range(height) for x in range(width)])
        image.putalpha(alpha)
    buffer = io.BytesIO()
    image.save(buffer, "PNG")
    return buffer.getvalue()


def make(kind, out):
    rgba = rgba_picture()
    rgb = rgba.convert("RGB")
    big = Image.new("RGB", (64, 48))
    big.putdata([((x * 7 + y * 3) % 256, (x * y) % 256, (200 - 2 * x) % 256) for y in range(48) for x in range(64)])
    if kind.startswith("large"):
        open(out, "wb").write(large_picture(kind))
    elif kind == "png":
        rgb.save(out, "PNG")
    elif kind == "png-big":
        big.save(out, "PNG")
    elif kind == "png-big-rgba":
        alpha = Image.new("L", big.size)
        alpha.putdata([(x * 4 + y) % 256 for y in range(48) for x in range(64)])
        with_alpha = big.copy()
        with_alpha.putalpha(alpha)
        with_alpha.save(out, "PNG")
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
    elif kind == "png-grey16-smooth":
        open(out, "wb").write(smooth16_png(41, 29, 1))
    elif kind == "png-rgb48-smooth":
        open(out, "wb").write(smooth16_png(41, 29, 3))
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
    elif kind == "png-rgb48":
        open(out, "wb").write(rgb48_picture())
    elif kind == "png-rgba64":
        open(out, "wb").write(rgba64_picture())
    elif kind == "png-icc":
        rgb.save(out, "PNG", icc_profile=srgb_profile())
    elif kind == "png-icc-big":
        rgba.save(out, "PNG", icc_profile=srgb_profile(150000))
    elif kind == "png-bad-ancillary-crc":
        # A text chunk whose checksum fails: libpng warns and drops it.
        buffer = io.BytesIO()
        rgb.save(buffer, "PNG")
        open(out, "wb").write(png_with_chunk(buffer.getvalue(), b"tEXt", b"Comment\0damaged", 1))
    elif kind == "png-bad-idat-crc":
        buffer = io.BytesIO()
        rgb.save(buffer, "PNG")
        data = bytearray(buffer.getvalue())
        at = data.index(b"IDAT") - 4
        end = at + 8 + struct.unpack(">I", data[at:at + 4])[0]
        data[end] ^= 0x55
        open(out, "wb").write(bytes(data))
    elif kind == "jpeg-big":
        big.save(out, "JPEG", quality=90)
    elif kind.startswith("jpeg-orientation-"):
        with_orientation(big.crop((0, 0, 40, 24)), int(kind[len("jpeg-orientation-"):]), out, "JPEG", quality=95)
    elif kind == "jpeg-icc":
        rgb.save(out, "JPEG", quality=90, icc_profile=srgb_profile())
    elif kind == "jpeg-icc-big":
        # Longer than one APP2 marker: PIL splits it over three.
        big.save(out, "JPEG", quality=90, icc_profile=srgb_profile(150000))
    elif kind == "jpeg-extraneous-bytes":
        # Junk between two segments before the scan: libjpeg warns and goes on.
        buffer = io.BytesIO()
        big.save(buffer, "JPEG", quality=90)
        data = buffer.getvalue()
        starts, _ = jpeg_segments(data)
        open(out, "wb").write(data[:starts[-1]] + b"junk" + data[starts[-1]:])
    elif kind == "jpeg-segment-cut-short":
        # An end marker in the middle of the scan: the rest is made up.
        buffer = io.BytesIO()
        big.save(buffer, "JPEG", quality=90)
        data = bytearray(buffer.getvalue())
        _, scan = jpeg_segments(data)
        middle = (scan + len(data)) // 2
        data[middle:middle + 2] = b"\xff\xd9"
        open(out, "wb").write(bytes(data))
    elif kind == "tiff-grey16":
        grey = Image.new("I;16", (len(SIXTEEN_BIT), 3))
        grey.putdata([SIXTEEN_BIT[(x + y) % len(SIXTEEN_BIT)] for y in range(3) for x in range(len(SIXTEEN_BIT))])
        grey.save(out, "TIFF")
    elif kind.startswith("tiff-orientation-"):
        info = TiffImagePlugin.ImageFileDirectory_v2()
        info[0x0112] = int(kind[len("tiff-orientation-"):])
        rgba.save(out, "TIFF", tiffinfo=info)
    elif kind == "tiff-icc":
        rgba.save(out, "TIFF", compression="tiff_lzw", icc_profile=srgb_profile())
    elif kind == "tiff-cmyk":
        big.convert("CMYK").save(out, "TIFF")
    elif kind == "tiff-unknown-tag":
        # A private tag libtiff does not know: it warns and reads on.
        info = TiffImagePlugin.ImageFileDirectory_v2()
        info[65000] = "private"
        rgb.save(out, "TIFF", tiffinfo=info)
    elif kind == "webp-icc":
        rgba.save(out, "WEBP", lossless=True, exact=True, icc_profile=srgb_profile())
    elif kind == "webp-lossy":
        big.save(out, "WEBP", quality=80)
    elif kind == "gif-big":
        big.quantize(64).save(out, "GIF")
    elif kind == "tga":
        rgb.save(out, "TGA")
    elif kind == "mng-signature":
        # Found by fuzz_decode_picture: an MNG signature and nothing of use,
        # which Qt's MNG reader reads as a picture of no pixels.
        open(out, "wb").write(b"\x8aMNG\r\n\x1a\n" + bytes(15) + b"II*\x00\x00\x08\xff\x90\xdb\xec\n" + bytes(9)
                              + b"\x14\x1e\xff\xff\xff\xff")
    elif kind.startswith("tga-claims-"):
        # A true-colour header and a few bytes.
        width, height = (int(v) for v in kind[len("tga-claims-"):].split("x"))
        open(out, "wb").write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0) + bytes(48))
    elif kind.startswith("tga-"):
        # tga-MODE[-rle][-top]: PIL's TGA of every kind it writes, bottom-up
        # unless -top.
        words = kind.split("-")[1:]
        mode = {"rgb": rgb, "rgba": rgba, "grey": rgb.convert("L"), "la": rgba.convert("LA"),
                "palette": rgb.quantize(16)}[words[0]]
        mode.save(out, "TGA", rle="rle" in words, orientation=1 if "top" in words else -1)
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


def unassociated(image):
    """The stored samples read as they lie, then Tessmo's division."""
    tile = image.tile[0]
    image.tile = [tile[:3] + (("RGBA",) + tuple(tile[3][1:]),)]
    image.load()
    pixels = []
    for r, g, b, a in image.getdata():
        pixels.append(tuple(0 if a == 0 else min(255, (2 * c * 255 + a) // (2 * a)) for c in (r, g, b)) + (a,))
    out = Image.new("RGBA", image.size)
    out.putdata(pixels)
    return out


def magick16(path):
    size = subprocess.run(["convert", path + "[0]", "-format", "%w %h", "info:"], check=True, capture_output=True).stdout
    width, height = (int(v) for v in size.split())
    raw = subprocess.run(["convert", path + "[0]", "-depth", "16", "-endian", "MSB", "rgba:-"], check=True,
                         capture_output=True).stdout
    samples = struct.unpack(">%dH" % (len(raw) // 2), raw)
    return Image.frombytes("RGBA", (width, height), bytes((v + 128) // 257 for v in samples))


def reference(reader, path):
    """What Tessmo must make of the file, as RGBA, and PIL's mode and format words."""
    if reader == "magick16":
        return magick16(path), "RGBA16", "MAGICK"
    ImageFile.LOAD_TRUNCATED_IMAGES = reader == "lenient"
    image = Image.open(path)
    mode, form = image.mode, image.format
    if reader == "unassociate":
        return unassociated(image), mode, form
    # PIL turns a TIFF by its tag as it loads it; everything else by EXIF here.
    upright = image if form == "TIFF" else ImageOps.exif_transpose(image)
    return upright.convert("RGBA"), mode, form


def arguments():
    """The reader named, or "pil", and the file arguments after it."""
    args = sys.argv[2:]
    if args[0] in ("pil", "unassociate", "magick16", "lenient"):
        return args[0], args[1:]
    return "pil", args


def dump(reader, path):
    image, mode, form = reference(reader, path)
    print(image.width, image.height, mode, form)
    print(image.tobytes().hex())


def rgb_bmp(reader, path, out):
    reference(reader, path)[0].convert("RGB").save(out, "BMP")


def alpha_bmp(reader, path, out):
    image = reference(reader, path)[0]
    zero = Image.new("L", image.size, 0)
    Image.merge("RGB", (image.getchannel("A"), zero, zero)).save(out, "BMP")


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "make":
        make(sys.argv[2], sys.argv[3])
    elif command == "orientation":
        with Image.open(sys.argv[2]) as image:
            print(image.getexif().get(0x0112, "none"))
    elif command == "grey16":
        with Image.open(sys.argv[2]) as image:
            print(image.width, image.height, image.mode)
            print(" ".join(str(v) for v in image.getdata()))
    elif command == "icc":
        with Image.open(sys.argv[2]) as image:
            print(image.info.get("icc_profile", b"").hex())
    else:
        reader, files = arguments()
        {"dump": dump, "rgb-bmp": rgb_bmp, "alpha-bmp": alpha_bmp}[command](reader, *files)
