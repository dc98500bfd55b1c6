"""The nebula background and the eleven planet kinds."""

import numpy as np
from PIL import Image

import noise
from imaging import grid, hexrgb, ramp, smoothstep, to_image


def _star_patch(r, sharp):
    n = int(np.ceil(r * 3)) + 1
    ax = np.arange(-n, n + 1, dtype=np.float32)
    xx, yy = np.meshgrid(ax, ax)
    d2 = xx * xx + yy * yy
    core = np.exp(-d2 / (2 * (r * 0.5) ** 2))
    halo = 0.25 * np.exp(-d2 / (2 * (r * 1.6) ** 2))
    if sharp:
        spikes = (np.exp(-np.abs(xx) * 1.2) * np.exp(-np.abs(yy) / (r * 2.5))
                  + np.exp(-np.abs(yy) * 1.2) * np.exp(-np.abs(xx) / (r * 2.5))) * 0.5
        halo = halo + spikes
    return core + halo


def nebula(size=4096, seed=11):
    base = 1024
    x, y = grid(base, base, 1.0)
    z = np.zeros_like(x)
    # Domain warp gives the clouds their swirled, filamentary look.
    wx = noise.fbm3(x * 1.5, y * 1.5, z + 3.0, 4, seed) - 0.5
    wy = noise.fbm3(x * 1.5 + 7.0, y * 1.5, z + 9.0, 4, seed + 1) - 0.5
    px, py = x + wx * 0.9, y + wy * 0.9
    a = noise.fbm3(px * 1.2, py * 1.2, z, 7, seed + 2)
    b = noise.fbm3(px * 2.1 + 4.0, py * 2.1, z + 1.0, 7, seed + 3)
    dust = noise.ridged3(px * 2.5, py * 2.5, z + 5.0, 6, seed + 4)
    # A broad diagonal band holds most of the glow, so the sky is not uniformly lit.
    band = np.exp(-((x * 0.6 + y * 0.8 + 0.15 * np.sin(x * 2.0)) ** 2) / 0.5)
    glow_a = smoothstep(0.42, 0.85, a) * (0.35 + 0.65 * band)
    glow_b = smoothstep(0.48, 0.9, b) * (0.25 + 0.75 * band)
    img = np.zeros((base, base, 3), np.float32)
    img += hexrgb("#03040b")
    img += glow_a[..., None] * hexrgb("#3b1660") * 1.4
    img += glow_b[..., None] * hexrgb("#0f5a78") * 1.5
    img += (glow_a * glow_b)[..., None] * hexrgb("#c0507a") * 1.2
    hot = smoothstep(0.7, 0.95, a * 0.5 + b * 0.5) * band
    img += hot[..., None] * hexrgb("#f0a060") * 0.35
    img *= (1 - 0.75 * smoothstep(0.55, 0.95, dust) * (0.4 + 0.6 * band))[..., None]
    pil = to_image(np.clip(img, 0, 1)).resize((size, size), Image.BICUBIC)
    out = np.asarray(pil).astype(np.float32) / 255
    rng = np.random.default_rng(seed)
    tints = [hexrgb(c) for c in ("#ffffff", "#cfe0ff", "#fff2d8", "#ffd6b0", "#b8ccff")]
    counts = [(16000, 0.45, False, 0.3), (1800, 0.8, False, 0.7), (260, 1.3, False, 1.0), (40, 2.2, True, 1.0)]
    for count, radius, sharp, bright in counts:
        patch = _star_patch(radius, sharp)
        n = patch.shape[0] // 2
        for _ in range(count):
            cx, cy = rng.integers(n, size - n, 2)
            tint = tints[rng.integers(len(tints))]
            k = bright * (0.4 + 0.6 * rng.random())
            region = out[cy - n:cy + n + 1, cx - n:cx + n + 1]
            region += patch[..., None] * tint * k
    return to_image(np.clip(out, 0, 1))


def _sphere(size, radius, tilt):
    x, y = grid(size, size, 1.0)
    x = x / radius
    y = y / radius
    r2 = x * x + y * y
    nz = np.sqrt(np.clip(1 - r2, 0, 1))
    c, s = np.cos(tilt), np.sin(tilt)
    # Surface point in the planet's own frame: tilted about the view axis.
    px = x * c - y * s
    py = x * s + y * c
    return x, y, nz, r2, (px, py, nz)


