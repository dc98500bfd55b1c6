"""Signed distance fields (negative inside) over coordinate arrays, and a shaded-part renderer."""

import numpy as np

from imaging import hexrgb, smoothstep


def circle(x, y, cx, cy, r):
    return np.hypot(x - cx, y - cy) - r


def ellipse(x, y, cx, cy, rx, ry):
    k = np.hypot((x - cx) / rx, (y - cy) / ry)
    return (k - 1) * min(rx, ry)


def capsule(x, y, ax, ay, bx, by, ra, rb=None):
    """A segment from a to b, with radius ra at a and rb at b."""
    rb = ra if rb is None else rb
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    t = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0, 1)
    return np.hypot(px - dx * t, py - dy * t) - (ra + (rb - ra) * t)


def box(x, y, cx, cy, hw, hh, r=0.0):
    qx = np.abs(x - cx) - hw + r
    qy = np.abs(y - cy) - hh + r
    return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - r


def polygon(x, y, pts):
    pts = [tuple(map(float, p)) for p in pts]
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    s = np.ones_like(x)
    n = len(pts)
    for i in range(n):
        jx, jy = pts[i - 1]
        ix, iy = pts[i]
        ex, ey = jx - ix, jy - iy
        wx, wy = x - ix, y - iy
        t = np.clip((wx * ex + wy * ey) / max(ex * ex + ey * ey, 1e-12), 0, 1)
        bx, by = wx - ex * t, wy - ey * t
        d = np.minimum(d, bx * bx + by * by)
        c1 = y >= iy
        c2 = y < jy
        c3 = ex * wy > ey * wx
        flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
        s = np.where(flip, -s, s)
    return s * np.sqrt(d)


def mirror(fn, x, y, *args):
    """A shape and its mirror image across the vertical axis (args are for the right half)."""
    return fn(np.abs(x), y, *args)


def union(*ds):
    out = ds[0]
    for d in ds[1:]:
        out = np.minimum(out, d)
    return out


def smooth_union(a, b, k):
    h = np.clip(0.5 + 0.5 * (b - a) / k, 0, 1)
    return b * (1 - h) + a * h - k * h * (1 - h)


def subtract(a, b):
    return np.maximum(a, -b)


LIGHT = np.array([-0.45, 0.55, 0.7], np.float32) / np.linalg.norm([-0.45, 0.55, 0.7])


def shade(d, px, color, bevel=0.05, gloss=0.35, pattern=None, edge=0.006, edge_dark=0.45, dome=False):
    """Lights a part as a bevelled (or domed) relief. Returns (rgb, alpha).

    d: signed distance in canvas units; px: canvas units per pixel; pattern: multiplier array."""
    inside = -d
    alpha = np.clip(inside / px + 0.5, 0, 1)
    if dome:
        h = np.sqrt(np.clip(inside / bevel, 0, 1) * (2 - np.clip(inside / bevel, 0, 1)))
    else:
        h = smoothstep(0, bevel, inside)
    gy, gx = np.gradient(h * bevel)
    # np.gradient runs along rows (down) and columns (right); y grows upward on the canvas.
    nx = -gx / px
    ny = gy / px
    nz = np.ones_like(nx)
    inv = 1 / np.sqrt(nx * nx + ny * ny + nz * nz)
    nx, ny, nz = nx * inv, ny * inv, nz * inv
    ndl = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
    hx, hy, hz = LIGHT[0], LIGHT[1], LIGHT[2] + 1
    hn = np.sqrt(hx * hx + hy * hy + hz * hz)
    highlight = np.clip((nx * hx + ny * hy + nz * hz) / hn, 0, 1) ** 24 * gloss
    base = hexrgb(color) if isinstance(color, str) else color
    rgb = base * (0.35 + 0.75 * np.clip(ndl, 0, 1))[..., None]
    if pattern is not None:
        rgb = rgb * pattern[..., None]
    rgb = rgb + highlight[..., None]
    rim = 1 - (1 - edge_dark) * (1 - smoothstep(0, edge, inside))
    rgb = rgb * rim[..., None]
    return np.clip(rgb, 0, 1), alpha
