"""Shared image helpers: float RGBA canvases, colour ramps, compositing and PNG output."""

import struct
import zlib

import numpy as np
from PIL import Image


def grid(w, h, extent=1.0):
    """Pixel-centre coordinates: x right, y up, the shorter side spanning [-extent, extent]."""
    s = min(w, h)
    xs = (np.arange(w, dtype=np.float32) + 0.5 - w / 2) * (2 * extent / s)
    ys = (h / 2 - np.arange(h, dtype=np.float32) - 0.5) * (2 * extent / s)
    return np.meshgrid(xs, ys)


def hexrgb(text):
    text = text.lstrip("#")
    return np.array([int(text[i:i + 2], 16) / 255 for i in (0, 2, 4)], dtype=np.float32)


def ramp(t, stops):
    """Piecewise-linear colour ramp: stops is a list of (position, '#rrggbb')."""
    t = np.clip(t, 0, 1)
    pos = np.array([p for p, _ in stops], dtype=np.float32)
    cols = np.stack([hexrgb(c) for _, c in stops])
    out = np.empty(t.shape + (3,), dtype=np.float32)
    for c in range(3):
        out[..., c] = np.interp(t, pos, cols[:, c])
    return out


def smoothstep(a, b, x):
    t = np.clip((x - a) / (b - a), 0, 1)
    return t * t * (3 - 2 * t)


def over(dst, rgb, alpha):
    """Composites straight-alpha colour `rgb` with coverage `alpha` over the RGBA canvas `dst`."""
    a = alpha[..., None]
    da = dst[..., 3:4]
    out_a = a + da * (1 - a)
    safe = np.where(out_a > 1e-6, out_a, 1)
    dst[..., :3] = (rgb * a + dst[..., :3] * da * (1 - a)) / safe
    dst[..., 3:4] = out_a
    return dst


def add_glow(dst, rgb, intensity):
    """Adds light: brightens colour and raises coverage so glows show on transparent ground."""
    i = np.clip(intensity, 0, None)[..., None]
    da = dst[..., 3:4]
    lit = dst[..., :3] * da + rgb * i
    out_a = np.clip(da + np.clip(i, 0, 1) * (1 - da), 0, 1)
    safe = np.where(out_a > 1e-6, out_a, 1)
    dst[..., :3] = np.clip(lit / safe, 0, 1)
    dst[..., 3:4] = out_a
    return dst


def to_image(rgba):
    arr = np.clip(rgba * 255 + 0.5, 0, 255).astype(np.uint8)
    mode = "RGBA" if arr.shape[2] == 4 else "RGB"
    return Image.fromarray(arr, mode)


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def filter_rows(pixels):
    """PNG-filtered rows of an 8-bit (h, w, channels) array: each row gets the filter byte and
    data of whichever of None (0), Sub (1) and Up (2) gives the smallest sum of absolute signed
    bytes. Average and Paeth are left out: undoing them is the slowest part of decoding a big
    image, and on these pictures they shrink the file by little."""
    h, w, c = pixels.shape
    rows = pixels.reshape(h, w * c)
    left = np.zeros_like(rows)
    left[:, c:] = rows[:, :-c]
    above = np.zeros_like(rows)
    above[1:] = rows[:-1]
    candidates = np.stack([rows, rows - left, rows - above])  # uint8: differences wrap mod 256
    cost = np.abs(candidates.view(np.int8).astype(np.int32)).sum(axis=2)
    best = cost.argmin(axis=0)
    out = np.empty((h, w * c + 1), dtype=np.uint8)
    out[:, 0] = best
    out[:, 1:] = candidates[best, np.arange(h)]
    return out


def save_png(img, path, level=9):
    """Writes an RGB or RGBA image as an 8-bit PNG with fast-to-undo row filters (filter_rows)."""
    path.parent.mkdir(parents=True, exist_ok=True)
    if img.mode not in ("RGB", "RGBA"):
        img.save(path, format="PNG", optimize=False, compress_level=level)
        return
    pixels = np.asarray(img, dtype=np.uint8)
    h, w, c = pixels.shape
    data = zlib.compress(filter_rows(pixels).tobytes(), level)
    header = struct.pack(">IIBBBBB", w, h, 8, 6 if c == 4 else 2, 0, 0, 0)
    step = 1 << 20
    idat = b"".join(_chunk(b"IDAT", data[i:i + step]) for i in range(0, len(data), step))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + idat + _chunk(b"IEND", b""))
