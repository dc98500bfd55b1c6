"""Ship sprites: five faction styles by six classes, nose up, on a transparent ground."""

import numpy as np

import noise
import sdf
from imaging import add_glow, grid, hexrgb, over, smoothstep, to_image
from manifest import SHIP_SIDE

# Share of the canvas a class fills; with the larger canvases the big classes are much larger.
FILL = {"sc": 0.66, "ds": 0.76, "cs": 0.84, "as": 0.86, "bs": 0.94, "sb": 0.95}

PALETTES = {
    "human": dict(hull="#d6dce6", hull2="#9fabbd", accent="#2f6fd6", glass="#5ab8ff", glow="#6ab8ff", dark="#3a4250"),
    "glies": dict(hull="#3fae8a", hull2="#2a7a66", accent="#b8ffe0", glass="#d0ff80", glow="#70ffb0", dark="#1c4a40"),
    "trappist": dict(hull="#7a5640", hull2="#5a3e30", accent="#ff8a3d", glass="#ffcf60", glow="#ff7a30", dark="#2e2019"),
    "wasp": dict(hull="#e8b81e", hull2="#b08a12", accent="#1d1a14", glass="#ff3a20", glow="#ffd040", dark="#1d1a14"),
    "pirate": dict(hull="#6a665e", hull2="#4a4640", accent="#c82828", glass="#ff5040", glow="#ff9a50", dark="#2a2622"),
}


def _hull(x, y, profile):
    """Mirrored polygon from (y, half-width) pairs listed nose to tail."""
    right = [(w, yy) for yy, w in profile]
    left = [(-w, yy) for yy, w in reversed(profile)]
    return sdf.polygon(x, y, right + left)


def _panels(x, y, seed, freq=14.0, strength=0.12):
    lines = smoothstep(0.46, 0.5, np.abs(np.mod(y * freq, 1.0) - 0.5))
    cols = smoothstep(0.47, 0.5, np.abs(np.mod(x * freq * 0.5 + 0.5, 1.0) - 0.5)) * 0.5
    grime = noise.fbm3(x * 9, y * 9, np.full_like(x, seed * 0.37), 4, seed)
    return (1 - strength * np.clip(lines + cols, 0, 1)) * (0.86 + 0.22 * grime)


class Canvas:
    def __init__(self, side, fill):
        self.side = side
        x, y = grid(side, side, 1.0)
        self.x, self.y = x / fill, y / fill
        self.px = 2.0 / side / fill
        self.rgba = np.zeros((side, side, 4), np.float32)
        self.glows = []

    def _window(self, d):
        """Row and column slices around the part's covered pixels, or None when it covers none."""
        mask = d < self.px
        rows = np.flatnonzero(mask.any(axis=1))
        if rows.size == 0:
            return None
        cols = np.flatnonzero(mask.any(axis=0))
        n = self.side
        return (slice(max(rows[0] - 3, 0), min(rows[-1] + 4, n)), slice(max(cols[0] - 3, 0), min(cols[-1] + 4, n)))

    def part(self, d, color, opacity=1.0, **kw):
        """Shades a part and lays it over the canvas; only its bounding window is computed."""
        win = self._window(d)
        if win is None:
            return
        col = hexrgb(color) if isinstance(color, str) else color
        if col.ndim == 3:
            col = col[win]
        if isinstance(kw.get("pattern"), np.ndarray):
            kw["pattern"] = kw["pattern"][win]
        rgb, a = sdf.shade(d[win], self.px, col, **kw)
        over(self.rgba[win], rgb, a * opacity)

    def translucent(self, d, color, opacity, **kw):
        self.part(d, color, opacity=opacity, **kw)

    def glow(self, cx, cy, r, color, strength=1.0, stretch=1.0):
        self.glows.append((cx, cy, r, color, strength, stretch))

    def finish(self):
        for cx, cy, r, color, strength, stretch in self.glows:
            dx = (self.x - cx) / r
            dy = (self.y - cy) / (r * stretch)
            dy = np.where(self.y > cy, dy * stretch * 2.5, dy)
            i = np.exp(-(dx * dx + dy * dy) * 2.2) * strength
            core = np.exp(-(dx * dx + dy * dy) * 9) * strength
            add_glow(self.rgba, hexrgb(color), i)
            add_glow(self.rgba, hexrgb("#ffffff"), core * 0.8)
        return to_image(np.clip(self.rgba, 0, 1))


