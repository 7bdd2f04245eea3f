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
    for cx, cy, radius, strength in ((610, 150, 92, 1.0), (175, 468, 66, 0.85),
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

    cream = np.array ([242, 230, 198])
    ochre = np.array ([218, 184, 124])
    deep = np.array ([178, 130, 72])
    age = np.clip (age, 0, 1.7)
    colour = np.where ((age <= 1)[..., None], mix (cream, ochre, np.clip (age, 0, 1)),
                       mix (ochre, deep, np.clip (age - 1, 0, 1)))

    rust = np.array ([156, 96, 50])
    umber = np.array ([92, 62, 36])
    colour = mix (colour, rust, np.clip (0.32 * stain_rim, 0, 0.45))
    colour = mix (colour, rust, 0.18 * halo)
    colour = mix (colour, rust, 0.6 * foxing)
    colour = mix (colour, umber, 0.72 * specks)
    colour *= (1 + texture + fold)[..., None]

    alpha = np.full ((height, width, 1), 255.0)
    return np.concatenate ([colour, alpha], axis=2)


# ----------------------------------------------------------------------------

def main ():
    here = os.path.dirname (os.path.abspath (__file__))
    out_dir = sys.argv[1] if len (sys.argv) > 1 else os.path.join (here, os.pardir, "web", "img")
    os.makedirs (out_dir, exist_ok=True)
    save_png (make_paper (), os.path.join (out_dir, "paper.jpg"))


if __name__ == "__main__":
    main ()