def _surface(kind, p, seed):
    px, py, pz = p
    f = lambda sc, oct, sd: noise.fbm3(px * sc, py * sc, pz * sc, oct, seed + sd)
    lat = py
    emissive = None
    if kind == "earth":
        h = f(1.6, 7, 0)
        land = smoothstep(0.5, 0.53, h)
        ocean = ramp(h / 0.5, [(0, "#06204a"), (0.8, "#0b4a8a"), (1, "#1d74b5")])
        ground = ramp((h - 0.5) * 4 + f(5, 4, 3) * 0.3, [(0, "#3f7a35"), (0.35, "#5f8a3a"), (0.6, "#8a7a4a"), (1, "#d8d2c8")])
        col = ocean * (1 - land[..., None]) + ground * land[..., None]
        ice = smoothstep(0.78, 0.86, np.abs(lat) + f(4, 3, 5) * 0.15)
        col = col * (1 - ice[..., None]) + hexrgb("#eef4ff") * ice[..., None]
        clouds = smoothstep(0.52, 0.72, noise.fbm3(px * 2.5 + 9, py * 5.0, pz * 2.5, 6, seed + 9))
        col = col * (1 - 0.85 * clouds[..., None]) + hexrgb("#ffffff") * 0.85 * clouds[..., None]
        atmo = "#6fb4ff"
    elif kind == "desert":
        # Ochre dune seas broken by dark rocky plateaus and canyons.
        h = f(2.0, 6, 0)
        dunes = 0.5 + 0.5 * np.sin(py * 60 + px * 12 + h * 14)
        col = ramp(h * 0.85 + dunes * 0.15, [(0, "#8a3e18"), (0.4, "#c2682c"), (0.7, "#e09a50"), (1, "#f2c88a")])
        mesa = smoothstep(0.6, 0.64, f(3.0, 5, 5))
        col = col * (1 - mesa[..., None]) + ramp(f(8, 3, 6), [(0, "#3a2216"), (1, "#6a4430")]) * mesa[..., None]
        canyon = smoothstep(0.8, 0.92, noise.ridged3(px * 3, py * 3, pz * 3, 5, seed + 3))
        col = col * (1 - 0.6 * canyon[..., None])
        atmo = "#ffb070"
    elif kind == "gas":
        t = lat * 3.2 + (f(1.5, 5, 0) - 0.5) * 1.4
        col = ramp(0.5 + 0.5 * np.sin(t * 5.0), [(0, "#8a4e2a"), (0.3, "#c98a55"), (0.6, "#e8cfa0"), (1, "#f6ecd6")])
        storm = np.exp(-(((px - 0.35) / 0.2) ** 2 + ((py + 0.3) / 0.11) ** 2))
        col = col * (1 - storm[..., None]) + ramp(f(8, 3, 4), [(0, "#a03a20"), (1, "#e07040")]) * storm[..., None]
        atmo = "#ffd9a0"
    elif kind == "gliese":
        # An ocean world under a red dwarf: violet seas, dark magenta islands, pale clouds.
        h = f(1.8, 6, 0)
        land = smoothstep(0.56, 0.6, h)
        col = ramp(h, [(0, "#1a0d3a"), (0.5, "#3a2a80"), (1, "#6a50b0")]) * (1 - land[..., None])
        col += ramp(f(4, 4, 2), [(0, "#4a1030"), (1, "#9a3a50")]) * land[..., None]
        clouds = smoothstep(0.55, 0.75, noise.fbm3(px * 3 + 2, py * 6, pz * 3, 5, seed + 7))
        col = col * (1 - 0.7 * clouds[..., None]) + hexrgb("#e8c8ff") * 0.7 * clouds[..., None]
        atmo = "#c090ff"
    elif kind == "ice":
        h = f(2.2, 6, 0)
        col = ramp(h, [(0, "#7aa6c8"), (0.5, "#c8e4f4"), (1, "#ffffff")])
        cracks = smoothstep(0.9, 0.97, noise.ridged3(px * 4, py * 4, pz * 4, 4, seed + 3))
        col = col * (1 - 0.45 * cracks[..., None]) + hexrgb("#2a6aa0") * 0.45 * cracks[..., None]
        atmo = "#bfe6ff"
    elif kind == "jungle":
        h = f(2.0, 7, 0)
        col = ramp(h, [(0, "#0c3a18"), (0.45, "#1f6a25"), (0.7, "#4a9a30"), (1, "#9ac060")])
        rivers = smoothstep(0.93, 0.98, noise.ridged3(px * 2.5, py * 2.5, pz * 2.5, 4, seed + 2))
        col = col * (1 - rivers[..., None]) + hexrgb("#2a80a0") * rivers[..., None]
        clouds = smoothstep(0.5, 0.7, noise.fbm3(px * 3 + 5, py * 4, pz * 3, 6, seed + 8))
        col = col * (1 - 0.75 * clouds[..., None]) + hexrgb("#f4fff4") * 0.75 * clouds[..., None]
        atmo = "#90ffb0"
    elif kind == "lava":
        h = f(2.0, 6, 0)
        col = ramp(h, [(0, "#140806"), (0.6, "#2e1410"), (1, "#4a2a22")])
        veins = smoothstep(0.7, 0.86, noise.ridged3(px * 3, py * 3, pz * 3, 5, seed + 4))
        pools = smoothstep(0.62, 0.7, f(2.5, 4, 6))
        heat = np.clip(veins + pools, 0, 1)
        emissive = ramp(heat, [(0, "#000000"), (0.5, "#b02006"), (0.85, "#ff6a10"), (1, "#ffc050")]) * heat[..., None]
        atmo = "#ff6030"
    elif kind == "rock":
        h = f(2.4, 7, 0)
        col = ramp(h, [(0, "#3a3634"), (0.5, "#77716a"), (1, "#b8b0a4")])
        rng = np.random.default_rng(seed)
        for _ in range(38):
            c = rng.normal(size=3)
            c /= np.linalg.norm(c)
            rad = 0.05 + 0.18 * rng.random() ** 2
            d = np.sqrt((px - c[0]) ** 2 + (py - c[1]) ** 2 + (pz - c[2]) ** 2) / rad
            bowl = smoothstep(1.0, 0.7, d) * 0.35
            rim = np.exp(-((d - 1.0) / 0.12) ** 2) * 0.25
            col = col * (1 - bowl[..., None]) + rim[..., None] * hexrgb("#d8d0c4")
        atmo = None
    elif kind == "toxic":
        t = f(1.6, 6, 0)
        swirl = noise.fbm3(px * 2 + t * 2, py * 4, pz * 2, 5, seed + 3)
        col = ramp(swirl, [(0, "#3a4a08"), (0.4, "#7a9a18"), (0.7, "#c8d040"), (1, "#f0f090")])
        atmo = "#c8ff40"
    elif kind == "trappist":
        # A tidally locked world: scorched day side, frozen night side, a habitable ring between.
        h = f(2.0, 6, 0)
        col = ramp(h, [(0, "#4a1a0e"), (0.5, "#9a4020"), (1, "#d08050")])
        seas = smoothstep(0.58, 0.62, f(1.5, 5, 2))
        col = col * (1 - seas[..., None]) + hexrgb("#1a3040") * seas[..., None]
        frozen = smoothstep(-0.3, 0.1, -px + (h - 0.5) * 0.4)
        col = col * (1 - frozen[..., None]) + ramp(h, [(0, "#9ab0c0"), (1, "#e8f0f8")]) * frozen[..., None]
        atmo = "#ffa070"
    elif kind == "wasp":
        # A hot giant with sharp dark bands and an amber glow.
        t = lat * 4.5 + (f(2.0, 5, 0) - 0.5) * 0.8
        bands = smoothstep(0.2, 0.35, np.abs(np.sin(t * 3.0)))
        col = ramp(f(3, 4, 2), [(0, "#d89010"), (1, "#ffd040")]) * bands[..., None]
        col += hexrgb("#1a1208") * (1 - bands[..., None])
        emissive = hexrgb("#ff9a20") * (0.08 * bands[..., None])
        atmo = "#ffb030"
    else:
        raise ValueError(kind)
    return col, emissive, atmo