# Per-class proportions shared by the styles: hull length and width, wing span and sweep, engines.
CLASS = {
    "sc": dict(nose=0.95, tail=-0.75, width=0.2, span=0.55, chord=0.45, engines=1),
    "ds": dict(nose=0.97, tail=-0.85, width=0.18, span=0.62, chord=0.5, engines=2),
    "cs": dict(nose=0.95, tail=-0.85, width=0.26, span=0.75, chord=0.6, engines=2),
    "as": dict(nose=0.9, tail=-0.85, width=0.36, span=0.85, chord=0.55, engines=3),
    "bs": dict(nose=0.98, tail=-0.9, width=0.3, span=0.8, chord=0.75, engines=4),
}


def _engine_xs(n, spread):
    if n == 1:
        return [0.0]
    return list(np.linspace(-spread, spread, n))


def _human(c, cls, p):
    k = CLASS[cls]
    x, y, px = c.x, c.y, c.px
    n, t, w = k["nose"], k["tail"], k["width"]
    pat = _panels(x, y, 1)
    wing = sdf.polygon(np.abs(x), y, [(w * 0.6, 0.15), (k["span"], t + 0.25), (k["span"], t + 0.05), (w * 0.8, t + 0.15)])
    c.part(wing, p["hull2"], bevel=0.03, pattern=pat)
    tip = sdf.capsule(np.abs(x), y, k["span"], t + 0.35, k["span"], t - 0.02, 0.035)
    c.part(tip, p["accent"], bevel=0.03)
    if cls in ("cs", "bs", "as"):
        nac = sdf.capsule(np.abs(x), y, w + 0.12, 0.25, w + 0.12, t + 0.05, 0.07, 0.085)
        c.part(nac, p["hull"], bevel=0.06, dome=True, pattern=pat)
        c.part(sdf.capsule(np.abs(x), y, w + 0.12, 0.22, w + 0.12, 0.05, 0.03), p["glass"], bevel=0.02, gloss=0.8)
    if cls in ("ds", "bs"):
        canard = sdf.polygon(np.abs(x), y, [(w * 0.5, n - 0.35), (w + 0.16, n - 0.6), (w + 0.16, n - 0.68), (w * 0.5, n - 0.6)])
        c.part(canard, p["hull2"], bevel=0.02, pattern=pat)
    hull = _hull(x, y, [(n, 0.0), (n - 0.25, w * 0.45), (0.2, w), (t + 0.2, w), (t, w * 0.8)])
    c.part(hull, p["hull"], bevel=0.12, pattern=pat)
    c.part(sdf.box(np.abs(x), y, 0.06, (n + t) / 2 - 0.1, 0.018, (n - t) / 2 - 0.35), p["accent"], bevel=0.01, edge=0.002)
    c.part(sdf.ellipse(x, y, 0, n - 0.42, w * 0.33, 0.14), p["glass"], bevel=0.08, gloss=1.0, dome=True)
    xs = _engine_xs(k["engines"], w * 0.55)
    for ex in xs:
        c.part(sdf.box(x, y, ex, t + 0.02, 0.06, 0.05, 0.02), p["dark"], bevel=0.02)
        c.glow(ex, t - 0.04, 0.09, p["glow"], 0.9, 1.6)
    if cls in ("cs", "bs", "as"):
        for s in (-1, 1):
            c.glow(s * (w + 0.12), t - 0.02, 0.07, p["glow"], 0.7, 1.4)


