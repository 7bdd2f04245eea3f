#!/usr/bin/env python3
"""Draws the editor page's two pictures: the aged paper behind the whole panel
and the wild carrot plate laid over its right side.

    tools/make-images.py [output folder]      (default: web/img beside this tool)

Both pictures come from fixed random seeds, so running this again rewrites the
committed files byte for byte (with the same numpy, Pillow and zlib). The build
never runs it; the results are committed. Needs only Debian's python3-numpy and
python3-pil.
"""

import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

PAPER_SIZE = (800, 600)
CARROT_SIZE = (1082, 1600)


# ----------------------------------------------------------------------------
# Shared helpers: noise, blur, colour mixing
# ----------------------------------------------------------------------------

def value_noise (height, width, cell_y, cell_x, rng):
    """Smoothly interpolated lattice noise in 0..1; cells may be stretched to make
    streaks (fibres run along the longer cell side)."""
    grid = rng.random ((int (height / cell_y) + 3, int (width / cell_x) + 3))
    ys = np.arange (height) / cell_y
    xs = np.arange (width) / cell_x
    y0 = np.floor (ys).astype (int)
    x0 = np.floor (xs).astype (int)
    fy = ys - y0
    fx = xs - x0
    fy = fy * fy * (3 - 2 * fy)
    fx = fx * fx * (3 - 2 * fx)
    top = grid[y0][:, x0] * (1 - fx) + grid[y0][:, x0 + 1] * fx
    bottom = grid[y0 + 1][:, x0] * (1 - fx) + grid[y0 + 1][:, x0 + 1] * fx
    return top * (1 - fy)[:, None] + bottom * fy[:, None]


def fractal_noise (height, width, cell, octaves, rng, stretch=1.0, gain=0.5):
    """Sum of octaves of value noise, normalised to roughly -1..1."""
    total = np.zeros ((height, width))
    amplitude = 1.0
    norm = 0.0
    for _ in range (octaves):
        total += amplitude * (value_noise (height, width, cell, cell * stretch, rng) - 0.5)
        norm += amplitude * 0.5
        amplitude *= gain
        cell = max (cell / 2.0, 1.0)
    return total / norm


def box_blur (image, radius):
    """Separable box blur of a 2-D array (edges clamped); three passes make a
    close Gaussian."""
    if radius < 1:
        return image
    r = int (radius)
    out = image
    for axis in (0, 1):
        pad = [(0, 0), (0, 0)]
        pad[axis] = (r + 1, r)
        padded = np.pad (out, pad, mode="edge")
        summed = np.cumsum (padded, axis=axis)
        if axis == 0:
            out = (summed[2 * r + 1:] - summed[:-2 * r - 1]) / (2 * r + 1)
        else:
            out = (summed[:, 2 * r + 1:] - summed[:, :-2 * r - 1]) / (2 * r + 1)
    return out


def gaussian_blur (image, radius):
    for _ in range (3):
        image = box_blur (image, max (1, int (round (radius * 0.58))))
    return image


def smoothstep (edge0, edge1, x):
    t = np.clip ((x - edge0) / (edge1 - edge0), 0.0, 1.0)
    return t * t * (3 - 2 * t)


def mix (a, b, t):
    """Blends colour arrays (..., 3) by weight t (...)."""
    t = np.asarray (t)[..., None]
    return np.asarray (a, dtype=float) * (1 - t) + np.asarray (b, dtype=float) * t


def save_png (pixels, path):
    """Writes 8-bit RGBA PNG data with fixed settings, so equal pixels always
    give equal bytes."""
    array = np.clip (np.round (pixels), 0, 255).astype (np.uint8)
    assert array.ndim == 3 and array.shape[2] == 4
    Image.fromarray (array).save (path, format="PNG", compress_level=9)


# ----------------------------------------------------------------------------
# Aged paper
# ----------------------------------------------------------------------------

def fibre_layer (height, width, count, rng, scale=2):
    """Short, slightly bent fibres drawn as anti-aliased strokes; most lie
    roughly along the sheet (paper fibres align with the mould's direction)."""
    layer = Image.new ("L", (width * scale, height * scale), 0)
    draw = ImageDraw.Draw (layer)
    for _ in range (count):
        x = rng.uniform (-20, width + 20) * scale
        y = rng.uniform (-20, height + 20) * scale
        along = rng.random () < 0.7
        angle = rng.normal (0.0, 0.35) if along else rng.uniform (0, math.pi)
        length = rng.uniform (4, 26) * scale
        bend = rng.normal (0, 0.35)
        points = []
        for i in range (6):
            t = i / 5
            a = angle + bend * (t - 0.5)
            points.append ((x + math.cos (a) * length * t, y + math.sin (a) * length * t))
        shade = int (rng.uniform (90, 255))
        draw.line (points, fill=shade, width=max (1, int (rng.uniform (0.6, 1.6) * scale)), joint="curve")
    small = layer.resize ((width, height), Image.Resampling.BOX)
    return np.asarray (small, dtype=float) / 255.0


def irregular_blob (height, width, cx, cy, radius, rng, roughness=0.25, stretch=1.0, angle=0.0,
                    harmonics=6):
    """Normalised distance field of a wobbly round shape: 1.0 on its rim,
    below 1 inside, and the angle around its centre. Used for stains and spots."""
    ys, xs = np.mgrid[0:height, 0:width]
    dx = xs - cx
    dy = ys - cy
    c, s = math.cos (angle), math.sin (angle)
    u = (dx * c + dy * s) / stretch
    v = -dx * s + dy * c
    theta = np.arctan2 (v, u)
    wobble = np.zeros_like (theta)
    for k in range (2, 2 + harmonics):
        wobble += rng.normal (0, roughness / k) * np.cos (k * theta + rng.uniform (0, 2 * math.pi))
    return np.hypot (u, v) / (radius * (1 + wobble)), theta


