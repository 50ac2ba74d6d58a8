#!/usr/bin/env python3
"""Writes the toolbar's button bitmaps and the program icon from the
pictures drawn below as character grids.

Run it from anywhere; it rewrites the .bmp and .ico files beside it. The
generated files are committed, so building needs no Python.

Every picture is 16 x 16. '.' is the transparent colour magenta (#FF00FF),
which the buttons leave showing their face. Bitmaps are 4-bit with the
16-colour system palette, except the eraser, which uses shades outside that
palette and is 24-bit.
"""
import os
import struct

COLOURS = {  # character -> (red, green, blue)
    '.': (0xFF, 0x00, 0xFF),
    'k': (0x00, 0x00, 0x00), 'm': (0x80, 0x00, 0x00), 'G': (0x00, 0x80, 0x00),
    'o': (0x80, 0x80, 0x00), 'n': (0x00, 0x00, 0x80), 'p': (0x80, 0x00, 0x80),
    't': (0x00, 0x80, 0x80), 's': (0xC0, 0xC0, 0xC0), 'g': (0x80, 0x80, 0x80),
    'r': (0xFF, 0x00, 0x00), 'l': (0x00, 0xFF, 0x00), 'y': (0xFF, 0xFF, 0x00),
    'b': (0x00, 0x00, 0xFF), 'a': (0x00, 0xFF, 0xFF), 'w': (0xFF, 0xFF, 0xFF),
    # eraser shades (24-bit only)
    'P': (0xF4, 0x9A, 0xB0), 'Q': (0xC8, 0x6A, 0x84), 'B': (0x5A, 0x8C, 0xD8),
    'C': (0x3A, 0x5E, 0xA0), 'W': (0xF0, 0xF0, 0xF0),
}

# The 16-colour system palette, in its usual order.
SYSTEM_PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

