#!/usr/bin/env python3
"""Renders the application icon from quorsel.svg: the PNG sizes for the desktop and the Windows
icon group (16, 24, 32, 48 pixels at 8 bits per pixel; 16, 24, 32, 48, 256 at 32 bits with
alpha). Needs rsvg-convert (Debian: librsvg2-bin). Run from this folder after changing the SVG;
its outputs are kept in the repository, so a build never runs it."""
import struct
import subprocess
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
SIZES = [16, 24, 32, 48, 256]


def render(size):
    out = HERE / "icons" / f"quorsel-{size}.png"
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), str(HERE / "quorsel.svg"),
                    "-o", str(out)], check=True)
    return out


def read_rgba(path):
    """Decodes an 8-bit RGBA, non-interlaced PNG into rows of (r, g, b, a)."""
    data = path.read_bytes()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour == 6, "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = prev[i], prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return rows


def and_mask(rows):
    size = len(rows)
    stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return mask


def bmp_header(size, bits, colours):
    image = size * (((size * bits + 31) // 32) * 4)
    mask = size * (((size + 31) // 32) * 4)
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image + mask, 0, 0, colours, 0)


def entry_8bit(rows):
    # A 6 x 6 x 6 colour cube; transparent pixels take index 0 and are masked out.
    palette = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    palette += [(0, 0, 0)] * (256 - len(palette))
    size = len(rows)
    stride = ((size + 3) // 4) * 4
    pixels = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            if a >= 128:
                line[x] = round(r / 51) * 36 + round(g / 51) * 6 + round(b / 51)
        pixels += bytes(line)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return bmp_header(size, 8, 256) + colours + pixels + and_mask(rows), 0


def entry_32bit(rows):
    pixels = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(rows) for r, g, b, a in row)
    return bmp_header(len(rows), 32, 0) + pixels + and_mask(rows), 0


def main():
    pngs = {size: render(size) for size in SIZES}
    images = []  # (size, bits, data)
    for size in (16, 24, 32, 48):
        images.append((size, 8, entry_8bit(read_rgba(pngs[size]))[0]))
    for size in (16, 24, 32, 48):
        images.append((size, 32, entry_32bit(read_rgba(pngs[size]))[0]))
    images.append((256, 32, pngs[256].read_bytes()))  # stored as PNG, as Windows expects

    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        # Width and height 0 stand for 256; a colour count of 0 for 256 or more.
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, _, data in images)
    (HERE / "quorsel.ico").write_bytes(out)


if __name__ == "__main__":
    main()
