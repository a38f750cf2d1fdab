#!/usr/bin/env python3
"""Converts an uncompressed true-colour TGA (type 2, 24 or 32 bits, as the client's screenshot command
writes it) into a PNG, with nothing but the standard library.

Usage: tga2png.py IN.tga OUT.png
Each row takes the PNG filter that leaves the smallest sum of absolute differences, as most encoders
choose; the result is written under a temporary name and renamed, so a failure leaves no partial file.
"""
import os
import struct
import sys
import zlib


def read_tga(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 18:
        raise ValueError(f"{path}: shorter than a TGA header")
    id_length, colour_map_type, image_type = data[0], data[1], data[2]
    width, height, bits, descriptor = struct.unpack_from("<HHBB", data, 12)
    if colour_map_type != 0 or image_type != 2 or bits not in (24, 32) or width == 0 or height == 0:
        raise ValueError(f"{path}: not an uncompressed 24- or 32-bit true-colour TGA")
    pixel_bytes = bits // 8
    start = 18 + id_length
    size = width * height * pixel_bytes
    if len(data) < start + size:
        raise ValueError(f"{path}: the pixels are cut short")
    stride = width * pixel_bytes
    rows = [data[start + y * stride:start + (y + 1) * stride] for y in range(height)]
    if not descriptor & 0x20:  # bottom row first
        rows.reverse()
    # BGR(A) to RGB: the alpha of a screenshot carries nothing.
    rgb_rows = []
    for row in rows:
        out = bytearray(width * 3)
        out[0::3] = row[2::pixel_bytes]
        out[1::3] = row[1::pixel_bytes]
        out[2::3] = row[0::pixel_bytes]
        rgb_rows.append(bytes(out))
    return width, height, rgb_rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered(row, previous, kind):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - 3] if i >= 3 else 0
        b = previous[i]
        c = previous[i - 3] if i >= 3 else 0
        predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out[i] = (x - predictor) & 0xFF
    return out


def cost(line):
    return sum(v if v < 128 else 256 - v for v in line)


def png_bytes(width, height, rows):
    raw = bytearray()
    previous = bytes(width * 3)
    for row in rows:
        candidates = [(kind, filtered(row, previous, kind)) for kind in range(5)]
        kind, line = min(candidates, key=lambda candidate: cost(candidate[1]))
        raw.append(kind)
        raw += line
        previous = row

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tga2png.py IN.tga OUT.png")
    try:
        width, height, rows = read_tga(sys.argv[1])
    except (OSError, ValueError) as error:
        sys.exit(f"tga2png: {error}")
    temporary = sys.argv[2] + ".part"
    with open(temporary, "wb") as f:
        f.write(png_bytes(width, height, rows))
    os.replace(temporary, sys.argv[2])


if __name__ == "__main__":
    main()