def _glies(c, cls, p):
    k = CLASS[cls]
    x, y, px = c.x, c.y, c.px
    n, t, w = k["nose"], k["tail"], k["width"]
    ax = np.abs(x)
    pat = 0.9 + 0.2 * noise.fbm3(x * 5, y * 5, np.zeros_like(x), 4, 7)
    body = sdf.ellipse(x, y, 0, (n + t) / 2 + 0.05, w * 1.05, (n - t) / 2 * 0.95)
    head = sdf.ellipse(x, y, 0, n - 0.2, w * 0.8, 0.22)
    hull = sdf.smooth_union(body, head, 0.12)
    # Crescent wings curving forward like claws.
    outer = sdf.ellipse(ax, y, w * 0.4, t * 0.2, k["span"], k["chord"] * 0.9)
    inner = sdf.ellipse(ax, y, w * 0.4, t * 0.2 - k["chord"] * 0.45, k["span"] * 0.85, k["chord"] * 0.8)
    wing = sdf.subtract(outer, inner)
    wing = np.maximum(wing, -(y - t))
    c.part(sdf.smooth_union(wing, hull, 0.08), p["hull2"], bevel=0.1, dome=True, pattern=pat, gloss=0.6)
    c.part(hull, p["hull"], bevel=0.16, dome=True, pattern=pat, gloss=0.7)
    veins = smoothstep(0.9, 0.97, noise.ridged3(x * 5, y * 5, np.full_like(x, 2.0), 3, 9))
    c.rgba[..., :3] += (veins * (c.rgba[..., 3] > 0.5))[..., None] * (hexrgb(p["accent"]) - c.rgba[..., :3]) * 0.35
    for i in range({"sc": 1, "ds": 2, "cs": 2, "as": 3, "bs": 3}[cls]):
        c.part(sdf.circle(ax, y, 0.0 if i == 0 else w * 0.45, n - 0.3 - i * 0.22, 0.05 if i == 0 else 0.04),
               p["glass"], bevel=0.04, gloss=1.0, dome=True)
    for ex in _engine_xs(k["engines"], w * 0.6):
        c.glow(ex, t + 0.05, 0.1, p["glow"], 1.0, 1.5)
    for s in (-1, 1):
        c.glow(s * (k["span"] * 0.95 + w * 0.4), t * 0.2 + 0.2, 0.05, p["accent"], 0.5)


def _trappist(c, cls, p):
    k = CLASS[cls]
    x, y, px = c.x, c.y, c.px
    n, t, w = k["nose"], k["tail"], k["width"]
    ax = np.abs(x)
    pat = _panels(x, y, 3, freq=10, strength=0.2)
    wing = sdf.polygon(ax, y, [(w * 0.5, n - 0.35), (k["span"], t + 0.1), (k["span"] * 0.7, t - 0.02), (w * 0.5, t + 0.25)])
    c.part(wing, p["hull2"], bevel=0.02, edge=0.004, pattern=pat)
    c.part(sdf.polygon(ax, y, [(k["span"] * 0.62, t + 0.32), (k["span"] * 0.95, t + 0.12), (k["span"] * 0.72, t + 0.1)]),
           p["accent"], bevel=0.01)
    hull = _hull(x, y, [(n, 0.0), (n - 0.5, w), (t + 0.35, w * 1.15), (t, w * 0.5)])
    c.part(hull, p["hull"], bevel=0.03, edge=0.004, pattern=pat, gloss=0.5)
    # A raised spine gives the faceted look.
    spine = _hull(x, y, [(n - 0.1, 0.0), (n - 0.55, w * 0.35), (t + 0.3, w * 0.45), (t + 0.15, w * 0.2)])
    c.part(spine, p["hull2"], bevel=0.015, edge=0.003, pattern=pat)
    for i in range(3 if cls in ("bs", "as") else 2):
        yy = n - 0.7 - i * 0.3
        c.part(sdf.polygon(ax, y, [(w * 0.45, yy), (w * 0.9, yy - 0.12), (w * 0.45, yy - 0.08)]), p["accent"], bevel=0.01,
               gloss=0.8)
    c.part(sdf.polygon(x, y, [(0, n - 0.2), (w * 0.22, n - 0.45), (0, n - 0.55), (-w * 0.22, n - 0.45)]), p["glass"],
           bevel=0.03, gloss=1.0)
    for ex in _engine_xs(k["engines"], w * 0.55):
        c.glow(ex, t + 0.02, 0.09, p["glow"], 1.0, 1.5)


