"""Fonts with their licences, the theme, the zip archive and the contact sheet."""

import json
import shutil
import struct
import subprocess
import zlib
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

import manifest

FONT_SOURCES = {
    "fonts/Orbitron-VariableFont_wght.ttf": ("/usr/share/fonts/truetype/manrope/Manrope-Medium.ttf",
                                             ["/usr/share/doc/fonts-manrope/copyright"]),
    "fonts/Roboto-Light.ttf": ("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf",
                               ["/usr/share/doc/fonts-roboto-unhinted/copyright", "/usr/share/common-licenses/Apache-2.0"]),
    "fonts/Roboto-Medium.ttf": ("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf",
                                ["/usr/share/doc/fonts-roboto-unhinted/copyright", "/usr/share/common-licenses/Apache-2.0"]),
}

# Dark, slightly blue ground; light text; team colours bright enough to read on the ground.
THEME = {
    "perf_indicator_color": "#8fe3a0",
    "focus_color": "#ffd166",
    "background_color": "#0b1020",
    "text_color": "#e6edf7",
    "text_box_background_color": "#18223ae6",
    "button_pressed_color": "#2e4a7a",
    "button_border_color": "#5a7bb0",
    "hover_background_color": "#223558",
    "team1_color": "#4da3ff",
    "team2_color": "#4cd98a",
    "team3_color": "#ff8a3d",
    "team4_color": "#ffd23f",
    "neutral_color": "#b4bcc8",
    "unknown_color": "#9a86c0",
    "error_color": "#ff5a5f",
}

ZSTD_ENTRY = "themes/default.json"
DOS_TIME, DOS_DATE = 0, (2024 - 1980) << 9 | 1 << 5 | 1


def licence_path(font):
    return font[: -len(".ttf")] + ".LICENSE.txt"


def font_sources():
    """Every file the fonts are copied from (the stamp covers them)."""
    return [Path(p) for src, lic in FONT_SOURCES.values() for p in [src, *lic]]


def write_fonts(root):
    for dest, (src, licences) in FONT_SOURCES.items():
        out = root / dest
        out.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(src, out)
        text = f"{Path(dest).name} is a copy of {src} from Debian.\n\n"
        text += "\n\n".join(Path(p).read_text(encoding="utf-8") for p in licences)
        (root / licence_path(dest)).write_text(text, encoding="utf-8")


def write_theme(root):
    out = root / manifest.THEME
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(THEME, indent=2) + "\n", encoding="utf-8")


def _zstd(data):
    return subprocess.run(["zstd", "-q", "-19", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


def write_zip(root, dest):
    """Writes the archive: every pack file under "assets/", deflated, one entry with Zstandard."""
    names = list(manifest.ALL) + [licence_path(f) for f in manifest.FONTS]
    body = bytearray()
    central = bytearray()
    for name in names:
        data = (root / name).read_bytes()
        crc = zlib.crc32(data) & 0xFFFFFFFF
        if name == ZSTD_ENTRY:
            method, version, packed = 93, 63, _zstd(data)
        else:
            c = zlib.compressobj(6, zlib.DEFLATED, -15)
            method, version, packed = 8, 20, c.compress(data) + c.flush()
        entry = ("assets/" + name).encode("utf-8")
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, version, 0, method, DOS_TIME, DOS_DATE, crc, len(packed),
                            len(data), len(entry), 0)
        body += entry + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x0314, version, 0, method, DOS_TIME, DOS_DATE, crc,
                               len(packed), len(data), len(entry), 0, 0, 0, 0, 0o100644 << 16, offset)
        central += entry
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(names), len(names), len(central), len(body), 0)
    tmp = dest.with_suffix(".zip.tmp")
    tmp.write_bytes(bytes(body + central + end))
    tmp.replace(dest)


def write_contact_sheet(root, dest):
    """One picture of every texture, each on a labelled tile, for looking the pack over."""
    tile, label_h, cols = 256, 22, 8
    font = ImageFont.truetype(str(root / "fonts/Roboto-Medium.ttf"), 14)
    small = [p for p in manifest.TEXTURES if p not in ("textures/torpedo_sheet.png", "textures/ship_explosion_sheet.png")]
    rows = (len(small) + cols - 1) // cols
    width = cols * tile
    torpedo_h = width * 64 // 1920
    expl = 1024
    height = rows * (tile + label_h) + (torpedo_h + label_h) + (expl + label_h)
    sheet = Image.new("RGBA", (width, height), (11, 16, 32, 255))
    draw = ImageDraw.Draw(sheet)
    checker = Image.new("RGBA", (tile, tile), (20, 26, 44, 255))
    cd = ImageDraw.Draw(checker)
    for i in range(0, tile, 32):
        for j in range(0, tile, 32):
            if (i + j) // 32 % 2:
                cd.rectangle([i, j, i + 31, j + 31], fill=(26, 33, 54, 255))
    for n, path in enumerate(small):
        x, y = (n % cols) * tile, (n // cols) * (tile + label_h)
        img = Image.open(root / path).convert("RGBA")
        img.thumbnail((tile, tile), Image.LANCZOS)
        cell = checker.copy()
        cell.alpha_composite(img, ((tile - img.width) // 2, (tile - img.height) // 2))
        sheet.paste(cell, (x, y))
        draw.text((x + 4, y + tile + 3), f"{Path(path).stem} {Image.open(root / path).size[0]}px", font=font,
                  fill=(230, 237, 247, 255))
    y = rows * (tile + label_h)
    torp = Image.open(root / "textures/torpedo_sheet.png").convert("RGBA").resize((width, torpedo_h), Image.LANCZOS)
    sheet.alpha_composite(torp, (0, y))
    draw.text((4, y + torpedo_h + 3), "torpedo_sheet 30 x 64px", font=font, fill=(230, 237, 247, 255))
    y += torpedo_h + label_h
    ex = Image.open(root / "textures/ship_explosion_sheet.png").convert("RGBA").resize((expl, expl), Image.LANCZOS)
    sheet.alpha_composite(ex, (0, y))
    draw.text((4, y + expl + 3), "ship_explosion_sheet 7 x 7 x 512px", font=font, fill=(230, 237, 247, 255))
    dest.parent.mkdir(parents=True, exist_ok=True)
    sheet.convert("RGB").save(dest, format="PNG")
