#!/usr/bin/env python3
"""Draws the transfer animations of the progress dialog and writes them as
looping animated GIFs (GIF89a, transparent background), the clip format the
dialog framework's back ends play:

  download.gif  data travels from a globe to a document (resource 201)
  upload.gif    data travels from a document to a globe (resource 280)

  make_clips.py [--out FOLDER] [--preview FILE.png]

The GIFs are committed beside this script; run it again after changing the
drawing. --preview also writes every frame of both clips, one under the other,
into one PNG for looking at. Needs nothing but Python's standard library.
"""

import argparse
import os
import struct
import zlib

WIDTH, HEIGHT = 272, 48
FRAMES = 12
DELAY = 8  # hundredths of a second per frame
TRANSPARENT = 0

PALETTE = [
    (0xFF, 0xFF, 0xFF),  # 0 transparent
    (0x33, 0x3B, 0x47),  # 1 outline
    (0x2F, 0x6F, 0xC4),  # 2 ocean
    (0x4C, 0xA8, 0x5A),  # 3 land
    (0x1F, 0x4E, 0x8C),  # 4 globe lines
    (0xFD, 0xFD, 0xFB),  # 5 paper
    (0xA9, 0xB1, 0xBC),  # 6 paper lines
    (0xF0, 0x8A, 0x24),  # 7 data
    (0xFB, 0xC2, 0x7A),  # 8 data, fading
    (0xDC, 0xE1, 0xE8),  # 9 track
    (0xE6, 0xE9, 0xED),  # 10 folded corner
] + [(0, 0, 0)] * 5
COLOR_BITS = 4  # 16 colours

GLOBE_RADIUS = 20
TRACK_Y = HEIGHT // 2
PACKET = 6
SPACING = 24  # packets run this far apart; FRAMES steps of SPACING / FRAMES


class Canvas:
    def __init__(self):
        self.pixels = [[TRANSPARENT] * WIDTH for _ in range(HEIGHT)]

    def put(self, x, y, color):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = color

    def rect(self, x0, y0, x1, y1, color):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, color)

    def frame(self, x0, y0, x1, y1, color):
        for x in range(x0, x1):
            self.put(x, y0, color)
            self.put(x, y1 - 1, color)
        for y in range(y0, y1):
            self.put(x0, y, color)
            self.put(x1 - 1, y, color)


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def draw_globe(canvas, cx, cy, r):
    for y in range(cy - r, cy + r + 1):
        for x in range(cx - r, cx + r + 1):
            if not inside_ellipse(x + 0.5, y + 0.5, cx + 0.5, cy + 0.5, r, r):
                continue
            color = 2
            # two continents, as overlapping blobs
            if inside_ellipse(x, y, cx - 7, cy - 6, 8, 6) or inside_ellipse(x, y, cx - 3, cy + 2, 4, 7):
                color = 3
            if inside_ellipse(x, y, cx + 9, cy + 5, 6, 8):
                color = 3
            # equator, meridian and the rim
            on_rim = not inside_ellipse(x + 0.5, y + 0.5, cx + 0.5, cy + 0.5, r - 1.5, r - 1.5)
            on_meridian = abs(((x - cx) / (r * 0.45)) ** 2 + ((y - cy) / r) ** 2 - 1.0) < 0.12
            if y == cy or x == cx or on_meridian:
                color = 4
            if on_rim:
                color = 1
            canvas.put(x, y, color)


def draw_document(canvas, x0, y0):
    w, h, fold = 30, 40, 9
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            dx, dy = x - (x0 + w - fold), y - y0
            if dx > dy:  # cut off by the fold
                continue
            edge = x in (x0, x0 + w - 1) or y in (y0, y0 + h - 1) or dx == dy
            canvas.put(x, y, 1 if edge else 5)
    for k in range(fold):  # the folded-over corner
        for x in range(x0 + w - fold, x0 + w - fold + k + 1):
            canvas.put(x, y0 + k, 1 if x == x0 + w - fold or k == fold - 1 else 10)
    for line, length in enumerate((14, 20, 18, 20, 12)):
        y = y0 + 13 + line * 5
        for x in range(x0 + 5, x0 + 5 + length):
            canvas.put(x, y, 6)


