#!/usr/bin/env python3
"""Draws the application icon, res/app_icon.ico: one 32x32 image in 256 colours.

A chip seen from above with four legs along its lower edge, two driven High (red) and two Low
(blue), and the pin-one dot. Run it again after changing the picture; the .ico is committed.
"""
import struct
import sys
from pathlib import Path

SIZE = 32
PALETTE = [
    (0, 0, 0),        # 0: transparent (masked)
    (52, 56, 64),     # 1: chip body
    (88, 94, 106),    # 2: body edge
    (214, 48, 40),    # 3: High leg
    (44, 104, 214),   # 4: Low leg
    (236, 236, 236),  # 5: pin-one dot, label
    (168, 172, 180),  # 6: leg root
]


def draw():
    pixels = [[0] * SIZE for _ in range(SIZE)]
    for y in range(5, 23):
        for x in range(4, 28):
            edge = y in (5, 22) or x in (4, 27)
            pixels[y][x] = 2 if edge else 1
    for y in range(8, 11):
        for x in range(7, 10):
            pixels[y][x] = 5
    for y in range(13, 16):        # a bar on the body, like a printed marking
        for x in range(12, 24):
            pixels[y][x] = 2
    for n, colour in enumerate((3, 4, 3, 4)):
        left = 6 + n * 6
        for y in range(23, 30):
            for x in range(left, left + 3):
                pixels[y][x] = 6 if y < 25 else colour
    return pixels


def ico(pixels):
    header = struct.pack("<HHH", 0, 1, 1)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    palette += b"\0" * (4 * (256 - len(PALETTE)))
    rows = [bytes(row) for row in reversed(pixels)]  # bottom-up
    xor = b"".join(rows)
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, value in enumerate(row):
            if value == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 8, 0, len(xor) + len(mask), 0, 0,
                       256, 0)
    image = info + palette + xor + mask
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 8, len(image), 6 + 16)
    return header + entry + image


if __name__ == "__main__":
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("app_icon.ico")
    out.write_bytes(ico(draw()))
