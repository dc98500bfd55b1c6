"""Music loops and sound effects: tones built sample-exact, shaped by sox, encoded by lame."""

import functools
import subprocess
import tempfile
import wave
from pathlib import Path

import numpy as np

RATE = 44100


def _write_wav(path, samples):
    data = np.clip(samples, -1, 1)
    if data.ndim == 1:
        data = data[:, None]
    pcm = (data * 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(pcm.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def _read_wav(path):
    with wave.open(str(path), "rb") as w:
        ch = w.getnchannels()
        raw = w.readframes(w.getnframes())
    return np.frombuffer(raw, "<i2").astype(np.float32).reshape(-1, ch) / 32767


def _sox(inputs, out, effects):
    """Runs sox repeatably (fixed seeds for noise and dither) on the inputs ("-n" for none) with an
    effect chain; writes plain 16-bit PCM."""
    cmd = ["sox", "-V1", "-R", *map(str, inputs), "-b", "16", "-t", "wavpcm", str(out), *map(str, effects)]
    subprocess.run(cmd, check=True)


def _lame(wav, mp3, kbps, mono):
    cmd = ["lame", "--quiet", "--noreplaygain", "-q", "2", "-b", str(kbps), "--resample", "44.1"]
    cmd += ["-m", "m"] if mono else ["-m", "j"]
    subprocess.run(cmd + [str(wav), str(mp3)], check=True)


def _loop_effects(samples, tmp, effects):
    """Runs sox effects so the result still loops: the loop is processed three times over and the
    middle copy kept, which carries the echo tails of the copy before it."""
    n = samples.shape[0]
    _write_wav(tmp / "in.wav", np.concatenate([samples] * 3))
    _sox([tmp / "in.wav"], tmp / "out.wav", effects)
    out = _read_wav(tmp / "out.wav")
    return out[n:2 * n]


# --- music ---------------------------------------------------------------------------------------

NOTE = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def _freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


class Loop:
    """A stereo buffer of exactly one loop; notes running past the end wrap to the start."""

    def __init__(self, seconds):
        self.n = int(round(seconds * RATE))
        self.buf = np.zeros((self.n, 2), np.float32)

    def add(self, start_s, tone, pan=0.0, gain=1.0):
        i0 = int(round(start_s * RATE)) % self.n
        gains = np.array([np.sqrt(0.5 * (1 - pan)), np.sqrt(0.5 * (1 + pan))], np.float32) * gain
        pos = 0
        while pos < tone.shape[0]:
            at = (i0 + pos) % self.n
            take = min(self.n - at, tone.shape[0] - pos)
            self.buf[at:at + take] += tone[pos:pos + take, None] * gains
            pos += take


def _env(n, attack, release, hold=None):
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    total = n / RATE
    r = np.clip((total - t) / max(release, 1e-4), 0, 1)
    return a * r


@functools.lru_cache(maxsize=None)
def pad(midi, dur, bright=0.4, seed=0):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    out = np.zeros(n, np.float32)
    rng = np.random.default_rng(seed + midi)
    for det in (-0.07, 0.0, 0.06):
        f = _freq(midi + det)
        ph = rng.random() * 6.28
        for h in range(1, 7):
            out += np.sin(2 * np.pi * f * h * t + ph * h) * (bright ** (h - 1)) / h
    return out * _env(n, dur * 0.35, dur * 0.45) * 0.12


def pluck(midi, dur=1.2, decay=3.0, bright=0.5):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    f = _freq(midi)
    tone = np.sin(2 * np.pi * f * t) + bright * np.sin(4 * np.pi * f * t) * np.exp(-t * 4) + 0.2 * np.sin(6 * np.pi * f * t) * np.exp(-t * 8)
    return (tone * np.exp(-t * decay) * np.clip(t / 0.004, 0, 1)).astype(np.float32) * 0.25


def bell(midi, dur=2.5):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    f = _freq(midi)
    tone = np.sin(2 * np.pi * f * t) + 0.5 * np.sin(2 * np.pi * f * 2.76 * t) * np.exp(-t * 3) + 0.25 * np.sin(2 * np.pi * f * 5.4 * t) * np.exp(-t * 6)
    return (tone * np.exp(-t * 1.6) * np.clip(t / 0.003, 0, 1)).astype(np.float32) * 0.18


def bass(midi, dur, drive=1.5):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    f = _freq(midi)
    tone = np.tanh(drive * (np.sin(2 * np.pi * f * t) + 0.4 * np.sin(4 * np.pi * f * t)))
    return (tone * _env(n, 0.005, min(0.08, dur * 0.5))).astype(np.float32) * 0.3


def kick():
    n = int(0.35 * RATE)
    t = np.arange(n) / RATE
    f = 45 + 90 * np.exp(-t * 30)
    ph = 2 * np.pi * np.cumsum(f) / RATE
    return (np.sin(ph) * np.exp(-t * 9)).astype(np.float32) * 0.6


def noise_hit(dur, decay, seed, hp=True):
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    x = np.random.default_rng(seed).standard_normal(n).astype(np.float32)
    if hp:
        x = np.diff(x, prepend=0)
    return x * np.exp(-t * decay) * 0.12


def _chord(root, kind):
    third = 3 if kind == "m" else 4
    return [root, root + third, root + 7, root + 12 if kind != "sus" else root + 14]


def music(track):
    bpm, bars, key, mode, prog, style, seed = (track[k] for k in ("bpm", "bars", "key", "mode", "prog", "style", "seed"))
    beat = 60.0 / bpm
    bar = beat * 4
    loop = Loop(bar * bars)
    rng = np.random.default_rng(seed)
    base = 48 + NOTE[key]
    scale = [0, 2, 3, 5, 7, 8, 10] if mode == "minor" else [0, 2, 4, 5, 7, 9, 11]
    for b in range(bars):
        degree, kind = prog[b % len(prog)]
        root = base + degree
        start = b * bar
        for i, m in enumerate(_chord(root, kind)):
            loop.add(start, pad(m, bar * 1.6, 0.35 if style == "calm" else 0.5, seed + i), pan=(i - 1.5) * 0.4, gain=0.9)
        if style == "calm":
            for s in range(8):
                if rng.random() < 0.6:
                    m = root + 12 + scale[rng.integers(0, 7)]
                    loop.add(start + s * beat / 2, pluck(m, 1.6, 2.2, 0.3), pan=rng.uniform(-0.6, 0.6), gain=0.5)
            if b % 2 == 0:
                m = root + 24 + scale[rng.choice([0, 2, 4])]
                loop.add(start + beat * rng.integers(0, 3), bell(m, 3.0), pan=rng.uniform(-0.3, 0.3), gain=0.6)
            loop.add(start, bass(root - 12, bar * 0.9, 0.8), gain=0.5)
        else:
            for s in range(8):
                loop.add(start + s * beat / 2, bass(root - 12 + (12 if s in (3, 7) else 0), beat * 0.45), gain=0.8)
            for s in range(4):
                loop.add(start + s * beat, kick(), gain=0.9)
                if s in (1, 3):
                    loop.add(start + s * beat, noise_hit(0.25, 14, seed + b * 8 + s, hp=False), gain=1.4)
            for s in range(16):
                loop.add(start + s * beat / 4, noise_hit(0.05, 70, seed + b * 16 + s), pan=0.3, gain=0.2 if s % 2 else 0.35)
            for s in range(16):
                if rng.random() < 0.55:
                    m = root + 12 + scale[rng.integers(0, 7)]
                    loop.add(start + s * beat / 4, pluck(m, 0.5, 7.0, 0.8), pan=rng.uniform(-0.5, 0.5), gain=0.45)
    return loop.buf


MUSIC = {
    "audio/SilentHorizons_v1.2.1.mp3": dict(bpm=72, bars=14, key="D", mode="major", style="calm", seed=1,
                                            prog=[(0, "M"), (7, "M"), (9, "m"), (5, "M")]),
    "audio/EndlessVoyage_v2.2.mp3": dict(bpm=66, bars=12, key="A", mode="minor", style="calm", seed=2,
                                         prog=[(0, "m"), (8, "M"), (3, "M"), (10, "M")]),
    "audio/CelestialDriftv2.1.mp3": dict(bpm=60, bars=12, key="F", mode="major", style="calm", seed=3,
                                         prog=[(0, "sus"), (5, "M"), (9, "m"), (7, "sus")]),
    "audio/EtherealVoid_v2.2.mp3": dict(bpm=56, bars=10, key="E", mode="minor", style="calm", seed=4,
                                        prog=[(0, "m"), (5, "m"), (8, "M"), (7, "sus")]),
    "audio/CelestialDriftv3.mp3": dict(bpm=64, bars=12, key="G", mode="major", style="calm", seed=5,
                                       prog=[(0, "M"), (4, "m"), (5, "M"), (2, "m")]),
    "audio/GalacticConquest_v2.2.2.mp3": dict(bpm=132, bars=16, key="C", mode="minor", style="combat", seed=6,
                                              prog=[(0, "m"), (0, "m"), (8, "M"), (10, "M")]),
    "audio/BeyondTheStarsv2.1.mp3": dict(bpm=140, bars=16, key="F#", mode="minor", style="combat", seed=7,
                                         prog=[(0, "m"), (10, "M"), (8, "M"), (7, "M")]),
}


def make_music(path, out_root):
    track = MUSIC[path]
    with tempfile.TemporaryDirectory() as d:
        tmp = Path(d)
        buf = music(track)
        fx = ["reverb", "45" if track["style"] == "calm" else "25", "50", "90", "gain", "-n", "-1.5"]
        if track["style"] == "combat":
            fx = ["compand", "0.01,0.2", "6:-30,-18,-6", "-3", "-20", "0.05"] + fx
        buf = _loop_effects(buf, tmp, fx)
        _write_wav(tmp / "loop.wav", buf / max(1e-6, np.abs(buf).max()) * 0.89)
        dest = out_root / path
        dest.parent.mkdir(parents=True, exist_ok=True)
        _lame(tmp / "loop.wav", dest, 96, mono=False)


# --- effects -------------------------------------------------------------------------------------

EFFECTS = {
    "audio/DroneAlert2.mp3": ["synth", "0.5", "sawtooth", "620-880", "sine", "310-440", "remix", "-", "lowpass", "2800",
                              "tremolo", "14", "35", "fade", "q", "0.01", "0.5", "0.08", "repeat", "2", "gain", "-n", "-3"],
    "audio/UI_Quirky21.mp3": ["synth", "0.09", "sine", "900-2100", "synth", "0.09", "sine", "mix", "1800-3600",
                              "fade", "q", "0.002", "0.09", "0.06", "gain", "-n", "-5"],
    "audio/Laser-Ricochet3.mp3": ["synth", "0.4", "sawtooth", "3400-700", "lowpass", "5000", "pad", "0", "0.4",
                                  "echo", "0.8", "0.7", "70", "0.45", "130", "0.25", "fade", "q", "0.002", "0.8", "0.4",
                                  "gain", "-n", "-3"],
    "audio/Laser-Shot-3.mp3": ["synth", "0.24", "square", "1700-180", "synth", "0.24", "sine", "mix", "2400-300",
                               "lowpass", "4500", "fade", "q", "0.002", "0.24", "0.18", "gain", "-n", "-3"],
    "audio/Explosion2.mp3": ["synth", "1.6", "brownnoise", "synth", "1.6", "sine", "mix", "70-28", "lowpass", "900",
                             "overdrive", "8", "fade", "p", "0.004", "1.6", "1.5", "reverb", "30", "gain", "-n", "-2"],
    "audio/Shield_up.mp3": ["synth", "0.75", "sine", "260-1040", "sine", "390-1560", "remix", "-", "tremolo", "22", "45",
                            "chorus", "0.7", "0.9", "55", "0.4", "0.25", "2", "-t", "fade", "q", "0.03", "0.75", "0.25",
                            "gain", "-n", "-4"],
    "audio/Shield_down.mp3": ["synth", "0.75", "sine", "1040-220", "sine", "1560-330", "remix", "-", "tremolo", "22", "45",
                              "chorus", "0.7", "0.9", "55", "0.4", "0.25", "2", "-t", "fade", "q", "0.01", "0.75", "0.35",
                              "gain", "-n", "-4"],
    "audio/Space_ship_explosion.mp3": ["synth", "3.2", "brownnoise", "synth", "3.2", "whitenoise", "mix", "synth", "3.2",
                                       "sine", "mix", "55-18", "lowpass", "1400", "overdrive", "12", "fade", "p", "0.002",
                                       "3.2", "3.0", "reverb", "60", "gain", "-n", "-1"],
    "audio/Space_ship_cloak_on.mp3": ["synth", "1.1", "sine", "900-160", "synth", "1.1", "pinknoise", "mix", "phaser",
                                      "0.8", "0.74", "3", "0.6", "0.7", "-t", "flanger", "fade", "q", "0.05", "1.1", "0.5",
                                      "gain", "-n", "-4"],
}


def _engine_loop(tmp):
    """A 4 s rumble that loops without a seam: tones fit the loop exactly, the noise is cross-faded."""
    seconds, fade = 4.0, 0.5
    n, nf = int(seconds * RATE), int(fade * RATE)
    _sox(["-n", "-r", RATE, "-c", 1], tmp / "noise.wav",
         ["synth", seconds + fade, "brownnoise", "lowpass", "380", "lowpass", "380", "gain", "-n", "-6"])
    noise_part = _read_wav(tmp / "noise.wav")[:, 0]
    noise_part = np.concatenate([noise_part, np.zeros(max(0, n + nf - noise_part.shape[0]), np.float32)])
    ramp_in = np.sin(np.linspace(0, np.pi / 2, nf)) ** 2
    looped = noise_part[:n].copy()
    looped[:nf] = noise_part[:nf] * ramp_in + noise_part[n:n + nf] * (1 - ramp_in)
    t = np.arange(n) / RATE
    hum = 0.35 * np.sin(2 * np.pi * 55 * t) + 0.2 * np.sin(2 * np.pi * 110 * t) + 0.08 * np.sin(2 * np.pi * 165 * t)
    wobble = 1 + 0.15 * np.sin(2 * np.pi * 2.0 * t)
    out = (looped * 0.8 + hum * wobble).astype(np.float32)
    return out / np.abs(out).max() * 0.7


def make_effect(path, out_root):
    dest = out_root / path
    dest.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as d:
        tmp = Path(d)
        if path == "audio/Ship_engine.mp3":
            _write_wav(tmp / "fx.wav", _engine_loop(tmp))
        elif path == "audio/Space_ship_cloak_off.mp3":
            _sox(["-n", "-r", RATE, "-c", 1], tmp / "on.wav", EFFECTS["audio/Space_ship_cloak_on.mp3"])
            _sox([tmp / "on.wav"], tmp / "fx.wav", ["reverse", "fade", "q", "0.05", "0", "0.1"])
        else:
            _sox(["-n", "-r", RATE, "-c", 1], tmp / "fx.wav", EFFECTS[path])
        _lame(tmp / "fx.wav", dest, 96, mono=True)
