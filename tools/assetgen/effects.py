"""Animated sheets (torpedo, ship explosion), planet icons and team images."""

import numpy as np
from PIL import Image

import noise
import sdf
import ships
from imaging import add_glow, grid, hexrgb, over, ramp, smoothstep, to_image

TORPEDO_CELL = 64
TORPEDO_FRAMES = 30
TORPEDO_FLIGHT = 20
EXPLOSION_CELL = 512
EXPLOSION_GRID = 7


def torpedo_sheet():
    """30 cells of 64x64 in one row: 20 flight cells of a pulsing orb, then 10 of its burst.

    Drawn near white so the faction tint colours it."""
    n = TORPEDO_CELL
    x, y = grid(n, n, 1.0)
    r = np.hypot(x, y)
    ang = np.arctan2(y, x)
    cells = []
    for i in range(TORPEDO_FRAMES):
        out = np.zeros((n, n, 4), np.float32)
        if i < TORPEDO_FLIGHT:
            ph = 2 * np.pi * i / TORPEDO_FLIGHT
            pulse = 0.5 + 0.5 * np.sin(ph)
            core = np.exp(-(r / (0.16 + 0.04 * pulse)) ** 2)
            halo = np.exp(-(r / (0.42 + 0.08 * pulse)) ** 2) * 0.55
            spikes = np.clip(np.cos(4 * (ang + ph / 4)), 0, 1) ** 8 * np.exp(-r / 0.35) * 0.6
            spikes2 = np.clip(np.cos(3 * (ang - ph / 2)), 0, 1) ** 12 * np.exp(-r / 0.5) * 0.35
            light = core + halo + spikes + spikes2
            col = ramp(np.clip(light, 0, 1), [(0, "#9fb8ff"), (0.6, "#dfe8ff"), (1, "#ffffff")])
        else:
            t = (i - TORPEDO_FLIGHT + 1) / (TORPEDO_FRAMES - TORPEDO_FLIGHT)
            fade = (1 - t) ** 1.5
            rad = 0.25 + 0.65 * (1 - (1 - t) ** 2)
            turb = noise.fbm3(x * 4, y * 4, np.full_like(x, t * 3), 4, 77)
            ball = smoothstep(rad, rad * 0.3, r + (turb - 0.5) * 0.35) * fade
            ring = np.exp(-((r - rad * 1.05) / 0.06) ** 2) * fade * 0.8
            flash = np.exp(-(r / 0.3) ** 2) * max(0.0, 1 - t * 3)
            light = ball + ring + flash
            col = ramp(np.clip(ball * 1.4 + flash, 0, 1), [(0, "#b0b0c0"), (0.5, "#fff0d0"), (1, "#ffffff")])
        out[..., :3] = col
        # A clear border keeps neighbouring cells from bleeding in when the sheet is sampled.
        edge = smoothstep(0.96, 0.84, np.maximum(np.abs(x), np.abs(y)))
        out[..., 3] = np.clip(light, 0, 1) * edge
        cells.append(out)
    return to_image(np.concatenate(cells, axis=1))


def _upscale(a, n):
    return np.asarray(Image.fromarray(a.astype(np.float32), "F").resize((n, n), Image.BICUBIC))


