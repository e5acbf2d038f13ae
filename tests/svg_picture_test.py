#!/usr/bin/env python3
"""--print --format=svg as librsvg draws it: each code's colour in its cells,
the same bytes for the same level, a busy level still small.
Usage: svg_picture_test.py QUORVELLA_EDIT"""
import io
import random
import subprocess
import sys

from PIL import Image

CELL = 20  # pixels a cell, so that every glyph covers its cell's middle


def colour_at(picture, row, col):
    """The middle of a cell; the grid stands in a frame half a cell wide."""
    return picture.getpixel((int(col * CELL + CELL), int(row * CELL + CELL)))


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
    grey = rgb("#808080")
    wanted = {(-0.75, -0.75): grey, (28.75, 27.75): grey, (0, 0): black, (0, 1): white, (3, 1): black, (3, 2): white, (3, 3): white, (3, 4): blue,
              (3, 5): cyan, (3, 6): red, (3, 7): cyan, (3, 8): magenta, (3, 9): yellow, (3, 10): yellow,
              (3, 11): blue, (3, 12): blue}
    svg = svg_of(edit, level_text(codes))
    png = subprocess.run(["rsvg-convert", "--width", str(29 * CELL)], input=svg, capture_output=True, check=True)
    picture = Image.open(io.BytesIO(png.stdout)).convert("RGB")
    assert picture.height == 30 * CELL, picture.height
    failures = []
    for (row, col), colour in wanted.items():
        found = colour_at(picture, row, col)
        if any(abs(a - b) > 24 for a, b in zip(found, colour)):
            failures.append(f"row {row + 1}, column {col + 1}: {found}, not {colour}")
    if b"<title>-</title>" not in svg:
        failures.append("no title naming the level file")
    assert svg_of(edit, level_text(codes)) == svg, "another run, other bytes"
    generator = random.Random(7)
    busy = svg_of(edit, level_text([[generator.randrange(10) for _ in range(28)] for _ in range(29)]))
    if len(busy) > 48 * 1024:
        failures.append(f"a level of random codes takes {len(busy)} bytes")
    for failure in failures:
        print("svg picture:", failure)
    print(f"{len(wanted) + 3 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