def make_paper ():
    width, height = PAPER_SIZE
    rng = np.random.default_rng (18790412)
    ys, xs = np.mgrid[0:height, 0:width]

    # Ageing: how far each spot has turned from cream toward ochre.
    mottle = fractal_noise (height, width, 220, 4, rng)
    cloud = fractal_noise (height, width, 70, 3, rng)
    blotch = np.clip (fractal_noise (height, width, 120, 3, rng) - 0.15, 0, 1)
    age = 0.36 + 0.28 * mottle + 0.08 * cloud + 0.45 * blotch

    # Browned margins and corners, their edge frayed by noise.
    edge_x = np.minimum (xs, width - 1 - xs) / width
    edge_y = np.minimum (ys, height - 1 - ys) / height
    ragged = fractal_noise (height, width, 40, 4, rng)
    edge = np.minimum (edge_x * 1.15, edge_y) + 0.014 * ragged
    margin = 1 - smoothstep (-0.01, 0.17, edge)
    corner = np.clip (1 - np.hypot (edge_x, edge_y) / 0.30, 0, 1)
    age += 0.45 * margin ** 1.7 + 0.30 * corner ** 2
    rim = 1 - smoothstep (0.0, 0.010, edge)
    age += 0.30 * rim

    # Tea and water stains: a faint tint that deepens toward the tide line, where
    # the pigment gathered; the line is sharp outside and soft inside, and some
    # rings dried only partly.
    stain_rim = np.zeros ((height, width))
    for cx, cy, radius, strength in ((470, 118, 88, 0.9), (175, 468, 66, 0.85),
                                     (440, 528, 44, 0.6), (98, 112, 30, 0.55)):
        d, theta = irregular_blob (height, width, cx, cy, radius, rng, 0.10,
                                   rng.uniform (0.85, 1.2), rng.uniform (0, math.pi), 4)
        inside = (1 - smoothstep (0.9, 1.0, d)) * (0.4 + 0.6 * np.clip (d, 0, 1) ** 3)
        line = np.where (d < 1, np.exp (-((d - 1) / (0.05 + 0.03 * ragged)) ** 2), np.exp (-((d - 1) / 0.012) ** 2))
        gap = 0.55 + 0.45 * np.cos (theta - rng.uniform (0, 2 * math.pi))
        age += strength * 0.16 * inside * (0.7 + 0.3 * cloud)
        stain_rim += strength * line * np.clip (gap + 0.15 * ragged, 0, 1)
        # an older, fainter tide line a little further out
        d2 = d / rng.uniform (1.08, 1.16)
        second = np.where (d2 < 1, np.exp (-((d2 - 1) / 0.04) ** 2), np.exp (-((d2 - 1) / 0.012) ** 2))
        stain_rim += 0.4 * strength * second * np.clip (1.2 - gap, 0, 1)

    # Foxing: rust-brown spots with soft halos, some in small clusters.
    foxing = np.zeros ((height, width))
    halo = np.zeros ((height, width))
    centres = [(rng.uniform (30, width - 30), rng.uniform (30, height - 30)) for _ in range (9)]
    for cx, cy in list (centres):
        for _ in range (int (rng.integers (0, 4))):
            centres.append ((cx + rng.normal (0, 14), cy + rng.normal (0, 14)))
    sizes = [rng.uniform (1.5, 6.5) for _ in centres]
    for _ in range (4):
        centres.append ((rng.uniform (40, width - 40), rng.uniform (40, height - 40)))
        sizes.append (rng.uniform (8, 14))
    for (cx, cy), radius in zip (centres, sizes):
        d, _ = irregular_blob (height, width, cx, cy, radius, rng, 0.3, harmonics=3)
        depth = rng.uniform (0.35, 0.8) if radius < 7 else rng.uniform (0.3, 0.45)
        foxing += (1 - smoothstep (0.3, 1.0, d)) * depth * (0.8 + 0.4 * cloud)
        halo += 0.35 * np.exp (-(d / rng.uniform (2.5, 4.5)) ** 2)
    foxing = np.clip (gaussian_blur (foxing, 0.8), 0, 1)
    halo = np.clip (halo, 0, 1)

    # Fine specks of dirt and fibre ends.
    specks = np.zeros ((height, width))
    count = 1100
    sx = rng.integers (0, width, count)
    sy = rng.integers (0, height, count)
    sv = rng.uniform (0.2, 1.0, count) ** 2
    specks[sy, sx] = sv
    bigger = rng.random (count) < 0.15
    specks[np.clip (sy[bigger] + 1, 0, height - 1), sx[bigger]] = sv[bigger] * 0.7
    specks[sy[bigger], np.clip (sx[bigger] + 1, 0, width - 1)] = sv[bigger] * 0.7
    specks = np.clip (gaussian_blur (specks, 0.7) * 2.4, 0, 1)

    # Grain: light and dark fibres plus pulp noise and streaks along the sheet.
    light_fibres = fibre_layer (height, width, 4000, rng)
    dark_fibres = fibre_layer (height, width, 1800, rng)
    pulp = fractal_noise (height, width, 3, 2, rng)
    streaks = fractal_noise (height, width, 2, 3, rng, stretch=9.0)
    flecks = fractal_noise (height, width, 12, 3, rng)
    texture = (0.05 * pulp + 0.03 * streaks + 0.02 * flecks + 0.035 * light_fibres - 0.045 * dark_fibres)

    # Two soft folds across the sheet: one side catches the light, the other not.
    fold_pos = 0.47 * height + 6 * fractal_noise (height, width, 90, 2, rng)
    offset = ys + 0.04 * (xs - width / 2) - fold_pos
    fold = -0.03 * np.exp (-(offset / 2.5) ** 2) + 0.02 * np.exp (-((offset - 4) / 3.0) ** 2)
    fold_x = 0.63 * width + 5 * fractal_noise (height, width, 90, 2, rng)
    offset_x = xs - 0.03 * (ys - height / 2) - fold_x
    fold += -0.022 * np.exp (-(offset_x / 2.0) ** 2) + 0.015 * np.exp (-((offset_x + 3.5) / 3.0) ** 2)
    age += 0.08 * np.exp (-(offset / 6.0) ** 2) + 0.06 * np.exp (-(offset_x / 6.0) ** 2)

    cream = np.array ([244, 231, 194])
    ochre = np.array ([221, 184, 120])
    deep = np.array ([178, 130, 72])
    age = np.clip (age, 0, 1.7)
    colour = np.where ((age <= 1)[..., None], mix (cream, ochre, np.clip (age, 0, 1)),
                       mix (ochre, deep, np.clip (age - 1, 0, 1)))

    rust = np.array ([156, 96, 50])
    umber = np.array ([92, 62, 36])
    colour = mix (colour, rust, np.clip (0.25 * stain_rim, 0, 0.36))
    colour = mix (colour, rust, 0.18 * halo)
    colour = mix (colour, rust, 0.6 * foxing)
    colour = mix (colour, umber, 0.72 * specks)
    colour *= (1 + texture + fold)[..., None]

    alpha = np.full ((height, width, 1), 255.0)
    return np.concatenate ([colour, alpha], axis=2)


# ----------------------------------------------------------------------------
# Drawing surface for the botanical plate
# ----------------------------------------------------------------------------

SUPERSAMPLE = 4
INK = np.array ([44, 33, 27])
LIGHT = np.array ([-0.62, -0.78])           # towards the light, in screen axes (y down)


