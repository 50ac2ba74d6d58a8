#!/usr/bin/env python3
"""Draws the ten tool cursors: 32 x 32, 8 bits per pixel, .cur files.

Each cursor is a small black-and-white picture of its tool; the hotspot is
the pixel that marks the pointer position. Run from this folder.
"""
import struct

SIZE = 32
# Palette indices.
CLEAR, BLACK, WHITE, YELLOW, PINK, BLUE = range(6)
PALETTE = [(0, 0, 0), (0, 0, 0), (255, 255, 255), (0, 230, 255), (200, 160, 255), (220, 80, 0)]


class Picture:
    def __init__(self):
        self.pixels = [[CLEAR] * SIZE for _ in range(SIZE)]

    def set(self, x, y, colour):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.pixels[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        for y in range(top, bottom):
            for x in range(left, right):
                self.set(x, y, colour)

    def frame(self, left, top, right, bottom, colour):
        for x in range(left, right):
            self.set(x, top, colour)
            self.set(x, bottom - 1, colour)
        for y in range(top, bottom):
            self.set(left, y, colour)
            self.set(right - 1, y, colour)

    def ellipse(self, left, top, right, bottom, colour, filled):
        cx, cy = (left + right - 1) / 2, (top + bottom - 1) / 2
        rx, ry = (right - left) / 2, (bottom - top) / 2
        for y in range(top, bottom):
            for x in range(left, right):
                d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
                if d <= 1 and (filled or d >= 0.6):
                    self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            self.set(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), colour)

    def corner_arrow(self):
        """A small black-edged white arrow whose tip is the top-left pixel."""
        for y in range(9):
            for x in range(y + 1):
                edge = x == 0 or x == y or y == 8
                self.set(x, y, BLACK if edge else WHITE)


def cursor_file(picture, hotspot):
    width = height = SIZE
    xor = b"".join(bytes(row) for row in reversed(picture.pixels))
    mask_rows = []
    for row in reversed(picture.pixels):
        bits = 0
        for x, colour in enumerate(row):
            if colour == CLEAR:  # screen shows through
                bits |= 1 << (31 - x)
        mask_rows.append(struct.pack(">I", bits))
    mask = b"".join(mask_rows)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    palette += b"\0" * (256 * 4 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 8, 0, len(xor) + len(mask),
                         0, 0, 256, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def highlighter():
    p = Picture()
    for i in range(20):  # a slanted marker pen, its tip at the bottom-left corner
        p.line(2 + i, 29 - i, 8 + i, 29 - i, YELLOW)
    p.line(0, 31, 2, 29, BLACK)
    p.line(2, 29, 21, 10, BLACK)
    p.line(8, 29, 27, 10, BLACK)
    p.line(21, 10, 27, 10, BLACK)
    return p, (0, 31)


def eraser():
    p = Picture()
    p.rect(3, 16, 20, 29, PINK)
    p.frame(3, 16, 20, 29, BLACK)
    p.rect(9, 20, 26, 26, WHITE)
    p.frame(9, 20, 26, 26, BLACK)
    p.rect(2, 27, 6, 31, BLACK)  # the rubbing corner holds the hotspot
    return p, (3, 28)


def arrow_head(p):
    p.line(12, 29, 29, 12, BLUE)
    for i in range(1, 8):  # the head, filled, its tip at the top-right end
        p.line(29 - i, 12, 29, 12 + i, BLUE)


def letter_t(p):
    p.rect(13, 12, 29, 15, BLUE)
    p.rect(19, 15, 23, 30, BLUE)


def fading_stroke(p):
    """A wavy stroke whose far end breaks up, as the ink goes away."""
    for x in range(12, 31):
        y = 22 + round(4 * ((x - 12) % 8 - 4) / 4) * (1 if (x // 8) % 2 else -1)
        if x < 22 or x % 3 == 0:
            p.rect(x, y, x + 1, y + 2, BLUE)


def tool(draw):
    p = Picture()
    p.corner_arrow()
    draw(p)
    return p, (0, 0)


CURSORS = {
    "highlighter.cur": highlighter,
    "eraser.cur": eraser,
    "line.cur": lambda: tool(lambda p: p.line(12, 28, 29, 11, BLUE)),
    "rectangle.cur": lambda: tool(lambda p: p.frame(12, 14, 30, 28, BLUE)),
    "filledrectangle.cur": lambda: tool(lambda p: p.rect(12, 14, 30, 28, BLUE)),
    "ellipse.cur": lambda: tool(lambda p: p.ellipse(11, 13, 31, 29, BLUE, False)),
    "filledellipse.cur": lambda: tool(lambda p: p.ellipse(11, 13, 31, 29, BLUE, True)),
    "arrow.cur": lambda: tool(arrow_head),
    "text.cur": lambda: tool(letter_t),
    "vanishing.cur": lambda: tool(fading_stroke),
}

if __name__ == "__main__":
    for name, make in CURSORS.items():
        picture, hotspot = make()
        with open(name, "wb") as f:
            f.write(cursor_file(picture, hotspot))