def _wasp(c, cls, p):
    k = CLASS[cls]
    x, y, px = c.x, c.y, c.px
    n, t, w = k["nose"], k["tail"], k["width"]
    ax = np.abs(x)
    # Membrane wings first, translucent.
    for i, (ang, ln) in enumerate(((0.5, 1.0), (0.9, 0.8))):
        cy = 0.25 - i * 0.2
        dx, dy = np.cos(ang) * k["span"] * ln, -np.sin(ang) * k["span"] * ln * 0.6
        d = sdf.capsule(ax, y, w * 0.5, cy, w * 0.5 + dx, cy + dy, 0.05, 0.13 * k["chord"] / 0.5)
        c.translucent(d, "#dfe8ff", 0.5, bevel=0.02, gloss=0.9)
        vein = sdf.capsule(ax, y, w * 0.5, cy, w * 0.5 + dx * 0.95, cy + dy * 0.95, 0.006)
        c.translucent(vein, "#3a3a40", 0.7, bevel=0.005)
    abdomen = sdf.ellipse(x, y, 0, t * 0.55, w * 1.1, -t * 0.5)
    thorax = sdf.ellipse(x, y, 0, 0.25, w * 0.85, 0.28)
    head = sdf.ellipse(x, y, 0, n - 0.17, w * 0.7, 0.17)
    stripes = np.where((np.mod((y - t) * 9 / (0.4 - t) * 2, 1.0) < 0.45) & (y < 0.0), 0.12, 1.0)
    c.part(abdomen, p["hull"], bevel=0.14, dome=True, pattern=stripes, gloss=0.6)
    if cls in ("as", "bs", "cs"):
        legs = sdf.capsule(ax, y, w * 0.6, 0.2, w * 1.5, 0.55, 0.025)
        c.part(legs, p["dark"], bevel=0.02)
    c.part(thorax, p["hull2"], bevel=0.12, dome=True, gloss=0.6)
    c.part(head, p["hull"], bevel=0.1, dome=True, gloss=0.6)
    c.part(sdf.ellipse(ax, y, w * 0.38, n - 0.14, w * 0.28, 0.1), p["glass"], bevel=0.06, dome=True, gloss=1.0)
    mand = sdf.capsule(ax, y, w * 0.25, n - 0.05, w * 0.1, n + 0.06, 0.025, 0.008)
    c.part(mand, p["dark"], bevel=0.01)
    c.part(sdf.circle(x, y, 0, t + 0.02, 0.03), p["dark"], bevel=0.01)
    for ex in _engine_xs(k["engines"], w * 0.5):
        c.glow(ex, t + 0.04, 0.08, p["glow"], 0.9, 1.4)


