#!/usr/bin/env python3
"""Writes the pictures of the Qt back end's tests, beside this script:

  clip.gif   an animation clip: four frames of one colour each (red, green,
             blue, yellow), 24 x 12 pixels, 50 ms apart, looping
  icon.ico   a 32 x 32 icon: magenta with a black border

The tests tell the frames apart by their colour. The files are committed;
run this again after changing it. Needs nothing but Python's standard library.
"""

import os
import struct

FRAME_COLOURS = [(0xFF, 0, 0), (0, 0xC0, 0), (0, 0, 0xFF), (0xFF, 0xFF, 0)]
CLIP_WIDTH, CLIP_HEIGHT = 24, 12
CLIP_DELAY = 5  # hundredths of a second


def lzw_codes(pixels):
    """Codes of a 2-bit LZW stream that never grows its table past 3-bit
    codes: a clear code before every second pixel."""
    clear, end = 4, 5
    codes = []
    for i, pixel in enumerate(pixels):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(pixel)
    codes.append(end)
    return codes


def pack_codes(codes, width=3):
    data, bits, count = bytearray(), 0, 0
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        data.append(bits & 0xFF)
    return bytes(data)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    return bytes(out + b'\0')


def clip():
    palette = b''.join(bytes(c) for c in FRAME_COLOURS)
    out = bytearray(b'GIF89a')
    out += struct.pack('<HHBBB', CLIP_WIDTH, CLIP_HEIGHT, 0xF1, 0, 0)  # global table of 4 colours
    out += palette
    out += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'  # loop without end
    for index in range(len(FRAME_COLOURS)):
        out += b'\x21\xF9\x04' + struct.pack('<BHBB', 0x04, CLIP_DELAY, 0, 0)  # keep, no transparency
        out += b'\x2C' + struct.pack('<HHHHB', 0, 0, CLIP_WIDTH, CLIP_HEIGHT, 0)
        out += b'\x02' + sub_blocks(pack_codes(lzw_codes([index] * (CLIP_WIDTH * CLIP_HEIGHT))))
    out += b'\x3B'
    return bytes(out)


def icon():
    size = 32
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(size):
            border = x in (0, size - 1) or y in (0, size - 1)
            row += bytes((0, 0, 0, 0xFF)) if border else bytes((0xFF, 0, 0xFF, 0xFF))  # BGRA
        rows.append(bytes(row))
    mask = bytes(size * size // 8)  # every pixel opaque
    bitmap = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0) + b''.join(rows) + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(bitmap), 6 + 16)
    return directory + entry + bitmap


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, 'clip.gif'), 'wb') as f:
        f.write(clip())
    with open(os.path.join(folder, 'icon.ico'), 'wb') as f:
        f.write(icon())


if __name__ == '__main__':
    main()