PICTURES = {
    'scissors.bmp': [  # Clear
        '................',
        '...k.......k....',
        '...kk.....kk....',
        '....kk...kk.....',
        '.....kk.kk......',
        '......kkk.......',
        '.......k........',
        '......kkk.......',
        '.....rr.rr......',
        '....rr...rr.....',
        '..rrrr...rrrr...',
        '.rr..rr.rr..rr..',
        '.r....r.r....r..',
        '.rr..rr.rr..rr..',
        '..rrrr...rrrr...',
        '................',
    ],
    'move.bmp': [  # four-way arrow
        '.......k........',
        '......kkk.......',
        '.....kkkkk......',
        '.......k........',
        '.......k........',
        '..k....k....k...',
        '.kk....k....kk..',
        'kkkkkkkkkkkkkkk.',
        '.kk....k....kk..',
        '..k....k....k...',
        '.......k........',
        '.......k........',
        '.....kkkkk......',
        '......kkk.......',
        '.......k........',
        '................',
    ],
    'arrow.bmp': [  # Release: the ordinary mouse pointer
        '................',
        '...k............',
        '...kk...........',
        '...kwk..........',
        '...kwwk.........',
        '...kwwwk........',
        '...kwwwwk.......',
        '...kwwwwwk......',
        '...kwwwwwwk.....',
        '...kwwwwwkkk....',
        '...kwwkwwk......',
        '...kwk.kwwk.....',
        '...kk..kwwk.....',
        '...k....kwwk....',
        '.........kk.....',
        '................',
    ],
    'highlighter.bmp': [  # marker pen with a yellow chisel tip
        '................',
        '...........kkk..',
        '..........kgggk.',
        '.........kgsgk..',
        '........kgsgk...',
        '.......kgsgk....',
        '......kgsgk.....',
        '.....kgsgk......',
        '....kkgsgk......',
        '...kyykgk.......',
        '...kyyyk........',
        '..kyyyk.........',
        '..kyyk..........',
        '.kkkk...........',
        'yyyyyyy.........',
        'yyyyyyy.........',
    ],
    'eraser.bmp': [  # eraser block, pink top and blue sleeve
        '................',
        '................',
        '.........kkkkkk.',
        '........kPPPPkk.',
        '.......kPPPPkQk.',
        '......kPPPPkQQk.',
        '.....kBBBBkQQk..',
        '....kBBBBkCCk...',
        '...kBBBBkCCk....',
        '..kWWWWkCCk.....',
        '.kWWWWkQQk......',
        '.kWWWWkQk.......',
        '.kWWWWkk........',
        '.kkkkkk.........',
        '................',
        '................',
    ],
    'filledrectangle.bmp': [
        '................',
        '................',
        '................',
        '.kkkkkkkkkkkkkk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kkkkkkkkkkkkkk.',
        '................',
        '................',
        '................',
    ],
    'rectangle.bmp': [
        '................',
        '................',
        '................',
        '.kkkkkkkkkkkkkk.',
        '.kkkkkkkkkkkkkk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kkkkkkkkkkkkkk.',
        '.kkkkkkkkkkkkkk.',
        '................',
        '................',
        '................',
    ],
    'ellipse.bmp': [
        '................',
        '................',
        '................',
        '.....kkkkkk.....',
        '...kkkkkkkkkk...',
        '..kkk......kkk..',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '.kk..........kk.',
        '..kkk......kkk..',
        '...kkkkkkkkkk...',
        '.....kkkkkk.....',
        '................',
        '................',
        '................',
    ],
    'filledellipse.bmp': [
        '................',
        '................',
        '................',
        '.....kkkkkk.....',
        '...kkbbbbbbkk...',
        '..kbbbbbbbbbbk..',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '.kbbbbbbbbbbbbk.',
        '..kbbbbbbbbbbk..',
        '...kkbbbbbbkk...',
        '.....kkkkkk.....',
        '................',
        '................',
        '................',
    ],
    'line.bmp': [  # rising diagonal line
        '................',
        '..............kk',
        '.............kkk',
        '............kkk.',
        '...........kkk..',
        '..........kkk...',
        '.........kkk....',
        '........kkk.....',
        '.......kkk......',
        '......kkk.......',
        '.....kkk........',
        '....kkk.........',
        '...kkk..........',
        '..kkk...........',
        '.kkk............',
        '.kk.............',
    ],
    'close.bmp': [  # cross
        '................',
        '................',
        '................',
        '................',
        '....kk....kk....',
        '.....kk..kk.....',
        '......kkkk......',
        '.......kk.......',
        '......kkkk......',
        '.....kk..kk.....',
        '....kk....kk....',
        '................',
        '................',
        '................',
        '................',
        '................',
    ],
    'minimize.bmp': [  # bar at the bottom
        '................',
        '................',
        '................',
        '................',
        '................',
        '................',
        '................',
        '................',
        '................',
        '................',
        '....kkkkkkkk....',
        '....kkkkkkkk....',
        '................',
        '................',
        '................',
        '................',
    ],
    'arrowtool.bmp': [  # Arrow: a red arrow pointing up and right
        '................',
        '.........rrrrrr.',
        '..........rrrrr.',
        '...........rrrr.',
        '..........rrrrr.',
        '.........rrr.rr.',
        '........rrr...r.',
        '.......rrr......',
        '......rrr.......',
        '.....rrr........',
        '....rrr.........',
        '...rrr..........',
        '..rrr...........',
        '.rrr............',
        '.rr.............',
        '................',
    ],
    'text.bmp': [  # Text: a capital A
        '................',
        '.......kk.......',
        '.......kk.......',
        '......kkkk......',
        '......k..k......',
        '.....kk..kk.....',
        '.....k....k.....',
        '....kk....kk....',
        '....kkkkkkkk....',
        '...kk......kk...',
        '...k........k...',
        '..kk........kk..',
        '.kkkk......kkkk.',
        '................',
        '................',
        '................',
    ],
    'vanishing.bmp': [  # Vanishing ink: a stroke that breaks up at its end
        '................',
        '................',
        '................',
        '................',
        '.rr.............',
        'rrrr............',
        'rr.rr.......r...',
        '....rr....r.....',
        '.....rr..r....r.',
        '......rrr.......',
        '.......r....r...',
        '................',
        '..........r.....',
        '................',
        '................',
        '................',
    ],
}