def _pirate(c, cls, p):
    k = CLASS[cls]
    x, y, px = c.x, c.y, c.px
    n, t, w = k["nose"], k["tail"], k["width"]
    rust = noise.fbm3(x * 6, y * 6, np.full_like(x, 4.0), 5, 21)
    pat = _panels(x, y, 5, freq=9, strength=0.25)
    rusty = lambda base: hexrgb(base) * (1 - smoothstep(0.55, 0.7, rust))[..., None] + hexrgb("#8a4a2a") * smoothstep(0.55, 0.7, rust)[..., None]
    # Mismatched wings: a long one on the left, a stubby one with a pod on the right.
    lw = sdf.polygon(x, y, [(-w * 0.6, 0.1), (-k["span"], t + 0.2), (-k["span"] * 0.9, t), (-w * 0.6, t + 0.15)])
    rw = sdf.polygon(x, y, [(w * 0.6, 0.0), (k["span"] * 0.75, t + 0.3), (k["span"] * 0.7, t + 0.1), (w * 0.6, t + 0.2)])
    c.part(sdf.union(lw, rw), rusty("#4a4640"), bevel=0.02, pattern=pat)
    pod = sdf.capsule(x, y, k["span"] * 0.75, t + 0.45, k["span"] * 0.75, t + 0.05, 0.06, 0.07)
    c.part(pod, rusty("#6a665e"), bevel=0.05, dome=True, pattern=pat)
    c.part(sdf.box(x, y, -k["span"] * 0.8, t + 0.35, 0.02, 0.18), p["dark"], bevel=0.01)
    hull = _hull(x, y, [(n, w * 0.25), (n - 0.15, w * 0.7), (0.0, w), (t + 0.1, w * 0.95), (t, w * 0.7)])
    hull = sdf.union(hull, sdf.box(x, y, w * 0.4, -0.1, w * 0.55, 0.18, 0.02))
    c.part(hull, rusty("#6a665e"), bevel=0.05, pattern=pat, gloss=0.25)
    c.part(sdf.box(x, y, -w * 0.3, 0.2, w * 0.35, 0.1, 0.01), rusty("#5a5650"), bevel=0.02, pattern=pat)
    c.part(sdf.box(np.abs(x), y, w * 0.35, n - 0.35, 0.015, 0.12), p["accent"], bevel=0.01)
    c.part(sdf.box(x, y, 0, n - 0.06, w * 0.28, 0.03, 0.01), p["dark"], bevel=0.01)
    c.part(sdf.circle(x, y, w * 0.05, n - 0.3, w * 0.25), p["glass"], bevel=0.05, dome=True, gloss=0.9)
    for i, ex in enumerate(_engine_xs(k["engines"], w * 0.6)):
        c.part(sdf.box(x, y, ex, t + 0.01, 0.05 + 0.02 * (i % 2), 0.05, 0.01), p["dark"], bevel=0.01)
        c.glow(ex, t - 0.04, 0.08 + 0.03 * (i % 2), p["glow"], 0.9, 1.3)
    c.glow(k["span"] * 0.75, t + 0.02, 0.06, p["glow"], 0.7)


