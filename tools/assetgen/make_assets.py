"""Generates the asset pack: assets/ (fonts, audio, textures, theme), assets.zip and a contact sheet.

Deterministic; does nothing when the stamp (a hash of the generator and its inputs) is current."""

import argparse
import fcntl
import hashlib
import os
import sys
import time
from multiprocessing import Pool
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import manifest  # noqa: E402

CONTACT_SHEET = "contact_sheet.png"
STAMP = ".stamp"


def _texture_task(path, root):
    import effects
    import ships
    import space
    from imaging import save_png

    name = Path(path).stem
    if name == "nebula":
        img = space.nebula()
    elif name.startswith("planet_"):
        kind = name[len("planet_"):]
        img = space.planet(kind, seed=manifest.PLANET_KINDS.index(kind))
    elif name == "armies":
        img = effects.icon_armies()
    elif name == "fuelstation":
        img = effects.icon_fuel()
    elif name == "repair":
        img = effects.icon_repair()
    elif name.startswith("team"):
        img = effects.team_image(int(name[4]))
    elif name == "torpedo_sheet":
        img = effects.torpedo_sheet()
    else:
        faction, cls = name.rsplit("_", 1)
        img = ships.ship(faction, cls)
    # The big noisy picture compresses little better at the slowest level.
    save_png(img, root / path, level=6 if name == "nebula" else 9)
    return path


def _explosion_row(row):
    import numpy as np

    import effects

    return row, (np.clip(effects.explosion_row(row), 0, 1) * 255 + 0.5).astype(np.uint8)


def _audio_task(path, root):
    import audio

    if path in audio.MUSIC:
        audio.make_music(path, root)
    else:
        audio.make_effect(path, root)
    return path


def _run(task):
    kind, arg, root = task
    if kind == "texture":
        return kind, _texture_task(arg, root)
    if kind == "explosion":
        return kind, _explosion_row(arg)
    return kind, _audio_task(arg, root)


VERBOSE = False


def _log(text):
    if VERBOSE:
        print("make-assets: " + text, flush=True)


def stamp_of(project):
    import pack

    h = hashlib.sha256()
    sources = sorted(HERE.glob("*.py")) + [project / "scripts" / "make-assets"]
    for p in sources + pack.font_sources():
        h.update(str(p.relative_to(project) if p.is_relative_to(project) else p).encode())
        h.update(p.read_bytes())
    return h.hexdigest()


def up_to_date(project, root, stamp):
    outputs = [root / p for p in manifest.ALL] + [project / "assets.zip", root / CONTACT_SHEET]
    stamp_file = root / STAMP
    return stamp_file.is_file() and stamp_file.read_text().strip() == stamp and all(p.is_file() for p in outputs)


def generate(project, root, jobs):
    import numpy as np
    from PIL import Image

    import effects
    import pack

    started = time.time()
    root.mkdir(parents=True, exist_ok=True)
    (root / STAMP).unlink(missing_ok=True)
    pack.write_fonts(root)
    pack.write_theme(root)
    # Slow items first so the pool stays busy to the end.
    tasks = [("explosion", r, root) for r in range(effects.EXPLOSION_GRID)]
    tasks += [("texture", "textures/nebula.png", root)]
    tasks += [("audio", p, root) for p in manifest.MUSIC]
    tasks += [("texture", p, root) for p in manifest.TEXTURES
              if p not in ("textures/nebula.png", "textures/ship_explosion_sheet.png")]
    tasks += [("audio", p, root) for p in manifest.EFFECTS]
    rows = {}
    with Pool(jobs) as pool:
        for kind, result in pool.imap_unordered(_run, tasks):
            if kind == "explosion":
                rows[result[0]] = result[1]
            else:
                _log(f"{result} at {time.time() - started:.1f} s")
    sheet = np.concatenate([rows[r] for r in range(effects.EXPLOSION_GRID)], axis=0)
    from imaging import save_png
    save_png(Image.fromarray(sheet, "RGBA"), root / "textures/ship_explosion_sheet.png", level=6)
    _log(f"explosion sheet at {time.time() - started:.1f} s")
    pack.write_zip(root, project / "assets.zip")
    _log(f"zip at {time.time() - started:.1f} s")
    pack.write_contact_sheet(root, root / CONTACT_SHEET)
    print(f"make-assets: generated {len(manifest.ALL)} files in {time.time() - started:.1f} s", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--project", type=Path, default=HERE.parent.parent, help="project root")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--force", action="store_true", help="regenerate even when up to date")
    parser.add_argument("--verbose", action="store_true", help="report each file as it is done")
    args = parser.parse_args()
    global VERBOSE
    VERBOSE = args.verbose
    project = args.project.resolve()
    root = project / "assets"
    root.mkdir(parents=True, exist_ok=True)
    # Builds of several presets may start the generator at once; one generates, the others wait.
    with open(root / ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        stamp = stamp_of(project)
        if not args.force and up_to_date(project, root, stamp):
            return 0
        generate(project, root, args.jobs)
        (root / STAMP).write_text(stamp + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
