#!/usr/bin/env python3
"""Draws the small indicator images of the style sheets and the link indicator.

The images are ours, drawn here from simple shapes; run this script again after changing a
shape and commit the PNG files it writes under resources/.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def render(size, layers, samples=4):
    """layers: list of (inside(x, y) -> bool, (r, g, b, a)) painted in order, anti-aliased."""
    w, h = size
    pixels = []
    for py in range(h):
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = px + (sx + 0.5) / samples
                    y = py + (sy + 0.5) / samples
                    colour = (0, 0, 0, 0)
                    for inside, fill in layers:
                        if inside(x, y):
                            c = fill(x, y) if callable(fill) else fill
                            a = c[3] / 255.0
                            colour = tuple(
                                c[i] * a + colour[i] * (1 - a) if i < 3 else 255 * (a + colour[3] / 255.0 * (1 - a))
                                for i in range(4))
                    for i in range(4):
                        acc[i] += colour[i]
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                # colours were accumulated premultiplied by coverage through the alpha blend
                rgb = [min(255, int(round(acc[i] / n * 255.0 / alpha))) if alpha else 0 for i in range(3)]
            else:
                rgb = [0, 0, 0]
            pixels.append(bytes(rgb + [int(round(alpha))]))
    return pixels


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def thick_line(points, width):
    def inside(x, y):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            dx, dy = x1 - x0, y1 - y0
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
            if (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2:
                return True
        return False
    return inside


BORDER = (0x24, 0x24, 0x24, 255)
BORDER_OFF = (0x9A, 0x9A, 0x9A, 255)
FACE = (255, 255, 255, 255)
FACE_OFF = (0xE6, 0xE6, 0xE6, 255)
MARK = (0x1E, 0x90, 0xFF, 255)
MARK_OFF = (0x8C, 0x8C, 0x8C, 255)


def checkbox(state, enabled):
    s = 13
    border, face, mark = (BORDER, FACE, MARK) if enabled else (BORDER_OFF, FACE_OFF, MARK_OFF)
    layers = [(rect(0, 0, s, s), border), (rect(1, 1, s - 1, s - 1), face)]
    if state == "checked":
        layers.append((thick_line([(3, 6.8), (5.5, 9.5), (10, 3.5)], 2.0), mark))
    elif state == "parcial":
        layers.append((rect(3, 5.5, s - 3, 7.5), mark))
    return render((s, s), layers)


def radio(checked, enabled):
    s = 15
    c = s / 2
    border, face, mark = (BORDER, FACE, MARK) if enabled else (BORDER_OFF, FACE_OFF, MARK_OFF)
    layers = [(circle(c, c, 7.2), border), (circle(c, c, 6.1), face)]
    if checked:
        layers.append((circle(c, c, 3.4), mark))
    return render((s, s), layers)


def arrow(direction):
    s = 12
    pts = {"top": [(2, 8), (10, 8), (6, 3.5)], "bottom": [(2, 4), (10, 4), (6, 8.5)],
           "left": [(8, 2), (8, 10), (3.5, 6)], "right": [(4, 2), (4, 10), (8.5, 6)]}[direction]
    return render((s, s), [(polygon(pts), (0xDC, 0xDC, 0xDC, 255))])


def branch(open_):
    s = 12
    pts = [(2, 4), (10, 4), (6, 9)] if open_ else [(4, 2), (4, 10), (9, 6)]
    return render((s, s), [(polygon(pts), (0xDC, 0xDC, 0xDC, 255))])


def calendar(direction):
    s = 16
    pts = [(10, 3), (10, 13), (4, 8)] if direction == "prev" else [(6, 3), (6, 13), (12, 8)]
    return render((s, s), [(polygon(pts), (0x24, 0x24, 0x24, 255))])


def led(on):
    s = 32
    c = s / 2
    if on:
        core = lambda x, y: _mix((0xB8, 0xFF, 0x9E), (0x12, 0xA1, 0x1E), math.hypot(x - 12.5, y - 12) / 15.0)
    else:
        core = lambda x, y: _mix((0xE8, 0xE8, 0xE8), (0x70, 0x70, 0x70), math.hypot(x - 12.5, y - 12) / 15.0)
    return render((s, s), [
        (circle(c, c, 14.5), (0x3A, 0x3A, 0x3A, 255)),
        (circle(c, c, 12.5), core),
        (circle(12, 11, 4.0), (255, 255, 255, 110)),
    ])


def _mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(3)) + (255,)


def main():
    out = lambda *p: os.path.join(ROOT, *p)
    images = {}
    for state in ("checked", "unchecked", "parcial"):
        images[("qss", "psblack", "checkbox_%s.png" % state)] = (13, 13, checkbox(state, True))
        images[("qss", "psblack", "checkbox_%s_disable.png" % state)] = (13, 13, checkbox(state, False))
    for checked in (True, False):
        name = "radiobutton_%s" % ("checked" if checked else "unchecked")
        images[("qss", "psblack", name + ".png")] = (15, 15, radio(checked, True))
        images[("qss", "psblack", name + "_disable.png")] = (15, 15, radio(checked, False))
    for d in ("top", "bottom", "left", "right"):
        images[("qss", "psblack", "add_%s.png" % d)] = (12, 12, arrow(d))
    images[("qss", "psblack", "branch_open.png")] = (12, 12, branch(True))
    images[("qss", "psblack", "branch_close.png")] = (12, 12, branch(False))
    images[("qss", "psblack", "calendar_prevmonth.png")] = (16, 16, calendar("prev"))
    images[("qss", "psblack", "calendar_nextmonth.png")] = (16, 16, calendar("next"))
    images[("image", "led_on.png")] = (32, 32, led(True))
    images[("image", "led_off.png")] = (32, 32, led(False))
    for parts, (w, h, px) in images.items():
        write_png(out(*parts), w, h, px)
    print("wrote %d images" % len(images), file=sys.stderr)


if __name__ == "__main__":
    main()