def _starbase(c, faction, p):
    x, y, px = c.x, c.y, c.px
    ax = np.abs(x)
    r = np.hypot(x, y)
    ang = np.arctan2(x, y)
    pat = _panels(x, y, 9, freq=12, strength=0.15)
    if faction == "human":
        ring = np.abs(r - 0.78) - 0.12
        c.part(ring, p["hull"], bevel=0.08, dome=True, pattern=pat)
        for i in range(6):
            a = i * np.pi / 3
            c.part(sdf.capsule(x, y, 0, 0, 0.78 * np.sin(a), 0.78 * np.cos(a), 0.05), p["hull2"], bevel=0.04, dome=True)
        win = (np.abs(np.mod(ang * 24 / np.pi, 1) - 0.5) < 0.18) & (np.abs(r - 0.78) < 0.025)
        c.part(sdf.circle(x, y, 0, 0, 0.3), p["hull"], bevel=0.15, dome=True, pattern=pat)
        c.part(sdf.circle(x, y, 0, 0, 0.12), p["accent"], bevel=0.06, dome=True, gloss=0.9)
        c.rgba[..., :3] = np.where(win[..., None], hexrgb(p["glass"]), c.rgba[..., :3])
        c.part(sdf.box(x, y, 0, 0.92, 0.04, 0.08, 0.02), p["accent"], bevel=0.02)
    elif faction == "glies":
        petals = None
        for i in range(5):
            a = i * 2 * np.pi / 5
            d = sdf.ellipse(x * np.cos(a) - y * np.sin(a), x * np.sin(a) + y * np.cos(a), 0, 0.55, 0.22, 0.42)
            petals = d if petals is None else sdf.smooth_union(petals, d, 0.1)
        c.part(petals, p["hull2"], bevel=0.2, dome=True, gloss=0.6)
        c.part(sdf.circle(x, y, 0, 0, 0.42), p["hull"], bevel=0.3, dome=True, gloss=0.7)
        for i in range(5):
            a = i * 2 * np.pi / 5
            c.part(sdf.circle(x, y, 0.7 * np.sin(a), 0.7 * np.cos(a), 0.06), p["glass"], bevel=0.05, dome=True, gloss=1)
        c.part(sdf.circle(x, y, 0, 0, 0.14), p["accent"], bevel=0.1, dome=True, gloss=1)
    elif faction == "trappist":
        hexa = sdf.polygon(x, y, [(0.9 * np.sin(a), 0.9 * np.cos(a)) for a in np.arange(6) * np.pi / 3])
        inner = sdf.polygon(x, y, [(0.5 * np.sin(a), 0.5 * np.cos(a)) for a in np.arange(6) * np.pi / 3 + np.pi / 6])
        c.part(sdf.subtract(hexa, inner + 0.05), p["hull"], bevel=0.04, edge=0.004, pattern=pat)
        for i in range(3):
            a = i * 2 * np.pi / 3
            c.part(sdf.capsule(x, y, 0, 0, 0.8 * np.sin(a), 0.8 * np.cos(a), 0.07), p["hull2"], bevel=0.03)
        c.part(inner + 0.15, p["hull2"], bevel=0.03, pattern=pat)
        c.part(sdf.polygon(x, y, [(0.22 * np.sin(a), 0.22 * np.cos(a)) for a in np.arange(3) * 2 * np.pi / 3]),
               p["accent"], bevel=0.03, gloss=0.9)
        for a in np.arange(6) * np.pi / 3:
            c.glow(0.86 * np.sin(a), 0.86 * np.cos(a), 0.06, p["glow"], 0.8)
    elif faction == "wasp":
        cells = None
        for q, rr in [(0, 0)] + [(np.sin(a) * 0.5, np.cos(a) * 0.5) for a in np.arange(6) * np.pi / 3]:
            d = sdf.polygon(x - q, y - rr, [(0.27 * np.sin(a), 0.27 * np.cos(a)) for a in np.arange(6) * np.pi / 3 + np.pi / 6])
            cells = d if cells is None else np.minimum(cells, d)
        c.part(sdf.circle(x, y, 0, 0, 0.85), p["dark"], bevel=0.1, dome=True)
        c.part(cells + 0.02, p["hull"], bevel=0.08, dome=True, gloss=0.7)
        c.part(sdf.circle(x, y, 0, 0, 0.1), p["glass"], bevel=0.08, dome=True, gloss=1)
    else:
        # A hollowed asteroid with bolted-on modules.
        lumps = noise.fbm3(x * 2.2, y * 2.2, np.full_like(x, 3.0), 5, 23) - 0.5
        rock = sdf.ellipse(x, y, 0, 0, 0.78, 0.7) + lumps * 0.22
        grain = 0.8 + 0.35 * noise.fbm3(x * 9, y * 9, np.full_like(x, 1.0), 5, 24)
        craters = np.ones_like(x)
        rng = np.random.default_rng(41)
        for _ in range(14):
            cx, cy, cr = rng.uniform(-0.55, 0.55), rng.uniform(-0.5, 0.5), rng.uniform(0.04, 0.12)
            d = np.hypot(x - cx, y - cy) / cr
            craters *= 1 - 0.35 * smoothstep(1.0, 0.6, d) + 0.15 * np.exp(-((d - 1.05) / 0.15) ** 2)
        c.part(rock, "#6e6258", bevel=0.25, dome=True, pattern=grain * craters, gloss=0.1)
        rust = noise.fbm3(x * 6, y * 6, np.full_like(x, 1.0), 5, 25)
        metal = lambda b: hexrgb(b) * (1 - smoothstep(0.55, 0.7, rust))[..., None] + hexrgb("#8a4a2a") * smoothstep(0.55, 0.7, rust)[..., None]
        c.part(sdf.box(x, y, -0.2, 0.25, 0.22, 0.12, 0.02), metal("#5a5650"), bevel=0.03, pattern=pat)
        c.part(sdf.box(x, y, 0.3, -0.2, 0.14, 0.2, 0.02), metal("#4a4640"), bevel=0.03, pattern=pat)
        c.part(sdf.capsule(x, y, 0.25, 0.45, 0.95, 0.85, 0.035), p["dark"], bevel=0.02)
        c.part(sdf.capsule(x, y, -0.4, -0.35, -0.9, -0.8, 0.03), p["dark"], bevel=0.02)
        c.part(sdf.circle(x, y, -0.35, -0.2, 0.13), metal("#6a665e"), bevel=0.1, dome=True, gloss=0.4)
        c.part(sdf.circle(x, y, -0.35, -0.2, 0.06), p["accent"], bevel=0.05, dome=True, gloss=0.9)
        c.part(sdf.box(x, y, -0.2, 0.25, 0.12, 0.03, 0.01), p["glass"], bevel=0.01, gloss=0.8)
        for gx, gy in ((0.95, 0.85), (-0.9, -0.8), (0.3, -0.42), (-0.05, 0.55)):
            c.glow(gx, gy, 0.06, p["glow"], 0.8)


