#!/usr/bin/env python3
"""--print --format=svg as librsvg draws it: each code's colour in its cells,
the same bytes for the same level, a busy level still small.
Usage: svg_picture_test.py QUORVELLA_EDIT"""
import random
import struct
import subprocess
import sys
import zlib

CELL = 20  # pixels a cell, so that every glyph covers its cell's middle


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def pixels(png):
    """The rows of an 8-bit RGB or RGBA PNG, as rsvg-convert writes them, and
    the bytes a pixel."""
    at, chunks, header = 8, b"", None
    while at < len(png):
        size, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks += body
        at += 12 + size
    width, height, depth, colour_type = header[:4]
    assert depth == 8 and colour_type in (2, 6), header
    size = 4 if colour_type == 6 else 3
    raw, stride, rows, prior = zlib.decompress(chunks), width * size, [], bytearray(width * size)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - size] if x >= size else 0
            up, corner = prior[x], prior[x - size] if x >= size else 0
            line[x] = (line[x] + [0, left, up, (left + up) // 2, paeth(left, up, corner)][kind]) & 0xFF
        rows.append(line)
        prior = line
    return rows, size


def colour_at(rows, size, row, col):
    x, y = col * CELL + CELL // 2, row * CELL + CELL // 2
    return tuple(rows[y][x * size:x * size + 3])


def svg_of(edit, level):
    done = subprocess.run([edit, "--print", "--format=svg", "-"], input=level.encode(), capture_output=True)
    assert done.returncode == 0, done.stderr
    return done.stdout


def level_text(codes):
    return "".join("".join(f"{code} " for code in row) + "\n" for row in codes) + "1"


def main():
    edit = sys.argv[1]
    codes = [[1] * 28 for _ in range(29)]
    # The codes in a row; 12 after a star looks like the star, and 12 in
    # the very first cell like an empty one, as --print draws them.
    codes[3][1:13] = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 12]
    codes[0][0] = 12
    rgb = lambda text: tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))
    black, white, blue, cyan = rgb("#000000"), rgb("#e5e5e5"), rgb("#0000ee"), rgb("#00cdcd")
    red, magenta, yellow = rgb("#cd0000"), rgb("#cd00cd"), rgb("#cdcd00")
    wanted = {(0, 0): black, (0, 1): white, (3, 1): black, (3, 2): white, (3, 3): white, (3, 4): blue,
              (3, 5): cyan, (3, 6): red, (3, 7): cyan, (3, 8): magenta, (3, 9): yellow, (3, 10): yellow,
              (3, 11): blue, (3, 12): blue}
    svg = svg_of(edit, level_text(codes))
    png = subprocess.run(["rsvg-convert", "--width", str(28 * CELL)], input=svg, capture_output=True, check=True)
    rows, size = pixels(png.stdout)
    assert len(rows) == 29 * CELL, len(rows)
    failures = []
    for (row, col), colour in wanted.items():
        found = colour_at(rows, size, row, col)
        if any(abs(a - b) > 24 for a, b in zip(found, colour)):
            failures.append(f"row {row + 1}, column {col + 1}: {found}, not {colour}")
    assert svg_of(edit, level_text(codes)) == svg, "another run, other bytes"
    generator = random.Random(7)
    busy = svg_of(edit, level_text([[generator.randrange(10) for _ in range(28)] for _ in range(29)]))
    if len(busy) > 48 * 1024:
        failures.append(f"a level of random codes takes {len(busy)} bytes")
    for failure in failures:
        print("svg picture:", failure)
    print(f"{len(wanted) + 2 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
