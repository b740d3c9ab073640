#!/usr/bin/env python3
"""Writes the web page's icons into web/: icon.svg and the PNGs icon-192.png and icon-512.png, which
the page's manifest (web/manifest.webmanifest) names for a phone's home screen.

One drawing for all three: a die showing five, white on the page's accent colour, which fills the
whole square so that a phone may cut it to any shape (a maskable icon): the die lies within the
middle circle of 80% of the side that every such shape keeps. The PNGs are drawn here with
Python's standard library alone, each pixel's colour the share of it that the die and its pips
cover (sampled on a grid of 4 by 4 points).

    scripts/page_icons.py [FOLDER]    (web/ by default)
"""

import struct
import sys
import zlib
from pathlib import Path

ACCENT = (0x1F, 0x5F, 0xBF)  # --accent of web/style.css
WHITE = (0xFF, 0xFF, 0xFF)

# In units of the icon's side: the die's square, its corners' radius, and its pips.
DIE = 0.56
CORNER = 0.1
PIP = 0.055
PIPS = [(-0.15, -0.15), (0.15, -0.15), (0.0, 0.0), (-0.15, 0.15), (0.15, 0.15)]
SAMPLES = 4


def svg():
    half = DIE / 2
    pips = "".join(
        f'<circle cx="{50 + 100 * x:g}" cy="{50 + 100 * y:g}" r="{100 * PIP:g}"/>' for x, y in PIPS
    )
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">'
        f'<rect width="100" height="100" fill="#{bytes(ACCENT).hex()}"/>'
        f'<rect x="{100 * (0.5 - half):g}" y="{100 * (0.5 - half):g}" width="{100 * DIE:g}" '
        f'height="{100 * DIE:g}" rx="{100 * CORNER:g}" fill="#ffffff"/>'
        f'<g fill="#{bytes(ACCENT).hex()}">{pips}</g></svg>\n'
    )


def in_die(x, y):
    """Whether the point (x, y), from the icon's centre in units of its side, is on the die."""
    half = DIE / 2
    dx = max(abs(x) - (half - CORNER), 0.0)
    dy = max(abs(y) - (half - CORNER), 0.0)
    return abs(x) <= half and abs(y) <= half and dx * dx + dy * dy <= CORNER * CORNER


def on_pip(x, y):
    return any((x - px) ** 2 + (y - py) ** 2 <= PIP * PIP for px, py in PIPS)


def png(size):
    rows = []
    for row in range(size):
        line = bytearray([0])  # filter: none
        for column in range(size):
            white = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (column + (sx + 0.5) / SAMPLES) / size - 0.5
                    y = (row + (sy + 0.5) / SAMPLES) / size - 0.5
                    white += in_die(x, y) and not on_pip(x, y)
            share = white / SAMPLES**2
            line += bytes(round(a + (b - a) * share) for a, b in zip(ACCENT, WHITE))
        rows.append(bytes(line))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
        + chunk(b"IEND", b"")
    )


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "web")
    (folder / "icon.svg").write_text(svg())
    for size in (192, 512):
        (folder / f"icon-{size}.png").write_bytes(png(size))


if __name__ == "__main__":
    main()
