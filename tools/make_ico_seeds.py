#!/usr/bin/env python3
"""Writes small icon and cursor files (bitmap entries of each depth, PNG entries) as fuzz seeds."""
import os
import struct
import sys
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, color_type, depth, rows, plte=b"", trns=b""):
    raw = b"".join(b"\0" + r for r in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 0))
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def dib(width, height, bits, colors_used=0):
    table = 4 * (1 << bits) if bits <= 8 else 0
    if colors_used:
        table = 4 * colors_used
    row = ((width * bits + 31) >> 5) * 4
    mask_row = ((width + 31) >> 5) * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, bits, 0, 0, 0, 0, colors_used, 0)
    pal = bytes((i * 37 + j * 11) & 0xFF if j < 3 else 0 for i in range(table // 4) for j in range(4))
    colour = bytes((y * 13 + x * 7) & 0xFF for y in range(height) for x in range(row))
    mask = bytes(0xA5 if (x + y) % 2 else 0x0F for y in range(height) for x in range(mask_row))
    return header + pal + colour + mask


def icon(kind, entries):
    """entries: (width byte, height byte, bit count, data)."""
    out = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for w, h, bits, data in entries:
        out += struct.pack("<BBBBHHII", w, h, 0, 0, 1, bits, len(data), offset + len(body))
        body += data
    return out + body


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "fuzz", "seeds", "ico")
    os.makedirs(folder, exist_ok=True)
    rgba = [bytes(v for x in range(5) for v in (x * 40, y * 60, 200, 255 - x * 30)) for y in range(3)]
    seeds = {
        "bits1.ico": icon(1, [(16, 16, 1, dib(16, 16, 1))]),
        "bits4.ico": icon(1, [(5, 3, 4, dib(5, 3, 4))]),
        "bits8.ico": icon(1, [(7, 4, 8, dib(7, 4, 8, colors_used=16))]),
        "bits24.ico": icon(1, [(3, 5, 24, dib(3, 5, 24))]),
        "bits32.ico": icon(1, [(4, 4, 32, dib(4, 4, 32))]),
        "several.ico": icon(1, [(4, 4, 4, dib(4, 4, 4)), (6, 6, 32, dib(6, 6, 32)), (8, 8, 32, dib(8, 8, 32))]),
        "cursor.cur": icon(2, [(4, 4, 1, dib(4, 4, 1)), (8, 8, 32, dib(8, 8, 32))]),
        "png_rgba.ico": icon(1, [(0, 0, 32, png(5, 3, 6, 8, rgba))]),
        "png_palette.ico": icon(1, [(0, 0, 32, png(4, 2, 3, 2, [b"\x1b", b"\xe4"], plte=bytes(range(12)), trns=b"\x00\x80"))]),
        "png_grey16.ico": icon(1, [(0, 0, 32, png(2, 2, 0, 16, [b"\x12\x34\xab\xcd", b"\xff\x00\x00\xff"]))]),
        "png_grey_alpha.ico": icon(1, [(0, 0, 32, png(3, 1, 4, 8, [b"\x10\x20\x30\x40\x50\x60"])), (4, 4, 8, dib(4, 4, 8))]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