class Plate:
    """A supersampled drawing in two layers: watercolour paint (RGBA, the alpha
    is the intended wash opacity) and ink (coverage). Shapes are painted from
    back to front; a painted shape also wipes the ink beneath it, so nearer
    parts hide the outlines of farther ones. Coordinates are in output pixels."""

    def __init__ (self, width, height, scale=SUPERSAMPLE):
        self.width, self.height, self.scale = width, height, scale
        self.paint = Image.new ("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
        self.ink = Image.new ("L", (width * scale, height * scale), 0)
        self.paint_draw = ImageDraw.Draw (self.paint)
        self.ink_draw = ImageDraw.Draw (self.ink)

    def _points (self, points):
        scaled = np.asarray (points, dtype=float) * self.scale
        return [(float (x), float (y)) for x, y in scaled]

    def fill (self, points, colour, alpha=215, hide_ink=True):
        pts = self._points (points)
        if len (pts) < 3:
            return
        rgba = tuple (int (round (c)) for c in np.clip (colour, 0, 255)) + (int (alpha),)
        self.paint_draw.polygon (pts, fill=rgba)
        if hide_ink:
            self.ink_draw.polygon (pts, fill=0)

    def ink_fill (self, points, strength=255):
        pts = self._points (points)
        if len (pts) >= 3:
            self.ink_draw.polygon (pts, fill=int (strength))

    def ink_line (self, points, width, strength=255, closed=False):
        pts = self._points (points)
        if closed:
            pts = pts + pts[:1]
        if len (pts) >= 2:
            self.ink_draw.line (pts, fill=int (strength), width=max (1, int (round (width * self.scale))),
                                joint="curve")

    def ink_dot (self, centre, radius, strength=255):
        x, y = centre[0] * self.scale, centre[1] * self.scale
        r = max (radius * self.scale, 0.7)
        self.ink_draw.ellipse ((x - r, y - r, x + r, y + r), fill=int (strength))

    def ink_stroke (self, points, half_widths, strength=255):
        """A tapered line: the pen presses harder where the half-width is larger."""
        self.ink_fill (ribbon (points, half_widths), strength)

    def finish (self):
        """Averages the supersamples: the paint premultiplied by its alpha, so the
        colour of a wash does not bleed into the empty ground at its edge."""
        s = self.scale
        h, w = self.height, self.width
        paint = np.zeros ((h, w, 4))
        ink = np.zeros ((h, w))
        step = 200
        for top in range (0, h, step):
            rows = min (step, h - top)
            box = (0, top * s, w * s, (top + rows) * s)
            block = np.asarray (self.paint.crop (box), dtype=np.float32).reshape (rows, s, w, s, 4)
            alpha = block[..., 3:4] / 255.0
            premultiplied = np.concatenate ([block[..., :3] * alpha, alpha], axis=4)
            paint[top:top + rows] = premultiplied.mean (axis=(1, 3))
            ink_block = np.asarray (self.ink.crop (box), dtype=np.float32).reshape (rows, s, w, s)
            ink[top:top + rows] = ink_block.mean (axis=(1, 3)) / 255.0
        return paint, ink


def ribbon (points, half_widths):
    """Outline of a stroke of varying width along a polyline."""
    left, right, _ = edges (points, half_widths)
    return np.concatenate ([left, right[::-1]])


def edges (points, half_widths):
    """Both edges of a stroke along a polyline, and the normals toward the first."""
    pts = np.asarray (points, dtype=float)
    widths = np.broadcast_to (np.asarray (half_widths, dtype=float), (len (pts),))
    tangent = np.gradient (pts, axis=0)
    tangent /= np.maximum (np.linalg.norm (tangent, axis=1, keepdims=True), 1e-9)
    normal = np.stack ([-tangent[:, 1], tangent[:, 0]], axis=1)
    return pts + normal * widths[:, None], pts - normal * widths[:, None], normal


def bezier (p0, p1, p2, p3, n):
    t = np.linspace (0, 1, n)[:, None]
    p0, p1, p2, p3 = (np.asarray (p, dtype=float) for p in (p0, p1, p2, p3))
    return ((1 - t) ** 3) * p0 + 3 * ((1 - t) ** 2) * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3 * p3


def turtle (start, heading, length, turn_start, turn_end, n):
    """A path that starts at 'start' along 'heading' (radians, screen axes) and
    turns steadily; returns points and headings."""
    t = np.linspace (0, 1, n)
    headings = heading + turn_start * t + 0.5 * (turn_end - turn_start) * t * t
    step = length / (n - 1)
    dx = np.cos (headings) * step
    dy = np.sin (headings) * step
    x = start[0] + np.concatenate ([[0.0], np.cumsum ((dx[:-1] + dx[1:]) / 2)])
    y = start[1] + np.concatenate ([[0.0], np.cumsum ((dy[:-1] + dy[1:]) / 2)])
    return np.stack ([x, y], axis=1), headings


def resample (points, spacing):
    """Points spaced evenly along a polyline."""
    pts = np.asarray (points, dtype=float)
    seg = np.linalg.norm (np.diff (pts, axis=0), axis=1)
    dist = np.concatenate ([[0.0], np.cumsum (seg)])
    count = max (2, int (dist[-1] / spacing) + 1)
    at = np.linspace (0, dist[-1], count)
    return np.stack ([np.interp (at, dist, pts[:, 0]), np.interp (at, dist, pts[:, 1])], axis=1)


def hatch_polygon (plate, polygon, angle, spacing, width, strength, rng, trim=0.15):
    """Parallel engraved lines clipped to a polygon, each a little shortened
    and wavering so that the shading looks cut by hand."""
    poly = np.asarray (polygon, dtype=float)
    c, s = math.cos (angle), math.sin (angle)
    rot = poly @ np.array ([[c, -s], [s, c]])            # hatch lines run along rotated x
    ys = rot[:, 1]
    x1, y1 = rot[:, 0], ys
    x2, y2 = np.roll (x1, -1), np.roll (y1, -1)
    y = ys.min () + spacing * rng.uniform (0.2, 0.8)
    while y < ys.max ():
        crossing = (y1 <= y) != (y2 <= y)
        if crossing.any ():
            xs = np.sort (x1[crossing] + (y - y1[crossing]) * (x2[crossing] - x1[crossing]) / (y2[crossing] - y1[crossing]))
            for a, b in zip (xs[0::2], xs[1::2]):
                span = b - a
                a += span * rng.uniform (0, trim)
                b -= span * rng.uniform (0, trim)
                if b - a > width * 2:
                    seg = np.array ([[a, y + rng.normal (0, spacing * 0.06)], [b, y + rng.normal (0, spacing * 0.06)]])
                    back = seg @ np.array ([[c, s], [-s, c]])
                    plate.ink_line (back, width, strength)
        y += spacing * rng.uniform (0.85, 1.15)


def convex_hull (points):
    pts = sorted (set ((round (float (x), 3), round (float (y), 3)) for x, y in points))

    def cross (o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len (lower) >= 2 and cross (lower[-2], lower[-1], p) <= 0:
            lower.pop ()
        lower.append (p)
    for p in reversed (pts):
        while len (upper) >= 2 and cross (upper[-2], upper[-1], p) <= 0:
            upper.pop ()
        upper.append (p)
    return np.array (lower[:-1] + upper[:-1])


def shade_of (normal2d):
    """0 where a surface faces the light, 1 where it faces away."""
    return 0.5 - 0.5 * float (np.dot (normal2d, LIGHT) / max (np.linalg.norm (normal2d), 1e-9))


# ----------------------------------------------------------------------------
# Stalks
# ----------------------------------------------------------------------------

STEM_LIGHT = np.array ([168, 184, 112])
STEM_DARK = np.array ([92, 110, 52])


def draw_stalk (plate, points, half_width_base, half_width_tip, rng, hairs=1.0, ribs=3,
                light=STEM_LIGHT, dark=STEM_DARK):
    """A round, ribbed, bristly stalk: washed darker on its shadow side, outlined
    with a heavier line there, hatched across its shadow half."""
    pts = resample (points, 2.0)
    n = len (pts)
    t = np.linspace (0, 1, n)
    half = half_width_base + (half_width_tip - half_width_base) * t ** 0.9
    left, right, normal = edges (pts, half)
    mid_normal = normal[n // 2]
    left_is_dark = shade_of (mid_normal) > 0.5
    dark_sign = 1.0 if left_is_dark else -1.0          # side of the normal that lies in shadow

    # washes: lengthwise bands from the lit side to the shadow side
    bands = 7
    for k in range (bands):
        u0 = -1 + 2 * k / bands
        u1 = -1 + 2 * (k + 1) / bands
        a = pts + normal * (half * u0 * dark_sign)[:, None]
        b = pts + normal * (half * u1 * dark_sign)[:, None]
        mid = (u0 + u1) / 2
        tone = np.clip (0.5 + 0.55 * mid + 0.25 * mid ** 3, 0, 1)
        plate.fill (np.concatenate ([a, b[::-1]]), mix (light, dark, tone), 225)

    # ribs, broken like engraved lines
    for r in range (ribs):
        u = -0.55 + 1.1 * (r + 0.5) / ribs + rng.normal (0, 0.05)
        line = pts + normal * (half * u * dark_sign)[:, None]
        i = 0
        while i < n - 3:
            run = int (rng.integers (6, 30))
            if rng.random () < 0.8:
                plate.ink_line (line[i:i + run], 0.32, 170 + 60 * (u > 0))
            i += run + int (rng.integers (1, 5))

    # hatching across the shadow half
    i = int (rng.integers (0, 2))
    while i < n:
        reach = rng.uniform (0.35, 0.8)
        a = pts[i] + normal[i] * half[i] * dark_sign * 0.98
        b = pts[i] + normal[i] * half[i] * dark_sign * (1 - reach)
        b = b + (pts[min (i + 1, n - 1)] - pts[i]) * 0.6
        plate.ink_stroke (np.array ([a, b]), np.array ([0.36, 0.12]), 235)
        i += 1 if rng.random () < 0.6 else 2

    # outlines: thin where the light falls, heavy in shadow
    lit_edge = right if left_is_dark else left
    dark_edge = left if left_is_dark else right
    plate.ink_stroke (lit_edge, 0.32 + 0.1 * np.sin (t * 9.0) ** 2)
    plate.ink_stroke (dark_edge, 0.6 + 0.25 * (1 - t))

    # stiff bristles pointing back down the stalk
    if hairs > 0:
        spacing = 7.0 / hairs
        for edge_pts, sign in ((left, 1.0), (right, -1.0)):
            i = int (rng.integers (0, 4))
            while i < n - 2:
                base = edge_pts[i]
                tangent = pts[min (i + 1, n - 1)] - pts[max (i - 1, 0)]
                tangent /= max (np.linalg.norm (tangent), 1e-9)
                out = normal[i] * sign
                direction = out * 0.75 - tangent * rng.uniform (0.3, 0.9)
                direction /= np.linalg.norm (direction)
                length = rng.uniform (2.5, 6.5) * (0.6 + 0.4 * half[i] / half_width_base)
                tip = base + direction * length
                bend = tip + (-tangent) * length * 0.25
                stroke = np.array ([base - out * 0.5, base + direction * length * 0.5, bend])
                plate.ink_stroke (stroke, np.array ([0.42, 0.25, 0.05]), 240)
                i += max (1, int (spacing / 2.0 * rng.uniform (0.6, 1.5)))
    return pts, half, normal


def draw_cut_end (plate, centre, axis_angle, half_width, rng):
    """The oblique knife cut at the foot of the specimen."""
    phi = np.linspace (0, 2 * math.pi, 40, endpoint=False)
    a = half_width * 1.02
    b = half_width * 0.42
    c, s = math.cos (axis_angle + math.pi / 2), math.sin (axis_angle + math.pi / 2)
    local = np.stack ([a * np.cos (phi), b * np.sin (phi)], axis=1)
    pts = centre + local @ np.array ([[c, s], [-s, c]])
    plate.fill (pts, [214, 218, 170], 230)
    plate.ink_line (pts, 0.55, closed=True)
    inner = centre + (local * 0.62) @ np.array ([[c, s], [-s, c]])
    for p in inner[::3]:
        plate.ink_dot (p, 0.45, 200)
    hatch_polygon (plate, centre + (local * 0.45) @ np.array ([[c, s], [-s, c]]), 0.6, 1.6, 0.3, 150, rng)


# ----------------------------------------------------------------------------
# Finely divided leaves
# ----------------------------------------------------------------------------

LEAF_LIGHT = [np.array ([156, 176, 108]), np.array ([138, 160, 96]), np.array ([170, 174, 100])]
LEAF_DARK = [np.array ([96, 116, 60]), np.array ([86, 104, 52]), np.array ([110, 112, 54])]

# children per level: where they start along the parent, how many pairs, their
# size against the parent, their angle (near the base, near the tip), the
# terminal segment's size, and the width of the parent's axis
LEAF_LEVELS = {
    3: dict (start=0.16, pairs=8, ratio=0.38, angle=(64, 44), terminal=0.14, axis=(2.6, 0.9)),
    2: dict (start=0.05, pairs=7, ratio=0.34, angle=(62, 44), terminal=0.16, axis=(1.0, 0.4)),
    1: dict (start=0.08, pairs=4, ratio=0.40, angle=(52, 38), terminal=0.26, axis=(1.2, 0.45)),
}


def leaf_tone (rng, tone):
    k = int (rng.integers (0, 3)) if tone is None else tone
    shift = rng.uniform (-0.08, 0.08)
    return LEAF_LIGHT[k] * (1 + shift), LEAF_DARK[k] * (1 + shift)


def draw_lobe (plate, base, heading, length, turn, width, colours, rng):
    """One ultimate leaf segment: narrow, pointed, its two halves washed in two
    greens as if the blade were folded along its midrib."""
    pts, heads = turtle (base, heading, length, turn * 0.3, turn, 9)
    t = np.linspace (0, 1, 9)
    half = width * 0.5 * np.sin (np.pi * np.clip (t, 0, 1)) ** 0.7 * (1.05 - 0.25 * t)
    half[0] = width * 0.18
    left, right, normal = edges (pts, half)
    light, dark = colours
    left_dark = shade_of (normal[4]) > 0.5
    plate.fill (np.concatenate ([pts, left[::-1]]), dark if left_dark else light)
    plate.fill (np.concatenate ([pts, right[::-1]]), light if left_dark else dark)
    outline = np.concatenate ([left, right[::-1]])
    plate.ink_line (outline, 0.42, 235, closed=False)
    if length > 9:
        plate.ink_line (pts[1:6], 0.28, 150)
        shadow_edge = left if left_dark else right
        if rng.random () < 0.7:
            # two or three short strokes in the shadow half
            for j in range (2 + int (length > 16)):
                k = 2 + j * 2
                a = shadow_edge[k] * 0.75 + pts[k] * 0.25
                b = pts[k] * 0.7 + shadow_edge[k] * 0.3 + (pts[k + 1] - pts[k]) * 0.5
                plate.ink_line (np.array ([a, b]), 0.26, 170)


def draw_leaf (plate, base, heading, length, rng, level=3, turn=0.0, colours=None, squash=1.0, droop=0.0):
    """Recursive pinnate leaf: an axis bearing pairs of smaller copies of itself,
    down to narrow lobes; lower pairs are longest, so each part tapers to a tip."""
    if colours is None or (level == 2 and rng.random () < 0.5):
        colours = leaf_tone (rng, None)
    if level == 0 or length < 7:
        draw_lobe (plate, base, heading, length, turn + rng.normal (0, 0.15),
                   max (1.6, length * 0.32 * squash), colours, rng)
        return
    spec = LEAF_LEVELS[level]
    n = 40 if level >= 2 else 16
    pts, heads = turtle (base, heading, length, turn * 0.4 + droop * 0.2, turn + droop, n)
    pairs = spec["pairs"]
    if level == 1 and length < 16:
        pairs = 2
    children = []
    for i in range (pairs):
        u = (i + 0.5) / pairs
        for side in (-1, 1):
            offset = 0.22 / pairs if side > 0 else 0.0
            t = spec["start"] + (1 - spec["start"]) * (u + offset - 0.5 / pairs) * 1.0
            if t >= 0.97:
                continue
            k = min (n - 1, int (round (t * (n - 1))))
            profile = (1 - 0.8 * u) * (0.8 + 0.2 * min (1.0, u * 4))
            size = length * spec["ratio"] * profile * rng.uniform (0.82, 1.12)
            if level == 2 and rng.random () < 0.06:
                continue                                 # a segment lost to grazing or frost
            angle = math.radians (spec["angle"][0] + (spec["angle"][1] - spec["angle"][0]) * u) * squash
            angle += rng.normal (0, 0.09)
            children.append ((k, side, size, angle))
    for k, side, size, angle in children:
        child_heading = heads[k] + side * angle
        child_turn = -side * rng.uniform (0.15, 0.45)
        if level == 3:
            # the larger segments sag under their own weight
            child_turn += 0.35 * math.cos (child_heading) * (1 if math.sin (child_heading) < 0.9 else 0)
        child_squash = squash if level != 3 else rng.uniform (0.65, 1.0)
        draw_leaf (plate, pts[k], child_heading, size, rng, level - 1, child_turn, colours, child_squash)
    # the end segment continues the axis
    draw_leaf (plate, pts[-1], heads[-1], length * spec["terminal"], rng, level - 1,
               rng.normal (0, 0.1), colours, squash)
    # the axis lies over the bases of its segments
    w0, w1 = spec["axis"]
    t = np.linspace (0, 1, n)
    half = w0 + (w1 - w0) * t
    light, dark = colours
    if level == 3:
        half = half + 3.2 * np.exp (-t / 0.05)            # the sheath that clasps the stem
    plate.fill (ribbon (pts, half), mix (light, dark, 0.35))
    if level == 1:
        # the midrib of a lobed segment is winged: its lobes merge into it
        plate.ink_line (pts[:-2], 0.26, 170)
        return
    left, right, _ = edges (pts, half)
    plate.ink_line (left, 0.3 + 0.12 * (level - 1))
    plate.ink_line (right, 0.3 + 0.12 * (level - 1))
    if level == 3:
        plate.ink_line (pts[1:-2], 0.3, 160)


# ----------------------------------------------------------------------------
# Flower umbels seen in three dimensions
# ----------------------------------------------------------------------------

GOLDEN_ANGLE = math.pi * (3 - math.sqrt (5))

FLOWER_WHITE = np.array ([252, 250, 240])
FLOWER_SHADE = np.array ([206, 206, 180])
FLOWER_DEEP = np.array ([170, 176, 150])
PURPLE = np.array ([86, 34, 78])
RAY_GREEN = np.array ([150, 168, 102])

PETAL = np.array ([(0.10, -0.06), (0.30, -0.17), (0.55, -0.27), (0.78, -0.30), (0.95, -0.20),
                   (1.00, -0.07), (0.90, 0.0), (1.00, 0.07), (0.95, 0.20), (0.78, 0.30),
                   (0.55, 0.27), (0.30, 0.17), (0.10, 0.06)])


class View:
    """Orthographic view of a local frame whose z axis is the umbel's axis: the
    frame is tipped toward the viewer by 'elevation' and leaned by 'roll'."""

    def __init__ (self, origin, elevation, roll):
        self.origin = np.asarray (origin, dtype=float)
        e, r = math.radians (elevation), math.radians (roll)
        tip = np.array ([[1, 0, 0], [0, math.cos (e), -math.sin (e)], [0, math.sin (e), math.cos (e)]])
        lean = np.array ([[math.cos (r), 0, -math.sin (r)], [0, 1, 0], [math.sin (r), 0, math.cos (r)]])
        self.rotation = lean @ tip

    def turn (self, vectors):
        return np.asarray (vectors, dtype=float) @ self.rotation.T

    def project (self, points):
        p = self.turn (points)
        screen = np.stack ([self.origin[0] + p[..., 0], self.origin[1] - p[..., 2]], axis=-1)
        return screen, p[..., 1]


LIGHT3 = np.array ([-0.45, -0.55, 0.70])
LIGHT3 = LIGHT3 / np.linalg.norm (LIGHT3)


def frame_for (normal):
    n = normal / np.linalg.norm (normal)
    helper = np.array ([1.0, 0, 0]) if abs (n[0]) < 0.9 else np.array ([0, 1.0, 0])
    a = np.cross (n, helper)
    a /= np.linalg.norm (a)
    b = np.cross (n, a)
    return a, b, n


def draw_floret (plate, view, centre, normal, radius, outward, radiance, shade, rng, purple=False,
                 ink_strength=175):
    """A five-petalled floret in its own tilted plane; florets at the rim of an
    umbellet open their outer petals wider."""
    a, b, n = frame_for (normal)
    spin = rng.uniform (0, 2 * math.pi)
    out_local = np.array ([np.dot (outward, a), np.dot (outward, b)])
    out_len = np.linalg.norm (out_local)
    facing = float (np.dot (view.turn (n), LIGHT3))
    base_colour = mix (FLOWER_WHITE, FLOWER_SHADE, np.clip (shade + 0.35 * (0.6 - facing), 0, 1))
    if shade > 0.75:
        base_colour = mix (base_colour, FLOWER_DEEP, (shade - 0.75) * 2)
    if purple:
        base_colour = PURPLE * rng.uniform (0.9, 1.1)
    petals = []
    for k in range (5):
        phi = spin + 2 * math.pi * k / 5
        d = np.array ([math.cos (phi), math.sin (phi)])
        grow = 1.0
        if out_len > 1e-6 and radiance > 0:
            grow += radiance * max (0.0, float (np.dot (d, out_local / out_len)) - 0.1) ** 1.2
        local = PETAL[:, :1] * grow * d + PETAL[:, 1:2] * (1 + 0.35 * (grow - 1)) * np.array ([-d[1], d[0]])
        pts3 = centre + radius * (local[:, :1] * a + local[:, 1:2] * b)
        screen, depth = view.project (pts3)
        petals.append ((float (depth.mean ()), screen, grow))
    petals.sort (key=lambda p: -p[0])
    for _, screen, grow in petals:
        tint = base_colour * rng.uniform (0.97, 1.02)
        plate.fill (screen, tint, 250 if not purple else 240)
        plate.ink_line (screen, 0.26, ink_strength, closed=True)
    # the little swollen style base at the heart of the floret
    ring = np.linspace (0, 2 * math.pi, 8, endpoint=False)
    heart3 = centre + radius * 0.2 * (np.cos (ring)[:, None] * a + np.sin (ring)[:, None] * b)
    heart, _ = view.project (heart3)
    plate.fill (heart, [196, 196, 130] if not purple else [50, 20, 45], 250)
    if radius > 3.5:
        for k in range (5):
            phi = spin + 2 * math.pi * (k + 0.5) / 5
            tip3 = centre + radius * 0.55 * (math.cos (phi) * a + math.sin (phi) * b) + n * radius * 0.15
            tip, _ = view.project (tip3[None, :])
            plate.ink_dot (tip[0], 0.3, 150)


def draw_bud (plate, view, centre, radius, shade, rng):
    ring = np.linspace (0, 2 * math.pi, 12, endpoint=False)
    screen, _ = view.project (centre[None, :])
    c = screen[0]
    pts = c + radius * np.stack ([np.cos (ring), np.sin (ring) * 0.9], axis=1)
    colour = mix (np.array ([236, 232, 206]), np.array ([190, 196, 150]), shade)
    if rng.random () < 0.12:
        colour = mix (colour, np.array ([206, 160, 186]), 0.5)
    plate.fill (pts, colour, 245)
    plate.ink_line (pts, 0.3, 220, closed=True)


def draw_thread_bract (plate, view, start, direction, length, droop, rng, strength=235):
    """An involucral bract: a long thread that forks into a few thread-like lobes."""
    d = direction / np.linalg.norm (direction)
    side = np.cross (d, np.array ([0, 0, 1.0]))
    if np.linalg.norm (side) < 1e-6:
        side = np.array ([1.0, 0, 0])
    side /= np.linalg.norm (side)
    s = np.linspace (0, 1, 16)[:, None]
    wobble = rng.normal (0, 0.08)
    path3 = start + length * (s * d + (s ** 2) * np.array ([0, 0, -droop]) + (s ** 2) * side * wobble)
    screen, _ = view.project (path3)
    plate.ink_stroke (screen, np.linspace (0.75, 0.15, len (screen)), strength)
    for _ in range (int (rng.integers (1, 4))):
        at = rng.uniform (0.25, 0.65)
        k = int (at * 15)
        sub_dir = d * 0.7 + side * rng.choice ([-1, 1]) * rng.uniform (0.4, 0.8)
        sub_dir /= np.linalg.norm (sub_dir)
        sub_len = length * (1 - at) * rng.uniform (0.35, 0.7)
        s2 = np.linspace (0, 1, 8)[:, None]
        sub3 = path3[k] + sub_len * (s2 * sub_dir + (s2 ** 2) * np.array ([0, 0, -droop * 0.8]))
        sub_screen, _ = view.project (sub3)
        plate.ink_stroke (sub_screen, np.linspace (0.55, 0.1, len (sub_screen)), strength)


def draw_umbel (plate, origin, radius, height, elevation, roll, count, umbellet_radius, rng,
                bracts=11, buds=False, purple_centre=True, dome=0.08):
    """A compound umbel: rays from one point to a flat-topped crowd of umbellets,
    each a small umbel of florets, with forked thread bracts beneath."""
    view = View (origin, elevation, roll)
    up = np.array ([0, 0, 1.0])

    umbellets = []
    for i in range (count):
        r = radius * math.sqrt ((i + 0.6) / count) * rng.uniform (0.94, 1.03)
        theta = i * GOLDEN_ANGLE + rng.normal (0, 0.08)
        rel = r / radius
        rho = umbellet_radius * (0.68 + 0.42 * rel) * rng.uniform (0.88, 1.1)
        top = height * (1 + dome * (1 - rel ** 2)) + rng.normal (0, height * 0.015)
        radial = np.array ([math.cos (theta), math.sin (theta), 0.0])
        base = radial * r + up * (top - rho * 0.55)
        umbellets.append (dict (r=r, rel=rel, theta=theta, rho=rho, base=base, radial=radial))

    # bracts under the rays, the far ones first
    bract_list = []
    for k in range (bracts):
        theta = 2 * math.pi * k / bracts + rng.normal (0, 0.15)
        radial = np.array ([math.cos (theta), math.sin (theta), 0.0])
        direction = radial + up * rng.uniform (-0.15, 0.2)
        length = radius * rng.uniform (0.45, 0.75)
        _, depth = view.project (radial[None, :] * length)
        bract_list.append ((float (depth[0]), radial, direction, length))
    bract_list.sort (key=lambda b: -b[0])
    start = np.zeros (3)
    for depth, radial, direction, length in bract_list:
        if depth > 0:
            draw_thread_bract (plate, view, start + up * 2, direction, length, rng.uniform (0.2, 0.6), rng)

    # rays
    for u in sorted (umbellets, key=lambda u: -float (view.project (u["base"][None, :])[1][0])):
        b = u["base"]
        p1 = u["radial"] * u["r"] * 0.40 + up * b[2] * 0.32
        p2 = u["radial"] * u["r"] * 0.86 + up * b[2] * 0.72
        t = np.linspace (0, 1, 24)[:, None]
        path3 = ((1 - t) ** 3) * start + 3 * ((1 - t) ** 2) * t * p1 + 3 * (1 - t) * t * t * p2 + t ** 3 * b
        screen, _ = view.project (path3)
        half = np.linspace (1.25, 0.75, len (screen)) * (0.8 + 0.3 * u["rel"])
        plate.fill (ribbon (screen, half), RAY_GREEN * rng.uniform (0.9, 1.05), 225)
        left, right, normal = edges (screen, half)
        dark_left = shade_of (normal[12]) > 0.5
        plate.ink_line (left, 0.45 if dark_left else 0.28, 225)
        plate.ink_line (right, 0.28 if dark_left else 0.45, 225)

    for depth, radial, direction, length in bract_list:
        if depth <= 0:
            draw_thread_bract (plate, view, start + up * 2, direction, length, rng.uniform (0.2, 0.6), rng)

    # umbellets from back to front
    order = sorted (umbellets, key=lambda u: -float (view.project (u["base"][None, :])[1][0]))
    for u in order:
        rho, rel = u["rho"], u["rel"]
        axis = up + u["radial"] * 0.22 * rel
        a, b, n = frame_for (axis)
        florets = max (6, int (10 + 26 * (rho / umbellet_radius) ** 2))
        spread = rho * 0.92
        floret_r = spread * math.sqrt (math.pi / florets) * 0.7
        items = []
        for j in range (florets):
            d = spread * math.sqrt ((j + 0.5) / florets)
            ang = j * GOLDEN_ANGLE + rng.normal (0, 0.1)
            local = math.cos (ang) * a + math.sin (ang) * b
            lift = rho * (0.48 + 0.32 * (1 - (d / rho) ** 2))
            centre = u["base"] + local * d + n * lift
            normal = n + local * 1.1 * (d / rho)
            _, depth = view.project (centre[None, :])
            edge = d / spread
            # florets low on the near side of the umbellet, and those deep inside
            # the umbel, lie in shade
            rim_side = float (np.dot (view.turn (local), np.array ([0, -1.0, -0.4])))
            shade = np.clip (0.15 + 0.35 * edge * max (0.0, rim_side) + 0.25 * (1 - rel) * 0.5
                             + rng.normal (0, 0.06), 0, 1)
            radiance = 0.0
            if edge > 0.6:
                radiance = (edge - 0.6) * 2.5 * (0.5 + 0.9 * rel)
            outward = local * 0.6 + u["radial"] * 0.8 * rel
            items.append ((float (depth[0]), centre, normal, outward, radiance, shade, local, d))
        # raylets: visible under the florets at the side of the umbellet
        near_side = float (view.project (u["base"][None, :])[1][0]) < radius * 0.3
        for depth, centre, normal, outward, radiance, shade, local, d in sorted (items, key=lambda x: -x[0]):
            if near_side and d > spread * 0.55:
                seg3 = np.array ([u["base"], centre - n * 1.0])
                seg, _ = view.project (seg3)
                plate.ink_line (seg, 0.4, 200)
        for depth, centre, normal, outward, radiance, shade, local, d in sorted (items, key=lambda x: -x[0]):
            if buds and d < spread * 0.75:
                draw_bud (plate, view, centre, floret_r * 0.55, shade, rng)
            else:
                draw_floret (plate, view, centre, normal, floret_r * rng.uniform (0.92, 1.08),
                             outward, radiance, shade, rng)

    if purple_centre:
        centre = up * height * (1 + dome) * 1.04
        # the dark floret in the middle of the white crowd
        for offset, size in (((0.3, 0.06), 0.24), ((-0.26, 0.14), 0.23), ((0.02, -0.27), 0.25), ((0.0, 0.0), 0.32)):
            spot = centre + np.array ([offset[0], offset[1], 0.0]) * umbellet_radius
            draw_floret (plate, view, spot, up + np.array ([offset[0], offset[1], 0.0]),
                         umbellet_radius * size, np.zeros (3), 0, 0, rng, purple=True, ink_strength=240)
    return view


# ----------------------------------------------------------------------------
# The bird's nest: a fruiting umbel whose rays have curled inward
# ----------------------------------------------------------------------------

NEST_LIGHT = np.array ([186, 164, 108])
NEST_DARK = np.array ([112, 96, 58])
NEST_HOLLOW = np.array ([86, 76, 46])


def draw_fruit_cluster (plate, view, centre, size, rng, shade):
    """Small ribbed fruits crowded at the end of a ray, each with rows of hooked
    bristles, so the rim of the nest reads as a burr."""
    centre_2d, _ = view.project (centre[None, :])
    c = centre_2d[0]
    ring = np.linspace (0, 2 * math.pi, 14, endpoint=False)
    for _ in range (int (rng.integers (6, 10))):
        angle = rng.uniform (0, math.pi)
        p = c + rng.normal (0, size * 0.3, 2)
        length = size * rng.uniform (0.4, 0.58)
        width = length * 0.55
        local = np.stack ([np.cos (ring) * length / 2, np.sin (ring) * width / 2], axis=1)
        rot = np.array ([[math.cos (angle), math.sin (angle)], [-math.sin (angle), math.cos (angle)]])
        pts = p + local @ rot
        colour = mix (NEST_LIGHT, NEST_DARK, np.clip (shade + 0.15 + rng.normal (0, 0.15), 0, 1))
        plate.fill (pts, colour, 240)
        plate.ink_line (pts, 0.3, 235, closed=True)
        axis = np.array ([math.cos (angle), math.sin (angle)])
        perp = np.array ([-axis[1], axis[0]])
        plate.ink_line (np.array ([p - axis * length * 0.35, p + axis * length * 0.35]), 0.22, 170)
        for j in range (6):
            along = (j / 5 - 0.5) * length * 0.8
            for sgn in (-1, 1):
                root = p + axis * along + perp * sgn * width * 0.48 * math.sqrt (max (0.0, 1 - (2 * along / length) ** 2))
                reach = rng.uniform (1.6, 3.4)
                mid = root + perp * sgn * reach * 0.7 + axis * rng.normal (0, 0.4)
                tip = mid + axis * rng.choice ([-1, 1]) * reach * 0.3
                plate.ink_stroke (np.array ([root, mid, tip]), np.array ([0.24, 0.16, 0.06]), 225)


def draw_nest (plate, origin, radius, elevation, roll, rng):
    view = View (origin, elevation, roll)
    up = np.array ([0, 0, 1.0])
    rays = []
    count = 56
    for k in range (count):
        theta = 2 * math.pi * k / count + rng.normal (0, 0.06)
        radial = np.array ([math.cos (theta), math.sin (theta), 0.0])
        reach = rng.uniform (0.9, 1.05)
        end = rng.uniform (0.74, 0.82)
        s = np.linspace (0, end, 26)
        r = radius * reach * np.sin (np.pi * s) * (1 - 0.3 * s)
        z = radius * 0.52 * reach * (1 - np.cos (np.pi * s))
        path3 = radial[None, :] * r[:, None] + up * z[:, None]
        _, depth = view.project (path3[12:13])
        rays.append ((float (depth[0]), path3, radial))
    # inner, shorter rays ending down in the hollow
    inner = []
    for k in range (9):
        theta = rng.uniform (0, 2 * math.pi)
        radial = np.array ([math.cos (theta), math.sin (theta), 0.0])
        s = np.linspace (0, rng.uniform (0.55, 0.7), 18)
        r = radius * 0.4 * np.sin (np.pi * s)
        z = radius * 0.6 * (1 - np.cos (np.pi * s * 0.8))
        inner.append (radial[None, :] * r[:, None] + up * z[:, None])

    def draw_ray (path3, shade_bias):
        screen, _ = view.project (path3)
        half = np.linspace (1.2, 0.7, len (screen))
        left, right, normal = edges (screen, half)
        colour = mix (NEST_LIGHT, NEST_DARK, np.clip (0.3 + shade_bias, 0, 1))
        plate.fill (ribbon (screen, half), colour, 230)
        dark_left = shade_of (normal[len (normal) // 2]) > 0.5
        plate.ink_line (left, 0.45 if dark_left else 0.22, 235 if dark_left else 190)
        plate.ink_line (right, 0.22 if dark_left else 0.45, 190 if dark_left else 235)

    rays.sort (key=lambda r: -r[0])
    back = [r for r in rays if r[0] > 0]
    front = [r for r in rays if r[0] <= 0]
    for depth, path3, radial in back:
        draw_ray (path3, 0.55)
        draw_fruit_cluster (plate, view, path3[-1], radius * 0.2, rng, 0.55)
    # the shadowed inside of the cage, seen between the near rays
    every = np.concatenate ([view.project (r[1])[0] for r in rays])
    body = convex_hull (every)
    body = body.mean (axis=0) + (body - body.mean (axis=0)) * 0.94
    plate.fill (body, NEST_HOLLOW, 150, hide_ink=False)
    hatch_polygon (plate, body, 0.9, 2.0, 0.3, 160, rng)
    # the hollow of the nest, seen over the rim
    mouth = []
    for depth, path3, radial in rays:
        mouth.append (path3[-1])
    ring = np.array (sorted (mouth, key=lambda p: math.atan2 (p[1], p[0])))
    hollow, _ = view.project (ring)
    centre = hollow.mean (axis=0)
    hollow = centre + (hollow - centre) * 1.05
    plate.fill (hollow, NEST_HOLLOW, 235)
    hatch_polygon (plate, hollow, 0.5, 1.7, 0.3, 220, rng)
    hatch_polygon (plate, centre + (hollow - centre) * 0.75, -0.6, 2.1, 0.28, 200, rng)
    for path3 in inner:
        draw_ray (path3, 0.6)
        draw_fruit_cluster (plate, view, path3[-1], radius * 0.17, rng, 0.8)
    for depth, path3, radial in front:
        draw_ray (path3, -0.1 + 0.35 * max (0.0, radial[0]))
        draw_fruit_cluster (plate, view, path3[-1], radius * 0.2, rng, 0.25)
    # bracts hanging below
    for k in range (8):
        theta = 2 * math.pi * k / 8 + rng.normal (0, 0.2)
        radial = np.array ([math.cos (theta), math.sin (theta), 0.0])
        draw_thread_bract (plate, view, np.zeros (3), radial + up * rng.uniform (-0.6, -0.2),
                           radius * rng.uniform (0.55, 0.85), rng.uniform (0.3, 0.8), rng)
    return view


# ----------------------------------------------------------------------------
# The plate
# ----------------------------------------------------------------------------

def point_on (points, t):
    pts = np.asarray (points)
    k = min (len (pts) - 1, max (0, int (round (t * (len (pts) - 1)))))
    return pts[k]


def make_carrot ():
    width, height = CARROT_SIZE
    rng = np.random.default_rng (17530601)
    plate = Plate (width, height)

    lift = -55                       # moves the whole specimen up the sheet

    def at (x, y):
        return (x, y + lift)

    stem = bezier (at (560, 1565), at (615, 1250), at (535, 860), at (585, 528), 300)
    foot_direction = stem[1] - stem[0]

    # the lowest leaves spread from near the foot of the stalk, behind it
    draw_leaf (plate, point_on (stem, 0.05), math.radians (200), 360, rng, turn=-0.6, droop=-0.5)
    draw_leaf (plate, point_on (stem, 0.09), math.radians (-22), 320, rng, turn=0.6, droop=0.5)
    # the big lower leaf behind the stem, and the branch that has gone to seed
    draw_leaf (plate, point_on (stem, 0.20), math.radians (214), 430, rng, turn=-0.35, droop=-0.25)
    nest_branch = bezier (point_on (stem, 0.47), at (470, 990), at (330, 990), at (300, 850), 120)
    draw_stalk (plate, nest_branch, 4.6, 3.2, rng, hairs=0.8, ribs=2)
    draw_nest (plate, at (296, 852), 114, 30, -8, rng)

    draw_stalk (plate, stem, 9.5, 5.5, rng, hairs=1.0, ribs=3)
    draw_cut_end (plate, stem[0], math.atan2 (foot_direction[1], foot_direction[0]), 9.5, rng)

    # in front of the stem: a lower leaf, the branch with a young umbel, upper leaves
    draw_leaf (plate, point_on (stem, 0.32), math.radians (-36), 380, rng, turn=0.45, droop=0.2)
    bud_branch = bezier (point_on (stem, 0.70), at (650, 740), at (780, 700), at (830, 660), 120)
    draw_stalk (plate, bud_branch, 3.8, 2.6, rng, hairs=0.8, ribs=2)
    draw_leaf (plate, point_on (stem, 0.58), math.radians (-40), 210, rng, turn=0.3)
    draw_umbel (plate, at (830, 660), 80, 62, 34, 22, 13, 22, rng, bracts=9, buds=True,
                purple_centre=False, dome=0.35)
    draw_leaf (plate, point_on (stem, 0.80), math.radians (200), 150, rng, turn=-0.4)

    # the main umbel crowns the stem
    draw_umbel (plate, at (585, 528), 330, 165, 24, -3, 64, 46, rng)

    paint, ink = plate.finish ()
    return watercolour (paint, ink, rng)


def watercolour (paint, ink, rng):
    """Turns flat fills into washes: soft-edged, uneven, darker where the pigment
    dried at the rim of a wash, speckled with granulation, and drifting between
    warmer and cooler mixes across the sheet."""
    h, w = ink.shape
    premultiplied = np.stack ([gaussian_blur (paint[..., c], 0.8) for c in range (4)], axis=2)
    alpha = premultiplied[..., 3]
    colour = premultiplied[..., :3] / np.maximum (alpha, 1e-6)[..., None]
    sharp = paint[..., 3]

    edge = np.clip (sharp - gaussian_blur (sharp, 3.0), 0, 1)
    wash = 0.84 + 0.16 * fractal_noise (h, w, 50, 3, rng)
    grain = 1 + 0.06 * fractal_noise (h, w, 2, 2, rng) + 0.05 * fractal_noise (h, w, 12, 2, rng)
    warm = fractal_noise (h, w, 160, 2, rng)
    drift = np.stack ([1 + 0.05 * warm, 1 + 0.015 * warm, 1 - 0.05 * warm], axis=2)
    colour = colour * drift * grain[..., None] * (1 - 0.45 * edge)[..., None]
    alpha = np.clip (alpha * wash + 0.35 * edge, 0, 1)

    ink_alpha = np.clip (ink * 0.96, 0, 1)
    out_alpha = ink_alpha + alpha * (1 - ink_alpha)
    out = (INK * ink_alpha[..., None] + colour * (alpha * (1 - ink_alpha))[..., None]) / np.maximum (out_alpha, 1e-6)[..., None]
    return np.concatenate ([out, out_alpha[..., None] * 255], axis=2)


# ----------------------------------------------------------------------------

def main ():
    here = os.path.dirname (os.path.abspath (__file__))
    out_dir = sys.argv[1] if len (sys.argv) > 1 else os.path.join (here, os.pardir, "web", "img")
    os.makedirs (out_dir, exist_ok=True)
    save_png (make_paper (), os.path.join (out_dir, "paper.jpg"))
    save_png (make_carrot (), os.path.join (out_dir, "carrot.png"))


if __name__ == "__main__":
    main ()
