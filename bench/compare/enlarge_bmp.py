"""Makes a larger 24-bit BMP out of a smaller one, without any image library.

    python3 enlarge_bmp.py IN.bmp SIDE OUT.bmp

ImageMagick's resource policy refuses to make or read the largest pictures, so
compare.sh makes those from its largest plasma. Each half of the new picture
repeats the small one as tiles, and the right (bottom) half mirrors them: a
pixel and its partner half the picture away (which the tile blends) then come
from different places of the small picture, as in a photograph, instead of
being one colour, which would send every pixel down the flat-picture path.
"""

import struct
import sys

FILE_HEADER = 14
INFO_HEADER = 40
BYTES_PER_PIXEL = 3


def read_bmp(path):
    """Width, height and the rows top to bottom, each 3 * width bytes."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"enlarge_bmp.py: {path} is not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bit_count, compression = struct.unpack_from("<iiHHI", data, 18)
    if bit_count != 24 or compression != 0:
        sys.exit(f"enlarge_bmp.py: {path} is not an uncompressed 24-bit BMP")
    stride = (width * BYTES_PER_PIXEL + 3) // 4 * 4
    rows = [data[offset + i * stride : offset + i * stride + width * BYTES_PER_PIXEL] for i in range(abs(height))]
    if height > 0:
        rows.reverse()  # bottom-up in the file
    return width, abs(height), rows


def mirrored(row):
    """The row's pixels in the opposite order, each still blue, green, red."""
    backwards = row[::-1]
    out = bytearray(len(row))
    out[0::3], out[1::3], out[2::3] = backwards[2::3], backwards[1::3], backwards[0::3]
    return bytes(out)


def repeated(row, pixels):
    """`row` repeated to `pixels` pixels."""
    count = pixels * BYTES_PER_PIXEL
    return (row * (count // len(row) + 1))[:count]


def enlarged_row(row, side):
    half = side // 2
    return repeated(row, half) + repeated(mirrored(row), side - half)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: enlarge_bmp.py IN.bmp SIDE OUT.bmp")
    source, side, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    width, height, rows = read_bmp(source)
    if width == 0 or height == 0:
        sys.exit(f"enlarge_bmp.py: {source} has no pixels")
    normal = [enlarged_row(row, side) for row in rows]
    pad = b"\0" * ((-side * BYTES_PER_PIXEL) % 4)
    half = side // 2

    def picture_row(y):
        # The bottom half takes the small picture's rows from the bottom up.
        if y < half:
            return normal[y % height]
        return normal[height - 1 - (y - half) % height]

    image_size = (side * BYTES_PER_PIXEL + len(pad)) * side
    with open(target, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", FILE_HEADER + INFO_HEADER + image_size, 0, 0, FILE_HEADER + INFO_HEADER))
        out.write(struct.pack("<IiiHHIIiiII", INFO_HEADER, side, side, 1, 24, 0, image_size, 0, 0, 0, 0))
        for y in range(side - 1, -1, -1):
            out.write(picture_row(y) + pad)


if __name__ == "__main__":
    main()