TURRETS = {"cs": [0.0], "as": [0.15, -0.3], "bs": [0.3, -0.05, -0.4]}


def _turrets(c, cls, p):
    """Gun turrets along the hull of the bigger metal classes: pairs of domes with twin barrels."""
    k = CLASS[cls]
    w = k["width"]
    for yy in TURRETS.get(cls, []):
        for s in (-1, 1):
            tx = s * w * 0.5
            r = 0.05 if cls != "bs" else 0.055
            for b in (-1, 1):
                barrel = sdf.capsule(c.x, c.y, tx + b * r * 0.35, yy, tx + b * r * 0.35, yy + r * 2.4, r * 0.18)
                c.part(barrel, p["dark"], bevel=0.01, gloss=0.5)
            c.part(sdf.circle(c.x, c.y, tx, yy, r), p["hull2"], bevel=0.04, dome=True, gloss=0.6)
            c.part(sdf.circle(c.x, c.y, tx, yy, r * 0.35), p["accent"], bevel=0.02, dome=True, gloss=0.8)


def _lights(c, cls, p):
    """Glowing pods along the hull of the bigger organic classes."""
    w = CLASS[cls]["width"]
    for yy in TURRETS.get(cls, []):
        for s in (-1, 1):
            c.part(sdf.circle(c.x, c.y, s * w * 0.55, yy, 0.035), p["glass"], bevel=0.03, dome=True, gloss=1.0)
            c.glow(s * w * 0.55, yy, 0.05, p["glow"], 0.35)


BUILDERS = {"human": _human, "glies": _glies, "trappist": _trappist, "wasp": _wasp, "pirate": _pirate}


def ship(faction, cls, side=None, fill=None):
    side = side or SHIP_SIDE[cls]
    c = Canvas(side, fill or FILL[cls])
    p = PALETTES[faction]
    if cls == "sb":
        _starbase(c, faction, p)
    else:
        BUILDERS[faction](c, cls, p)
        if faction in ("human", "trappist", "pirate"):
            _turrets(c, cls, p)
        else:
            _lights(c, cls, p)
    return c.finish()