def explosion_cells(first, count):
    """Cells `first` .. `first + count - 1` of the 49-cell ship explosion, side by side."""
    n = EXPLOSION_CELL
    total = EXPLOSION_GRID * EXPLOSION_GRID
    x, y = grid(n, n, 1.0)
    hx, hy = grid(n // 2, n // 2, 1.0)
    r = np.hypot(x, y)
    ang = np.arctan2(y, x)
    rng = np.random.default_rng(5)
    debris = [(rng.uniform(0, 2 * np.pi), rng.uniform(0.55, 1.0), rng.uniform(0.006, 0.014)) for _ in range(18)]
    out = []
    for i in range(first, first + count):
        t = i / (total - 1)
        img = np.zeros((n, n, 4), np.float32)
        radius = 0.14 + 0.72 * (1 - (1 - t) ** 3)
        warp = _upscale(noise.fbm3(hx * 2.5, hy * 2.5, np.full_like(hx, t * 2.2), 5, 31), n) - 0.5
        fine = _upscale(noise.fbm3(hx * 7, hy * 7, np.full_like(hx, 1 + t * 4), 4, 32), n) - 0.5
        rr = r / radius + warp * 0.6 + fine * 0.3
        density = smoothstep(1.0, 0.3, rr)
        # Billows: bright crests and darker folds inside the ball.
        billow = 0.75 + 0.5 * np.abs(fine) * 2
        heat = np.clip((1 - t * 1.1) * (1.35 - rr * 0.9) + fine * 0.35, 0, 1) * np.clip(billow, 0, 1.2)
        col = ramp(heat, [(0, "#2a2422"), (0.25, "#6a2a12"), (0.45, "#c8401a"), (0.65, "#ff8a1e"),
                          (0.85, "#ffd35a"), (1, "#fffbe8")])
        fade = smoothstep(1.0, 0.55, t)
        smoke_alpha = density * fade * (0.55 + 0.45 * heat)
        img[..., :3] = col
        img[..., 3] = np.clip(smoke_alpha, 0, 1)
        if t < 0.3:
            s = t / 0.3
            ring_r = 0.2 + 0.75 * s
            ring = np.exp(-((r - ring_r) / (0.02 + 0.05 * s)) ** 2) * (1 - s) * (0.7 + 0.3 * np.cos(ang * 9 + warp * 6))
            add_glow(img, hexrgb("#bfe0ff"), ring)
        flash = np.exp(-(r / (0.18 + t)) ** 2) * max(0.0, 1 - t * 5) * 1.5
        add_glow(img, hexrgb("#fff6e0"), flash)
        for a, speed, size in debris:
            d = 0.1 + speed * 0.85 * (1 - (1 - t) ** 2)
            cx, cy = d * np.cos(a), d * np.sin(a)
            strength = max(0.0, 1 - t * 1.8)
            if strength <= 0:
                continue
            # Only the window around the streak is touched.
            c0 = int(np.clip((cx + 1) / 2 * n - 40, 0, n))
            c1 = int(np.clip((cx + 1) / 2 * n + 40, 0, n))
            r0 = int(np.clip((1 - cy) / 2 * n - 40, 0, n))
            r1 = int(np.clip((1 - cy) / 2 * n + 40, 0, n))
            if c1 <= c0 or r1 <= r0:
                continue
            wx, wy = x[r0:r1, c0:c1], y[r0:r1, c0:c1]
            trail = sdf.capsule(wx, wy, cx, cy, cx - np.cos(a) * 0.05, cy - np.sin(a) * 0.05, size, size * 0.3)
            glow = np.exp(-np.clip(trail, 0, None) / 0.006) * strength
            add_glow(img[r0:r1, c0:c1], hexrgb("#ffc060"), glow)
        # Keep the cell edge clear so neighbouring cells never bleed in when sampled.
        edge = smoothstep(1.0, 0.94, np.maximum(np.abs(x), np.abs(y)))
        img[..., 3] *= edge
        out.append(img)
    return np.concatenate(out, axis=1)


def explosion_row(row):
    return explosion_cells(row * EXPLOSION_GRID, EXPLOSION_GRID)


def _badge(size, ring_color, fill_top, fill_bottom, scale=1.0):
    x, y = grid(size, size, 1.0)
    x, y = x / scale, y / scale
    px = 2.0 / size / scale
    out = np.zeros((size, size, 4), np.float32)
    back = ramp(0.5 - y * 0.5, [(0, fill_top), (1, fill_bottom)])
    rgb, a = sdf.shade(sdf.circle(x, y, 0, 0, 0.93), px, back, bevel=0.12, dome=True, gloss=0.3)
    over(out, rgb, a)
    ring = np.abs(np.hypot(x, y) - 0.86) - 0.06
    rgb, a = sdf.shade(ring, px, hexrgb(ring_color), bevel=0.05, dome=True, gloss=0.8)
    over(out, rgb, a)
    return out, x, y, px


def icon_armies(size=256):
    out, x, y, px = _badge(size, "#c8b070", "#5a6a3a", "#2e3a1e")
    ax = np.abs(x)
    for i in range(3):
        yy = 0.38 - i * 0.3
        chev = sdf.polygon(ax, y, [(0.0, yy), (0.5, yy - 0.28), (0.5, yy - 0.12), (0.0, yy + 0.16)])
        rgb, a = sdf.shade(chev, px, hexrgb("#f2e6c0"), bevel=0.04, gloss=0.6)
        over(out, rgb, a)
    return to_image(out)


def icon_fuel(size=256):
    out, x, y, px = _badge(size, "#f0b040", "#6a3a10", "#3a1e08")
    drop = sdf.smooth_union(sdf.circle(x, y, 0, -0.15, 0.36), sdf.polygon(x, y, [(0, 0.62), (0.3, 0.0), (-0.3, 0.0)]), 0.08)
    rgb, a = sdf.shade(drop, px, hexrgb("#ffb020"), bevel=0.3, dome=True, gloss=1.0)
    over(out, rgb, a)
    bolt = sdf.polygon(x, y, [(0.05, 0.12), (-0.12, -0.17), (0.0, -0.17), (-0.06, -0.42), (0.13, -0.1), (0.01, -0.1)])
    rgb, a = sdf.shade(bolt, px, hexrgb("#fff4c0"), bevel=0.02, gloss=0.5)
    over(out, rgb, a)
    return to_image(out)


def icon_repair(size=256):
    """A translucent ring with a wrench: it also overlays ships while they repair."""
    x, y = grid(size, size, 1.0)
    px = 2.0 / size
    out = np.zeros((size, size, 4), np.float32)
    ring = np.abs(np.hypot(x, y) - 0.86) - 0.07
    rgb, a = sdf.shade(ring, px, hexrgb("#40d890"), bevel=0.06, dome=True, gloss=0.8)
    over(out, rgb, a * 0.9)
    disc = sdf.circle(x, y, 0, 0, 0.78)
    over(out, hexrgb("#103a28") * np.ones_like(out[..., :3]), np.clip(-disc / px, 0, 1) * 0.35)
    c, s = np.cos(-np.pi / 4), np.sin(-np.pi / 4)
    u, v = x * c - y * s, x * s + y * c
    handle = sdf.box(u, v, 0, -0.12, 0.09, 0.42, 0.08)
    head = sdf.subtract(sdf.circle(u, v, 0, 0.38, 0.24), sdf.box(u, v, 0, 0.55, 0.09, 0.2))
    wrench = sdf.subtract(sdf.union(handle, head), sdf.circle(u, v, 0, -0.44, 0.04))
    rgb, a = sdf.shade(wrench, px, hexrgb("#e8fff4"), bevel=0.06, gloss=0.9)
    over(out, rgb, a)
    return to_image(out)


TEAM_COLORS = {1: ("human", "#4da3ff"), 2: ("glies", "#4cd98a"), 3: ("trappist", "#ff8a3d"), 4: ("wasp", "#ffd23f")}


def team_image(team, size=512):
    faction, color = TEAM_COLORS[team]
    top = hexrgb(color) * 0.35
    bottom = hexrgb(color) * 0.08
    out, x, y, px = _badge(size, color, "#%02x%02x%02x" % tuple(int(v * 255) for v in top),
                           "#%02x%02x%02x" % tuple(int(v * 255) for v in bottom))
    rng = np.random.default_rng(team)
    inside = np.hypot(x, y) < 0.78
    for _ in range(60):
        sx, sy = rng.uniform(-0.8, 0.8, 2)
        st = np.exp(-((x - sx) ** 2 + (y - sy) ** 2) / (2 * (0.004 + 0.006 * rng.random()) ** 2)) * inside
        add_glow(out, hexrgb("#ffffff"), st * rng.uniform(0.3, 0.9))
    ship = np.asarray(ships.ship(faction, "cs", side=size, fill=0.62)).astype(np.float32) / 255
    over(out, ship[..., :3], ship[..., 3])
    return to_image(np.clip(out, 0, 1))
