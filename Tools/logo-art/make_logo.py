#!/usr/bin/env python3
"""Draws the instrument's logo: 1024 x 1024 RGBA PNG, written to Resources/KelvoLogo.png.

The mark is a round badge: a dark disc rimmed by a ring in the instrument's
accent blue, broken at the top like a power switch, with a carrier wave bent
by a slower modulator across the middle (the FM idea) and a small lit dot in
the gap. Everything is computed per pixel with a one-pixel soft edge, so the
picture scales down cleanly to the 47-pixel header button.

Usage: python3 Tools/logo-art/make_logo.py [output.png]
Needs only the Python standard library.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 1024
CENTRE = (SIZE - 1) / 2.0

ACCENT = (0x34, 0x9A, 0xBA)
ACCENT_LIGHT = (0x73, 0xB9, 0xCF)
DISC_INNER = (0x23, 0x3A, 0x45)
DISC_OUTER = (0x12, 0x16, 0x1A)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def coverage(distance_inside):
    """Alpha of an edge: 1 well inside, 0 outside, linear over one pixel."""
    return max(0.0, min(1.0, distance_inside + 0.5))


def over(dst, src_rgb, src_a):
    """Source-over compositing of a straight-alpha colour onto a straight-alpha pixel."""
    dr, dg, db, da = dst
    out_a = src_a + da * (1.0 - src_a)
    if out_a <= 0.0:
        return (0.0, 0.0, 0.0, 0.0)
    blend = lambda s, d: (s * src_a + d * da * (1.0 - src_a)) / out_a
    return (blend(src_rgb[0], dr), blend(src_rgb[1], dg), blend(src_rgb[2], db), out_a)


def wave_y(x):
    """The modulated carrier across the badge, in pixels from the centre line."""
    u = (x - CENTRE) / 300.0  # -1..1 over the wave's span
    envelope = max(0.0, 1.0 - u * u) ** 1.2
    phase = 2.0 * math.pi * 2.5 * u + 1.6 * math.sin(2.0 * math.pi * 0.75 * u)
    return -95.0 * envelope * math.sin(phase)


def build_wave_table():
    # Distance to the curve is estimated from nearby samples of it.
    xs = [CENTRE - 300.0 + i * 0.5 for i in range(1201)]
    return [(x, CENTRE + wave_y(x)) for x in xs]


def distance_to_wave(px, py, table):
    if px < CENTRE - 320 or px > CENTRE + 320:
        return 1e9
    start = int(max(0, (px - 110 - (CENTRE - 300.0)) * 2))
    end = int(min(len(table), (px + 110 - (CENTRE - 300.0)) * 2 + 1))
    best = 1e9
    for i in range(start, end, 2):
        x, y = table[i]
        d = (px - x) ** 2 + (py - y) ** 2
        if d < best:
            best = d
    return math.sqrt(best)


def render():
    table = build_wave_table()
    outer_radius = 500.0
    ring_outer, ring_inner = 430.0, 372.0
    gap_half_angle = math.radians(24.0)
    dot_centre = (CENTRE, CENTRE - 401.0)
    dot_radius = 30.0
    wave_half_width = 22.0

    rows = []
    for y in range(SIZE):
        row = bytearray()
        row.append(0)  # PNG filter: none
        for x in range(SIZE):
            dx, dy = x - CENTRE, y - CENTRE
            r = math.hypot(dx, dy)
            pixel = (0.0, 0.0, 0.0, 0.0)

            # Disc with a soft radial shade.
            a = coverage(outer_radius - r)
            if a > 0.0:
                pixel = over(pixel, mix(DISC_INNER, DISC_OUTER, (r / outer_radius) ** 1.6), a)

            # The ring, lit from the top left, broken around twelve o'clock.
            ring = min(ring_outer - r, r - ring_inner)
            if ring > -1.0:
                angle = abs(math.atan2(dx, -dy))  # 0 at twelve o'clock
                gap = (angle - gap_half_angle) * r  # arc length past the gap's edge
                a = coverage(min(ring, gap))
                if a > 0.0:
                    light = 0.5 + 0.5 * (-(dx + dy) / (math.sqrt(2.0) * ring_outer))
                    pixel = over(pixel, mix(ACCENT, ACCENT_LIGHT, light), a)

            # The lit dot in the gap.
            a = coverage(dot_radius - math.hypot(x - dot_centre[0], y - dot_centre[1]))
            if a > 0.0:
                pixel = over(pixel, ACCENT_LIGHT, a)

            # The modulated wave, brighter towards its middle.
            if abs(dy) < 140 and abs(dx) < 330:
                d = distance_to_wave(x, y, table)
                a = coverage(wave_half_width - d)
                if a > 0.0:
                    pixel = over(pixel, mix(ACCENT_LIGHT, (0xF0, 0xF2, 0xF5), 1.0 - abs(dx) / 300.0), a)

            row.extend(int(round(max(0.0, min(255.0, c)))) for c in pixel[:3])
            row.append(int(round(pixel[3] * 255.0)))
        rows.append(bytes(row))
    return b"".join(rows)


def png_bytes(raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, "..", "..", "Resources", "KelvoLogo.png")
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else default)
    with open(out, "wb") as f:
        f.write(png_bytes(render()))
    print(out)


if __name__ == "__main__":
    main()
