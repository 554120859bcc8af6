#!/usr/bin/env python3
"""Prints the pieces (rectangles in picture points, origin top-left) that hold every visible
pixel of a built picture, for pictures that are mostly transparent inside their box (outlines,
rings, sheets with a hole): a level draws only these parts.

  tools/picture_pieces.py BUILD/assets NAME.png [CELL]

Both picture sets are read (images-1x at 1 pixel a point, images at 2); a cell of CELL points
(default 12) is kept when a pixel that is not fully transparent lies within 2 points of it.
Kept cells are merged into runs along each row and runs of the same span down the rows. The
output is the picture's table as levels/picture_pieces.cpp holds it (clang-format lays it out)."""
import struct
import sys
import zlib
from pathlib import Path


def read_png(path):
    data = path.read_bytes()
    pos, chunks = 8, []
    width = height = 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, path
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(chunks))
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line[3::4]))
        prev = line
    return width, height, rows


def visible_points(assets, name):
    """Points (x, y) of the whole picture, origin top-left, where some pixel shows."""
    points, size = set(), None
    for folder, scale in (("images-1x", 1), ("images", 2)):
        trim = {}
        for line in (assets / folder / "trim.txt").read_text().splitlines():
            parts = line.split()
            if len(parts) == 7:
                trim[parts[0]] = [int(v) for v in parts[1:]]
        whole_w, whole_h, x0, y0, _, _ = trim[name]
        size = (whole_w / scale, whole_h / scale)
        w, h, rows = read_png(assets / folder / name)
        for y in range(h):
            row = rows[y]
            for x in range(w):
                if row[x]:
                    points.add(((x0 + x) // scale, (y0 + y) // scale))
    return size, points


def pieces(size, points, cell, margin=2):
    cols, lines = int(-(-size[0] // cell)), int(-(-size[1] // cell))
    kept = set()
    for x, y in points:
        for cx in range(max(0, (x - margin) // cell), min(cols - 1, (x + margin) // cell) + 1):
            for cy in range(max(0, (y - margin) // cell), min(lines - 1, (y + margin) // cell) + 1):
                kept.add((cx, cy))
    runs = []  # [x0, x1, y0, y1] in cells
    open_runs = {}
    for cy in range(lines):
        row, cx = [], 0
        while cx < cols:
            if (cx, cy) in kept:
                start = cx
                while cx < cols and (cx, cy) in kept:
                    cx += 1
                row.append((start, cx))
            cx += 1
        next_open = {}
        for span in row:
            if span in open_runs:
                open_runs[span][3] = cy + 1
                next_open[span] = open_runs.pop(span)
            else:
                run = [span[0], span[1], cy, cy + 1]
                runs.append(run)
                next_open[span] = run
        open_runs = next_open
    out = []
    for x0, x1, y0, y1 in runs:
        out.append((x0 * cell, y0 * cell, min(size[0], x1 * cell) - x0 * cell, min(size[1], y1 * cell) - y0 * cell))
    return out


def table(name, rects, size, cell):
    """The pieces as the C++ table levels/picture_pieces.cpp holds."""
    area = sum(r[2] * r[3] for r in rects)
    ident = "k" + name.replace(".png", "").replace("_", "")
    lines = [f"// {name}: {len(rects)} pieces, {area / (size[0] * size[1]):.0%} of its {size[0]:g} x {size[1]:g} box.",
             f"constexpr engine::Rect {ident}[] = {{"]
    line = "   "
    for r in rects:
        item = "{%g, %g, %g, %g}" % r
        if len(line) + len(item) + 2 > 110:
            lines.append(line.rstrip())
            line = "   "
        line += " " + item + ","
    lines.append(line.rstrip())
    lines.append("};")
    return "\n".join(lines)


def main():
    assets, name = Path(sys.argv[1]), sys.argv[2]
    cell = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    size, points = visible_points(assets, name)
    print(table(name, pieces(size, points, cell), size, cell))


if __name__ == "__main__":
    main()
