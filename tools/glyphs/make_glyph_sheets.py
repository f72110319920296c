#!/usr/bin/python3
"""Generates the two glyph sheets of the display emulation.

symbols.bmp  (65 x 128): 5 x 8 cells, 13 columns x 16 rows, for the character displays. Code c sits in
             sheet row c mod 16 and in column 0 for c div 16 = 0, (c div 16) - 1 for 1..7, (c div 16) - 3 for
             8..15; codes 16-31 and 128-159 have no cell of their own.
Sym_zbx4.bmp (96 x 128): 6 x 8 cells, 16 x 16, for the text layer of the graphic display. Code c sits in
             sheet column c mod 16, sheet row c div 16. Codes 16-31 and 128-159 repeat the glyphs of 0-15 and
             96-127, so both displays show every code alike.

Glyphs come from the public-domain misc-fixed 5x8 font of the X.Org distribution (Debian package xfonts-base),
read through pcf2bdf. The 6 x 8 cells hold the same 5 x 8 glyphs, left-aligned. Special symbols 0x01-0x07 are
drawn here. Both sheets are 24-bit BMP: black is a lit dot, white an unlit one.

Character set: 0x20-0x7E ASCII; 0xA0-0xFF code page 1251 (0xC0-0xDF А-Я, 0xE0-0xFF а-я, 0xA8 Ё, 0xB8 ё, 0xB0 °);
0x01 arrow right, 0x02 arrow left, 0x03 arrow up, 0x04 arrow down, 0x05 full block (cursor), 0x06 bell,
0x07 right triangle marker; every other code is blank.

Usage: make_glyph_sheets.py [--font PATH.pcf[.gz]] [--out DIR]
"""

import argparse
import os
import subprocess
import sys
import tempfile

from PIL import Image

DEFAULT_FONT = "/usr/share/fonts/X11/misc/5x8.pcf.gz"

# Character set: code -> Unicode code point. Codes absent here are blank.
CHARSET = {c: c for c in range(0x20, 0x7F)}
CHARSET.update({0xC0 + i: 0x0410 + i for i in range(32)})  # А..Я
CHARSET.update({0xE0 + i: 0x0430 + i for i in range(32)})  # а..я
# 0xA0-0xBF as in code page 1251: Ё at 0xA8, ё at 0xB8, the degree sign at 0xB0, and the other Cyrillic
# letters and signs of that range (0xA0 is the no-break space).
CP1251_A0 = [
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC,
    0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116,
    0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
]
CHARSET.update({0xA0 + i: cp for i, cp in enumerate(CP1251_A0)})

# Special symbols drawn by hand, 8 rows of 5 dots ('#' lit).
SPECIALS = {
    0x01: [".....", "..#..", "...#.", "#####", "...#.", "..#..", ".....", "....."],  # arrow right
    0x02: [".....", "..#..", ".#...", "#####", ".#...", "..#..", ".....", "....."],  # arrow left
    0x03: ["..#..", ".###.", "#.#.#", "..#..", "..#..", "..#..", "..#..", "....."],  # arrow up
    0x04: ["..#..", "..#..", "..#..", "..#..", "#.#.#", ".###.", "..#..", "....."],  # arrow down
    0x05: ["#####"] * 8,  # full block (cursor)
    0x06: ["..#..", ".###.", ".###.", ".###.", "#####", ".....", "..#..", "....."],  # bell (alarm)
    0x07: ["#....", "##...", "###..", "####.", "###..", "##...", "#....", "....."],  # right triangle marker
    # The font's period is a small diamond that reads as a plus sign between digits; a display's period is a
    # square dot on the base line.
    0x2E: [".....", ".....", ".....", ".....", ".....", ".##..", ".##..", "....."],
}

# Ё and Ї of the 5x8 font have no dots (no room above the capital); the Latin Ë and Ï have the same shapes
# with them.
SUBSTITUTE = {0x0401: 0x00CB, 0x0407: 0x00CF}