def draw_track(canvas, x0, x1, frame):
    for x in range(x0, x1, 4):
        canvas.put(x, TRACK_Y, 9)
        canvas.put(x + 1, TRACK_Y, 9)
    offset = frame * SPACING // FRAMES
    for start in range(x0 - SPACING + offset, x1, SPACING):
        near_end = min(start - x0, x1 - (start + PACKET))
        if near_end < 0:
            continue
        color = 8 if near_end < SPACING // 2 else 7
        canvas.rect(start, TRACK_Y - PACKET // 2, start + PACKET, TRACK_Y + PACKET // 2, color)


def draw_frame(upload, frame):
    canvas = Canvas()
    globe_x = WIDTH - 8 - GLOBE_RADIUS if upload else 8 + GLOBE_RADIUS
    document_x = 8 if upload else WIDTH - 8 - 30
    draw_globe(canvas, globe_x, TRACK_Y, GLOBE_RADIUS)
    draw_document(canvas, document_x, TRACK_Y - 20)
    left = (8 + 30 if upload else 8 + 2 * GLOBE_RADIUS) + 10
    right = (WIDTH - 8 - 2 * GLOBE_RADIUS if upload else WIDTH - 8 - 30) - 10
    draw_track(canvas, left, right, frame)
    return canvas.pixels


# ---------------------------------------------------------------- GIF


def lzw_encode(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bit_buffer, bit_count = bytearray(), 0, 0
    code_size, next_code = min_code_size + 1, end + 1
    table = {(i,): i for i in range(clear)}

    def emit(code):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += code_size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    emit(clear)
    word = ()
    for index in indices:
        longer = word + (index,)
        if longer in table:
            word = longer
            continue
        emit(table[word])
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            code_size, next_code = min_code_size + 1, end + 1
        word = (index,)
    emit(table[word])
    # The decoder adds an entry for the last code too, which may widen the end code.
    if next_code + 1 > (1 << code_size) and code_size < 12:
        code_size += 1
    emit(end)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def lzw_decode(data, min_code_size, count):
    """The reader's side, to check every frame before it is written."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    position, bit_buffer, bit_count = 0, 0, 0
    code_size, table, previous, out = min_code_size + 1, None, None, []
    while True:
        while bit_count < code_size:
            bit_buffer |= data[position] << bit_count
            position += 1
            bit_count += 8
        code = bit_buffer & ((1 << code_size) - 1)
        bit_buffer >>= code_size
        bit_count -= code_size
        if code == clear:
            table = [(i,) for i in range(clear)] + [None, None]
            code_size, previous = min_code_size + 1, None
            continue
        if code == end:
            break
        if previous is None:
            entry = table[code]
        else:
            entry = table[code] if code < len(table) else previous + previous[:1]
            if len(table) < 4096:
                table.append(previous + entry[:1])
                if len(table) == (1 << code_size) and code_size < 12:
                    code_size += 1
        out.extend(entry)
        previous = entry
    assert len(out) == count, (len(out), count)
    return out


def sub_blocks(data):
    blocks = bytearray()
    for k in range(0, len(data), 255):
        chunk = data[k:k + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b'\0')


def gif(frames):
    data = bytearray(b'GIF89a')
    data += struct.pack('<HHBBB', WIDTH, HEIGHT, 0x80 | 0x70 | (COLOR_BITS - 1), TRANSPARENT, 0)
    for color in PALETTE:
        data += bytes(color)
    data += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01' + struct.pack('<H', 0) + b'\0'  # loop without end
    for pixels in frames:
        indices = [index for row in pixels for index in row]
        # disposal 2 (back to the transparent background) and a transparent index
        data += b'\x21\xF9\x04' + struct.pack('<BHB', (2 << 2) | 1, DELAY, TRANSPARENT) + b'\0'
        data += b'\x2C' + struct.pack('<HHHHB', 0, 0, WIDTH, HEIGHT, 0)
        code_size = max(2, COLOR_BITS)
        encoded = lzw_encode(indices, code_size)
        assert lzw_decode(encoded, code_size, len(indices)) == indices
        data += bytes([code_size]) + sub_blocks(encoded)
    data += b'\x3B'
    return bytes(data)


def png(rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    raw = b''.join(b'\0' + bytes(c for index in row for c in PALETTE[index]) for row in rows)
    header = struct.pack('>IIBBBBB', len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--out', default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument('--preview')
    args = parser.parse_args()
    clips = {name: [draw_frame(name == 'upload', f) for f in range(FRAMES)] for name in ('download', 'upload')}
    for name, frames in clips.items():
        with open(os.path.join(args.out, name + '.gif'), 'wb') as f:
            f.write(gif(frames))
    if args.preview:
        rows = [row for frames in clips.values() for pixels in frames for row in pixels]
        with open(args.preview, 'wb') as f:
            f.write(png(rows))


if __name__ == '__main__':
    main()
