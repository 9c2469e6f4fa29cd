#!/usr/bin/env python3
"""Draws the product icon of the sign-in dialog (resource 224) and writes it as
a 32 x 32 icon file with one 32-bit image (BGRA pixels and an AND mask), and
the same picture as a PNG file for the desktop's icon theme:

  product.ico  a blue globe with a white meridian ring and a green land mass,
               on a transparent background
  product.png  the same, 32 x 32 RGBA (installed as the desktop files' icon)

  make_icon.py [--out FOLDER]

The icon is committed beside this script; run it again after changing the
drawing. Needs nothing but Python's standard library.
"""

import argparse
import math
import os
import struct
import zlib

SIZE = 32
OCEAN = (0x2F, 0x6F, 0xC4)
LAND = (0x4C, 0xA8, 0x5A)
RING = (0xFF, 0xFF, 0xFF)
OUTLINE = (0x33, 0x3B, 0x47)


def pixel(x, y):
    """The colour and alpha of pixel x, y (y = 0 at the top)."""
    cx = cy = (SIZE - 1) / 2
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r > 15.0:
        return (0, 0, 0), 0
    if r > 13.6:
        return OUTLINE, 255
    # A meridian ring: an ellipse half as wide as the globe.
    ellipse = math.hypot(dx / 6.5, dy / 13.6)
    if 0.86 < ellipse < 1.08:
        return RING, 255
    # An equator line.
    if abs(dy) < 0.8:
        return RING, 255
    # Land: two blobs on the left and lower right.
    if math.hypot(dx + 6, dy + 3) < 4.5 or math.hypot(dx - 5, dy - 6) < 3.5:
        return LAND, 255
    return OCEAN, 255


def icon_bytes():
    rows = []
    mask_rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up, as icon images are stored
        row = bytearray()
        mask = 0
        for x in range(SIZE):
            (r, g, b), a = pixel(x, y)
            row += bytes((b, g, r, a))
            if a == 0:
                mask |= 1 << (SIZE - 1 - x)
        rows.append(bytes(row))
        mask_rows.append(struct.pack('>I', mask))
    image = b''.join(rows) + b''.join(mask_rows)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(image), 0, 0, 0, 0)
    data = header + image
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(data), 6 + 16)
    return directory + entry + data


def png_bytes():
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = bytearray()
    for y in range(SIZE):  # top-down, filter type 0 on each row
        raw.append(0)
        for x in range(SIZE):
            (r, g, b), a = pixel(x, y)
            raw += bytes((r, g, b, a))
    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
            + chunk(b'IEND', b''))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--out', default=os.path.dirname(os.path.abspath(__file__)))
    args = parser.parse_args()
    with open(os.path.join(args.out, 'product.ico'), 'wb') as f:
        f.write(icon_bytes())
    with open(os.path.join(args.out, 'product.png'), 'wb') as f:
        f.write(png_bytes())


if __name__ == '__main__':
    main()