# Ў of the 5x8 font is a small letter without its breve: drawn as У with a breve in the free top row.
BREVE_ON = {0x040E: 0x0423}


def read_bdf(path):
    """Returns {code point: list of 8 rows, each a list of 5 booleans}."""
    glyphs = {}
    with open(path, encoding="latin-1") as f:
        lines = f.read().splitlines()
    ascent = 7
    for line in lines:
        if line.startswith("FONT_ASCENT"):
            ascent = int(line.split()[1])
    i = 0
    while i < len(lines):
        if lines[i].startswith("STARTCHAR"):
            enc, bbx, rows = None, None, []
            i += 1
            while not lines[i].startswith("BITMAP"):
                parts = lines[i].split()
                if parts[0] == "ENCODING":
                    enc = int(parts[1])
                elif parts[0] == "BBX":
                    bbx = tuple(int(p) for p in parts[1:5])
                i += 1
            i += 1
            while not lines[i].startswith("ENDCHAR"):
                rows.append(int(lines[i], 16))
                i += 1
            w, h, xoff, yoff = bbx
            nbytes = (w + 7) // 8
            cell = [[False] * 5 for _ in range(8)]
            top = ascent - (yoff + h)  # cell row of the bitmap's first row
            for r, bits in enumerate(rows):
                y = top + r
                for x in range(w):
                    if bits & (1 << (8 * nbytes - 1 - x)):
                        cx = xoff + x
                        if 0 <= y < 8 and 0 <= cx < 5:
                            cell[y][cx] = True
            glyphs[enc] = cell
        i += 1
    return glyphs


def glyph_for(code, glyphs):
    """8 x 5 dot pattern of a character code in the display character set."""
    if code in SPECIALS:
        return [[ch == "#" for ch in row] for row in SPECIALS[code]]
    cp = CHARSET.get(code)
    if cp is None:
        return [[False] * 5 for _ in range(8)]
    if cp in BREVE_ON:
        cell = [row[:] for row in glyphs[BREVE_ON[cp]]]
        cell[0] = [False, True, True, False, False]
        return cell
    cp = SUBSTITUTE.get(cp, cp)
    if cp not in glyphs:
        sys.exit(f"font has no glyph for U+{cp:04X} (code 0x{code:02X})")
    return glyphs[cp]


def own_code(code):
    """Codes without a cell of their own on the character sheet show the glyph of this code."""
    if 0x10 <= code <= 0x1F:
        return code - 0x10
    if 0x80 <= code <= 0x9F:
        return code - 0x20
    return code


def paint(img, x0, y0, cell):
    for y in range(8):
        for x in range(5):
            if cell[y][x]:
                img.putpixel((x0 + x, y0 + y), (0, 0, 0))


def char_sheet_column(code):
    h = code // 16
    if h == 0:
        return 0
    return h - 1 if h <= 7 else h - 3


def make_sheets(glyphs):
    sym = Image.new("RGB", (65, 128), (255, 255, 255))
    for code in range(256):
        if own_code(code) != code:
            continue
        paint(sym, 5 * char_sheet_column(code), 8 * (code % 16), glyph_for(code, glyphs))
    zbx = Image.new("RGB", (96, 128), (255, 255, 255))
    for code in range(256):
        paint(zbx, 6 * (code % 16), 8 * (code // 16), glyph_for(own_code(code), glyphs))
    return sym, zbx


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--font", default=DEFAULT_FONT)
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "assets")))
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        bdf = os.path.join(tmp, "font.bdf")
        subprocess.run(["pcf2bdf", "-o", bdf, args.font], check=True)
        glyphs = read_bdf(bdf)
    sym, zbx = make_sheets(glyphs)
    os.makedirs(args.out, exist_ok=True)
    sym.save(os.path.join(args.out, "symbols.bmp"), "BMP")
    zbx.save(os.path.join(args.out, "Sym_zbx4.bmp"), "BMP")
    print(f"wrote symbols.bmp and Sym_zbx4.bmp to {args.out}")


if __name__ == "__main__":
    main()