def planet(kind, size=512, seed=0):
    radius = 0.9
    x, y, nz, r2, p = _sphere(size, radius, tilt=0.35 + 0.3 * (seed % 5))
    col, emissive, atmo = _surface(kind, p, 100 + seed * 13)
    light = np.array([-0.55, 0.5, 0.67], np.float32)
    light /= np.linalg.norm(light)
    ndl = x * light[0] + y * light[1] + nz * light[2]
    diffuse = smoothstep(-0.15, 0.6, ndl) * 0.95 + 0.04
    shaded = col * diffuse[..., None]
    if emissive is not None:
        shaded = shaded + emissive * (0.5 + 0.5 * (1 - diffuse[..., None]))
    r = np.sqrt(r2)
    px_per_unit = size / 2 / 1.0 * radius
    inside = np.clip((1 - r) * px_per_unit + 0.5, 0, 1)
    out = np.zeros((size, size, 4), np.float32)
    out[..., :3] = shaded
    out[..., 3] = inside
    if atmo is not None:
        ac = hexrgb(atmo)
        lit = smoothstep(-0.3, 0.5, (x * light[0] + y * light[1]) / np.maximum(r, 1e-3) * 0.8 + 0.1)
        rim = (np.clip(r, 0, 1) ** 6) * inside * lit * 0.8
        halo = np.exp(-np.clip(r - 1, 0, None) * 28) * (1 - inside) * lit * 0.9
        out[..., :3] = out[..., :3] * (1 - rim[..., None]) + ac * rim[..., None]
        a = out[..., 3]
        new_a = a + halo * (1 - a)
        safe = np.where(new_a > 1e-6, new_a, 1)
        out[..., :3] = (out[..., :3] * a[..., None] + ac * (halo * (1 - a))[..., None]) / safe[..., None]
        out[..., 3] = new_a
    return to_image(np.clip(out, 0, 1))