TWENTY_FOUR_BIT = {'eraser.bmp'}

# Program icon: a highlighter drawing a yellow stroke across a screen.
ICON = [
    '................',
    '.nnnnnnnnnnnnnn.',
    '.nwwwwwwwwwwkkn.',
    '.nwwwwwwwwwkggk.',
    '.nwwwwwwwwkgsgk.',
    '.nwwwwwwwkgsgkn.',
    '.nwwwwwwkgsgkwn.',
    '.nwwwwwkkgsgkwn.',
    '.nwwwwkyykgkwwn.',
    '.nwwwkyyykkwwwn.',
    '.nyyyyyykwwwwwn.',
    '.nyyyyykwwwwwwn.',
    '.nnnnnnnnnnnnnn.',
    '......nnnn......',
    '....nnnnnnnn....',
    '................',
]


def rows_of(picture):
    assert len(picture) == 16 and all(len(row) == 16 for row in picture), picture
    return [[COLOURS[c] for c in row] for row in picture]


def bitmap_info_header(width, height, bits, colours_used):
    return struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, 0,
                       2835, 2835, colours_used, 0)


def padded(row_bytes):
    return row_bytes + b'\0' * (-len(row_bytes) % 4)


def bmp_bytes(pixels, bits):
    height, width = len(pixels), len(pixels[0])
    body = b''
    for row in reversed(pixels):  # bottom-up
        if bits == 24:
            body += padded(b''.join(bytes((b, g, r)) for r, g, b in row))
        else:
            indexes = [SYSTEM_PALETTE.index(p) for p in row]
            body += padded(bytes((indexes[i] << 4) | indexes[i + 1]
                                 for i in range(0, width, 2)))
    palette = b'' if bits == 24 else b''.join(
        bytes((b, g, r, 0)) for r, g, b in SYSTEM_PALETTE)
    header = bitmap_info_header(width, height, bits, 0 if bits == 24 else 16)
    offset = 14 + len(header) + len(palette)
    return (struct.pack('<2sIHHI', b'BM', offset + len(body), 0, 0, offset)
            + header + palette + body)


def icon_image(pixels):
    """32-bit icon image: BGRA colour rows plus the 1-bit AND mask."""
    size = len(pixels)
    transparent = COLOURS['.']
    colour = b''.join(
        b''.join(bytes((b, g, r, 0 if (r, g, b) == transparent else 255))
                 for r, g, b in row)
        for row in reversed(pixels))
    mask = b''
    for row in reversed(pixels):
        bits = ''.join('1' if p == transparent else '0' for p in row)
        mask += padded(int(bits, 2).to_bytes(size // 8, 'big'))
    return bitmap_info_header(size, size * 2, 32, 0) + colour + mask


def doubled(pixels):
    return [[p for p in row for _ in (0, 1)] for row in pixels for _ in (0, 1)]


def ico_bytes(images):
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b'', b''
    for pixels in images:
        image = icon_image(pixels)
        size = len(pixels)
        entries += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32,
                               len(image), offset + len(data))
        data += image
    return header + entries + data


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for name, picture in PICTURES.items():
        bits = 24 if name in TWENTY_FOUR_BIT else 4
        with open(os.path.join(folder, name), 'wb') as out:
            out.write(bmp_bytes(rows_of(picture), bits))
    small = rows_of(ICON)
    with open(os.path.join(folder, 'lumbra.ico'), 'wb') as out:
        out.write(ico_bytes([small, doubled(small)]))


if __name__ == '__main__':
    main()
