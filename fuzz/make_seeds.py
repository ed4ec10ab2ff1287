#!/usr/bin/env python3
"""Writes the fuzzers' own seeds: icons, placeable metafiles, writer inputs
and extended values. The bitmaps come from tests/data instead.

usage: make_seeds.py OUTDIR   (makes OUTDIR/ico, wmf, write and store)
"""
import os
import struct
import sys
import zlib


def dib(side, bits, palette, pixels):
    """A 40-byte header whose height counts colour and mask rows, then the rows."""
    row = (side * bits + 31) // 32 * 4
    mask_row = (side + 31) // 32 * 4
    body = palette + pixels(row) + bytes(mask_row * side)
    header = struct.pack('<IiiHHIIiiII', 40, side, 2 * side, 1, bits, 0, len(body) - len(palette), 0, 0,
                         len(palette) // 4, 0)
    return header + body


def png(side):
    raw = b''.join(b'\0' + bytes(4 * side) for _ in range(side))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def icon(images):
    """images: (side, bits, image bytes) per entry."""
    out = struct.pack('<HHH', 0, 1, len(images))
    at = 6 + 16 * len(images)
    for side, bits, data in images:
        stored = 0 if side == 256 else side
        out += struct.pack('<BBBBHHII', stored, stored, 0, 0, 1, bits, len(data), at)
        at += len(data)
    return out + b''.join(data for _, _, data in images)


def icons():
    gray = b''.join(bytes([i, i, i, 0]) for i in range(0, 256, 16))
    two = b'\0\0\0\0\xff\xff\xff\0'
    return {
        'rgba16.ico': icon([(16, 32, dib(16, 32, b'', lambda row: bytes([0x30, 0x20, 0x10, 0xFF]) * 16 * 16))]),
        'pal4x8.ico': icon([(8, 4, dib(8, 4, gray, lambda row: bytes(range(row)) * 8))]),
        'mono8.ico': icon([(8, 1, dib(8, 1, two, lambda row: b'\xaa\0\0\0' * 8))]),
        'two.ico': icon([(8, 24, dib(8, 24, b'', lambda row: b'\x10\x20\x30' * 8 * 8)), (4, 32, png(4))]),
        'png.ico': icon([(4, 32, png(4))]),
    }


def metafile(box, records):
    left, top, right, bottom, inch = box
    head = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from('<H', head, i)[0]
    body = b''.join(struct.pack('<IH', 3 + len(params) // 2, function) + params for function, params in records)
    body += struct.pack('<IH', 3, 0)
    words = 9 + len(body) // 2
    longest = max([3 + len(p) // 2 for _, p in records] + [3])
    return head + struct.pack('<H', checksum) + struct.pack('<HHHIHIH', 1, 9, 0x0300, words, 0, longest, 0) + body


def metafiles():
    window = (0x020C, struct.pack('<hh', 100, 100))
    origin = (0x020B, struct.pack('<hh', 0, 0))
    rectangle = (0x041B, struct.pack('<hhhh', 90, 90, 10, 10))
    return {
        'inch.wmf': metafile((0, 0, 96, 96, 96), [window]),
        'twips.wmf': metafile((-100, -50, 1340, 670, 1440), [origin, window, rectangle]),
        'empty.wmf': metafile((0, 0, 1, 1, 1), []),
    }


def writer_inputs():
    def sizes(w, h, sw, sh, pixels=b''):
        return struct.pack('<hhhh', w, h, sw, sh) + pixels
    return {
        '1x1.bin': sizes(1, 1, 1, 1, b'\x33\x22\x11\x00'),
        '7x3-smaller-source.bin': sizes(7, 3, 5, 2, bytes(range(40))),
        'negative.bin': sizes(-3, 4, 2, 2, b'\xff' * 16),
        'wide.bin': sizes(10923, 2, 3, 1, b'\x01\x02\x03\xff' * 3),
    }


def extended(negative, exponent, significand):
    return struct.pack('<QH', significand, (negative << 15) | exponent)


def store_inputs():
    one = 1 << 63
    return {
        'one.bin': extended(0, 16383, one),
        'two-less-2-40.bin': extended(0, 16383, (1 << 64) - (1 << 23)),
        'tie.bin': extended(1, 16383, one | 1 << 23),
        'smallest.bin': extended(0, 16383 - 128, one),
        'largest.bin': extended(0, 16383 + 126, (1 << 64) - (1 << 24)),
        'pseudo-denormal.bin': extended(0, 0, one | 5),
        'unnormal.bin': extended(0, 16383, 1 << 62),
        'nan.bin': extended(0, 0x7FFF, one | 1 << 62),
    }


def main():
    out = sys.argv[1]
    for folder, files in (('ico', icons()), ('wmf', metafiles()), ('write', writer_inputs()), ('store', store_inputs())):
        os.makedirs(os.path.join(out, folder), exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(out, folder, name), 'wb') as f:
                f.write(data)


if __name__ == '__main__':
    main()
