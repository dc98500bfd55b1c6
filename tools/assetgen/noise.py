"""Deterministic value noise and fractal sums over numpy arrays."""

import numpy as np


def _table(seed):
    rng = np.random.default_rng(seed)
    return rng.random(1 << 16).astype(np.float32)


def _hash(ix, iy, iz, seed):
    h = (ix * 73856093) ^ (iy * 19349663) ^ (iz * 83492791) ^ (seed * 2654435761)
    h ^= h >> 13
    h *= 1274126177
    h ^= h >> 16
    return h & 0xFFFF


def value3(x, y, z, seed=0):
    """Smooth value noise in [0, 1] at the points (x, y, z)."""
    table = _table(seed)
    x0 = np.floor(x)
    y0 = np.floor(y)
    z0 = np.floor(z)
    fx, fy, fz = x - x0, y - y0, z - z0
    ux = fx * fx * (3 - 2 * fx)
    uy = fy * fy * (3 - 2 * fy)
    uz = fz * fz * (3 - 2 * fz)
    ix = x0.astype(np.int64)
    iy = y0.astype(np.int64)
    iz = z0.astype(np.int64)
    out = 0.0
    for dz in (0, 1):
        wz = uz if dz else 1 - uz
        for dy in (0, 1):
            wy = uy if dy else 1 - uy
            for dx in (0, 1):
                wx = ux if dx else 1 - ux
                out = out + table[_hash(ix + dx, iy + dy, iz + dz, seed)] * (wx * wy * wz)
    return out


def fbm3(x, y, z, octaves=5, seed=0, lacunarity=2.0, gain=0.5):
    """Fractal sum of value noise, normalised to [0, 1]."""
    total = 0.0
    amp = 1.0
    norm = 0.0
    f = 1.0
    for o in range(octaves):
        total = total + amp * value3(x * f + o * 17.3, y * f - o * 9.1, z * f + o * 5.7, seed + o * 101)
        norm += amp
        amp *= gain
        f *= lacunarity
    return total / norm


def ridged3(x, y, z, octaves=5, seed=0):
    """Ridged fractal noise in [0, 1]: sharp crests where the noise crosses its middle."""
    total = 0.0
    amp = 1.0
    norm = 0.0
    f = 1.0
    for o in range(octaves):
        n = value3(x * f + o * 3.1, y * f + o * 7.7, z * f - o * 2.3, seed + o * 57)
        total = total + amp * (1 - np.abs(2 * n - 1)) ** 2
        norm += amp
        amp *= 0.5
        f *= 2.0
    return total / norm
