"""Checks a screen dump (X window dump, 24-bit) for a model picture that is not blank.

The picture is the largest area of its dark background colour; inside its bounding box a
shaded molecule shows as hundreds of distinct colours, an empty picture as a handful.
"""
import struct
import sys
from collections import Counter


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = fields[0], fields[3], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    if bits_per_pixel not in (24, 32) or depth < 24:
        sys.exit(f"FAIL: unexpected screen format ({depth} bits deep, {bits_per_pixel} per pixel)")
    start = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line : start + y * bytes_per_line + step * width]
        pixels = [line[x * step : x * step + 3] for x in range(width)]
        if byte_order == 0:  # least significant byte first: blue, green, red
            rows.append([b | g << 8 | r << 16 for b, g, r in pixels])
        else:
            rows.append([r << 16 | g << 8 | b for r, g, b in pixels])
    return width, height, rows


def main():
    width, height, rows = read_xwd(sys.argv[1])
    counts = Counter(p for row in rows for p in row)

    def luminance(rgb):
        return 0.3 * (rgb >> 16) + 0.59 * (rgb >> 8 & 0xFF) + 0.11 * (rgb & 0xFF)

    dark = [c for c, _ in counts.most_common(20) if luminance(c) < 60 and c != 0]
    if not dark:
        sys.exit("FAIL: no picture background on the screen")
    background = dark[0]
    xs = [x for row in rows for x, p in enumerate(row) if p == background]
    ys = [y for y, row in enumerate(rows) for p in row if p == background]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    inside = Counter(p for row in rows[top : bottom + 1] for p in row[left : right + 1])
    print(f"picture {right - left + 1} x {bottom - top + 1} at ({left}, {top}): {len(inside)} colours")
    if right - left < 100 or bottom - top < 100:
        sys.exit("FAIL: the picture is too small")
    if len(inside) < 100:
        sys.exit("FAIL: the picture is blank")


main()
