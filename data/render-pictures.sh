#!/usr/bin/env bash
# Renders the committed pictures from their SVG sources (run after changing an SVG; needs
# rsvg-convert from librsvg2-bin and python3):
#   icons/cardenor.svg  -> icons/hicolor/<N>x<N>/apps/cardenor.png (the application icon)
#   flags/<name>.svg    -> LANGUAGE/<name>.bmp (48 x 32 flag pictures, 24-bit Windows bitmaps)
set -euo pipefail
cd "$(dirname "$0")"
sizes=(16 22 24 32 48 64 128 256)  # keep in step with CARDENOR_ICON_SIZES in CMakeLists.txt

for size in "${sizes[@]}"; do
  out="icons/hicolor/${size}x${size}/apps/cardenor.png"
  mkdir -p "$(dirname "$out")"
  rsvg-convert -w "$size" -h "$size" icons/cardenor.svg -o "$out"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for svg in flags/*.svg; do
  name=$(basename "$svg" .svg)
  rsvg-convert -w 48 -h 32 -b white "$svg" -o "$tmp/$name.png"
  python3 - "$tmp/$name.png" "LANGUAGE/$name.bmp" <<'PY'
# An 8-bit RGB/RGBA PNG (as rsvg-convert writes it) to a bottom-up 24-bit BMP.
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        assert depth == 8 and colour in (2, 6) and interlace == 0
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
channels = 4 if colour == 6 else 3
raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b, c = prev[i], prev[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
pad = (4 - width * 3 % 4) % 4
pixels = b""
for line in reversed(rows):
    for x in range(width):
        r, g, b = line[x * channels:x * channels + 3]
        pixels += bytes((b, g, r))
    pixels += b"\0" * pad
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[2], "wb").write(header + info + pixels)
PY
done
