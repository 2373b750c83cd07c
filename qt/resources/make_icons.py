#!/usr/bin/env python3
"""Draws the program icon: two match balls, red against blue, on a baize tile.

Writes vormaline.ico (32 x 32 and 16 x 16 at 16 colours, then the same at 256
colours) and the PNG icons for Linux desktops. Standard library only; run it
from any directory, the files land beside this script. The output is
deterministic, so the committed files can be checked by running it again.
"""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
PNG_SIZES = (16, 32, 48, 64, 128, 256)
SUPERSAMPLE = 8

FELT = (18, 122, 64)
RIM = (8, 72, 36)
RED = (214, 32, 32)
BLUE = (34, 64, 214)
RED_SHADE = (140, 16, 16)
BLUE_SHADE = (20, 36, 140)
SHINE = (255, 255, 255)

# The 16-colour images are drawn without anti-aliasing, each colour of the
# design taken to its counterpart among the sixteen every 4-bit display has.
SIXTEEN = {FELT: (0, 128, 0), RIM: (0, 0, 0), RED: (255, 0, 0), BLUE: (0, 0, 255),
           RED_SHADE: (128, 0, 0), BLUE_SHADE: (0, 0, 128), SHINE: (255, 255, 255)}

VGA16 = [  # palette order of the classic 16-colour displays
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def inside_tile(x, y):
    """Rounded square covering most of the unit square."""
    inset, radius = 0.03, 0.2
    lo, hi = inset + radius, 1 - inset - radius
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and inset <= x <= 1 - inset \
        and inset <= y <= 1 - inset


def on_rim(x, y):
    width = 0.08
    return not inside_tile((x - 0.5) / (1 - 2 * width) + 0.5, (y - 0.5) / (1 - 2 * width) + 0.5)


def ball(x, y, cx, cy, colour, shade):
    r = 0.21
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    if d2 > r * r:
        return None
    if (x - (cx - 0.07)) ** 2 + (y - (cy - 0.07)) ** 2 <= 0.055 ** 2:
        return SHINE
    # The lower right edge in shadow gives the ball its roundness.
    if (x - (cx - 0.05)) ** 2 + (y - (cy - 0.05)) ** 2 > (r * 0.95) ** 2:
        return shade
    return colour


def sample(x, y):
    """Colour at a point of the unit square, or None where the icon is clear."""
    if not inside_tile(x, y):
        return None
    for cx, cy, colour, shade in ((0.34, 0.58, RED, RED_SHADE), (0.66, 0.42, BLUE, BLUE_SHADE)):
        hit = ball(x, y, cx, cy, colour, shade)
        if hit:
            return hit
    return RIM if on_rim(x, y) else FELT


def render(size):
    """Rows of (r, g, b, a) pixels, anti-aliased by supersampling."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            hits = 0
            for sy in range(n):
                for sx in range(n):
                    c = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    if c:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits:
                row.append(tuple(round(v / hits) for v in acc) + (round(255 * hits / (n * n)),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def render_sixteen(size):
    """Rows of pixels sampled once at their centres, in the sixteen colours."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            c = sample((px + 0.5) / size, (py + 0.5) / size)
            row.append(SIXTEEN[c] + (255,) if c else (0, 0, 0, 0))
        rows.append(row)
    return rows


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def palette_256(images):
    """The most used colours (channels rounded to 16 levels), up to 256."""
    counts = {}
    for rows in images:
        for row in rows:
            for r, g, b, a in row:
                if a >= 128:
                    key = tuple(min(255, (v + 8) // 16 * 16) for v in (r, g, b))
                    counts[key] = counts.get(key, 0) + 1
    palette = [c for c, _ in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0]))][:256]
    return palette + [(0, 0, 0)] * (256 - len(palette))


def ico_image(rows, bpp, palette):
    size = len(rows)
    xor_stride = (size * bpp + 31) // 32 * 4
    and_stride = (size + 31) // 32 * 4
    xor_data = bytearray()
    and_data = bytearray()
    cache = {}
    for row in reversed(rows):  # bottom-up
        indices = []
        mask = []
        for r, g, b, a in row:
            if a < 128:
                indices.append(0)
                mask.append(1)
            else:
                key = (r, g, b)
                if key not in cache:
                    cache[key] = nearest(key, palette)
                indices.append(cache[key])
                mask.append(0)
        line = bytearray()
        if bpp == 4:
            for i in range(0, size, 2):
                line.append(indices[i] << 4 | indices[i + 1])
        else:
            line.extend(indices)
        xor_data += line + bytes(xor_stride - len(line))
        bits = bytearray()
        for i in range(0, size, 8):
            byte = 0
            for j in range(8):
                byte = byte << 1 | mask[i + j]
            bits.append(byte)
        and_data += bits + bytes(and_stride - len(bits))
    colours = 1 << bpp
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0,
                         len(xor_data) + len(and_data), 0, 0, colours, 0)
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette[:colours])
    return header + table + bytes(xor_data) + bytes(and_data)


def write_ico(path, renders):
    # 16-colour images first: the window takes its icons from the first two.
    entries = []
    for size in (32, 16):
        entries.append((size, 4, ico_image(render_sixteen(size), 4, VGA16)))
    palette = palette_256([renders[32], renders[16]])
    for size in (32, 16):
        entries.append((size, 8, ico_image(renders[size], 8, palette)))
    offset = 6 + 16 * len(entries)
    out = bytearray(struct.pack('<HHH', 0, 1, len(entries)))
    blobs = bytearray()
    for size, bpp, blob in entries:
        out += struct.pack('<BBBBHHII', size, size, 16 if bpp == 4 else 0, 0, 1, bpp, len(blob),
                           offset + len(blobs))
        blobs += blob
    path.write_bytes(bytes(out + blobs))


def write_png(path, rows):
    size = len(rows)
    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + \
            struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    path.write_bytes(png)


def main():
    renders = {size: render(size) for size in sorted(set(PNG_SIZES) | {16, 32})}
    write_ico(HERE / 'vormaline.ico', renders)
    for size in PNG_SIZES:
        write_png(HERE / f'vormaline-{size}.png', renders[size])


if __name__ == '__main__':
    main()
