#!/usr/bin/env python3
"""Our small sound synthesiser: a JSON recipe in, a mono 16-bit WAV out.

    synth.py RECIPE.json OUT.wav          renders a recipe
    synth.py --level IN.wav OUT.wav       levels a recorded WAV (the spoken praise) like an effect

A recipe is a list of layers mixed together, then filtered, levelled and faded:

    {
      "length": 0.2,                 # seconds of output
      "seed": 7,                     # for noise and scattered notes (default 1)
      "lowpass": 5000,               # master low-pass in Hz (default 6000: no harsh highs)
      "highpass": 60,                # master high-pass in Hz (default 40: no rumble / DC)
      "loudness": -18,               # target level in dBFS of the loudest 100 ms (default -18)
      "peak": -4,                    # the peak never exceeds this, in dBFS (default -4)
      "layers": [
        {"tone": 700, "to": 500, "partials": [[1, 1], [2.7, 0.3]],
         "at": 0, "length": 0.12, "attack": 0.002, "decay": 0.03, "gain": 1},
        {"noise": "pink", "lowpass": 2500, "highpass": 400, "decay": 0.01, "length": 0.05},
        {"tone": 2093, "notes": [[0.0, 1.0], [0.1, 1.5]], "decay": 0.1, "length": 0.3},
        {"tone": 1568, "scatter": {"count": 8, "span": 0.5, "ratios": [1, 1.25, 1.5, 2]},
         "decay": 0.08, "length": 0.25}
      ]
    }

tone: a sum of sine partials (ratio to the base frequency, amplitude), optionally gliding
exponentially to "to" over the layer. noise: white or pink noise through its own
filters. Both use the envelope linear attack, exponential decay (time constant "decay",
none when absent), and a short release at the layer's end so nothing clicks. "notes"
repeats a tone layer at (start, frequency ratio) pairs; "scatter" places "count" notes at
random times within "span" with random ratios from the list (seeded, so builds repeat).
A note may carry a third number, its gain ([start, ratio, gain]), for accents in a tune.

Music: "loop": true makes the recipe a seamless loop of exactly "length" seconds. Notes
that ring past the end continue from the start, the master filters run over the loop
twice so their state at the start matches the end, and the end is not faded.
"""

import json
import math
import random
import struct
import sys
import wave

RATE = 44100
RELEASE = 0.008  # seconds of fade at every layer's end and the file's end
WINDOW = 0.1  # seconds: loudness is the RMS of the loudest window of this length


class RecipeError(Exception):
    pass


def biquad(samples, kind, cutoff, q=0.707, rate=RATE):
    """RBJ cookbook low-pass / high-pass / band-pass."""
    cutoff = min(cutoff, rate * 0.45)
    w0 = 2 * math.pi * cutoff / rate
    alpha = math.sin(w0) / (2 * q)
    cos_w0 = math.cos(w0)
    if kind == "lowpass":
        b0, b1, b2 = (1 - cos_w0) / 2, 1 - cos_w0, (1 - cos_w0) / 2
    elif kind == "highpass":
        b0, b1, b2 = (1 + cos_w0) / 2, -(1 + cos_w0), (1 + cos_w0) / 2
    elif kind == "bandpass":
        b0, b1, b2 = alpha, 0.0, -alpha
    else:
        raise RecipeError(f"unknown filter {kind}")
    a0, a1, a2 = 1 + alpha, -2 * cos_w0, 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    out = [0.0] * len(samples)
    x1 = x2 = y1 = y2 = 0.0
    for i, x in enumerate(samples):
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out[i] = y
    return out


def envelope(n, attack, decay):
    attack_n = max(1, int(attack * RATE))
    release_n = max(1, min(int(RELEASE * RATE), n // 2))
    env = [0.0] * n
    for i in range(n):
        t = i / RATE
        value = min(1.0, (i + 1) / attack_n)
        if decay:
            value *= math.exp(-max(0.0, t - attack) / decay)
        if i >= n - release_n:
            value *= (n - i) / release_n
        env[i] = value
    return env


def render_tone(layer, base_ratio=1.0):
    length = float(layer.get("length", 0.2))
    n = int(length * RATE)
    freq = float(layer["tone"]) * base_ratio
    target = float(layer.get("to", layer["tone"])) * base_ratio
    partials = layer.get("partials", [[1, 1]])
    env = envelope(n, float(layer.get("attack", 0.003)), layer.get("decay"))
    phases = [0.0] * len(partials)
    out = [0.0] * n
    for i in range(n):
        progress = i / max(1, n - 1)
        current = freq * (target / freq) ** progress
        value = 0.0
        for k, (ratio, amp) in enumerate(partials):
            step = 2 * math.pi * current * ratio / RATE
            if current * ratio < RATE / 2:
                value += amp * math.sin(phases[k])
            phases[k] += step
        out[i] = value * env[i]
    return out


def render_noise(layer, rng):
    length = float(layer.get("length", 0.2))
    n = int(length * RATE)
    color = layer.get("noise", "white")
    if color == "pink":  # Paul Kellet's economy filter over white noise
        b0 = b1 = b2 = 0.0
        raw = []
        for _ in range(n):
            white = rng.uniform(-1, 1)
            b0 = 0.99765 * b0 + white * 0.0990460
            b1 = 0.96300 * b1 + white * 0.2965164
            b2 = 0.57000 * b2 + white * 1.0526913
            raw.append((b0 + b1 + b2 + white * 0.1848) * 0.25)
    elif color == "white":
        raw = [rng.uniform(-1, 1) for _ in range(n)]
    else:
        raise RecipeError(f"unknown noise colour {color}")
    if "highpass" in layer:
        raw = biquad(raw, "highpass", float(layer["highpass"]))
    if "lowpass" in layer:
        raw = biquad(raw, "lowpass", float(layer["lowpass"]))
    if "bandpass" in layer:
        centre, q = layer["bandpass"]
        raw = biquad(raw, "bandpass", float(centre), float(q))
    env = envelope(n, float(layer.get("attack", 0.002)), layer.get("decay"))
    return [s * e for s, e in zip(raw, env)]


def add_into(mix, samples, start, gain, wrap=False):
    offset = int(start * RATE)
    n = len(mix)
    for i, s in enumerate(samples):
        j = offset + i
        if wrap:
            mix[j % n] += s * gain
        elif 0 <= j < n:
            mix[j] += s * gain


def render(recipe):
    length = float(recipe["length"])
    if not 0.02 <= length <= 60:
        raise RecipeError("length must be between 0.02 s and 60 s")
    rng = random.Random(recipe.get("seed", 1))
    loop = bool(recipe.get("loop", False))
    mix = [0.0] * int(length * RATE)
    for layer in recipe["layers"]:
        gain = float(layer.get("gain", 1.0))
        start = float(layer.get("at", 0.0))
        if "tone" in layer:
            starts = [(start, 1.0, 1.0)]
            if "notes" in layer:
                starts = [note_start(start, note) for note in layer["notes"]]
            elif "scatter" in layer:
                scatter = layer["scatter"]
                starts = sorted((start + rng.uniform(0, float(scatter["span"])),
                                 float(rng.choice(scatter["ratios"])), 1.0)
                                for _ in range(int(scatter["count"])))
            for at, ratio, note_gain in starts:
                add_into(mix, render_tone(layer, ratio), at, gain * note_gain, loop)
        elif "noise" in layer:
            add_into(mix, render_noise(layer, rng), start, gain, loop)
        else:
            raise RecipeError("a layer needs 'tone' or 'noise'")
    def master(samples):
        samples = biquad(samples, "highpass", float(recipe.get("highpass", 40)))
        return biquad(samples, "lowpass", float(recipe.get("lowpass", 6000)))
    if loop:
        # Filter two copies and keep the second, which starts with the state the end leaves.
        mix = master(mix + mix)[len(mix):]
    else:
        mix = master(mix)
    return level(mix, RATE, float(recipe.get("loudness", -18)), float(recipe.get("peak", -4)),
                 fade=not loop)


def note_start(layer_start, note):
    """A note [start, ratio] or [start, ratio, gain] -> (absolute start, ratio, gain)."""
    if len(note) not in (2, 3):
        raise RecipeError(f"a note is [start, ratio] or [start, ratio, gain], not {note}")
    return (layer_start + float(note[0]), float(note[1]), float(note[2]) if len(note) == 3 else 1.0)


def level(samples, rate, loudness_db, peak_db, fade=True):
    """Scales to the target loudness, but never past the peak limit; fades the end unless told not to."""
    window = max(1, int(WINDOW * rate))
    squares = [s * s for s in samples]
    running = sum(squares[:window])
    loudest = running
    for i in range(window, len(squares)):
        running += squares[i] - squares[i - window]
        loudest = max(loudest, running)
    rms = math.sqrt(loudest / min(window, len(squares))) if squares else 0.0
    peak = max((abs(s) for s in samples), default=0.0)
    if rms <= 1e-9 or peak <= 1e-9:
        raise RecipeError("the sound is silent")
    gain = min(10 ** (loudness_db / 20) / rms, 10 ** (peak_db / 20) / peak)
    release_n = min(int(RELEASE * rate), len(samples)) if fade else 0
    out = [s * gain for s in samples]
    for i in range(release_n):
        out[len(out) - 1 - i] *= i / release_n
    return out


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as handle:
        handle.setnchannels(1)
        handle.setsampwidth(2)
        handle.setframerate(rate)
        handle.writeframes(b"".join(
            struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples))


def read_wav(path):
    with wave.open(path, "rb") as handle:
        if handle.getsampwidth() != 2:
            raise RecipeError(f"{path}: only 16-bit WAV is read")
        channels, rate = handle.getnchannels(), handle.getframerate()
        frames = handle.readframes(handle.getnframes())
    values = struct.unpack(f"<{len(frames) // 2}h", frames)
    mono = [sum(values[i:i + channels]) / (channels * 32768.0)
            for i in range(0, len(values), channels)]
    return mono, rate


def level_recording(in_path, out_path):
    samples, rate = read_wav(in_path)
    # Trim leading and trailing near-silence so the word starts at once.
    threshold = 0.004
    first = next((i for i, s in enumerate(samples) if abs(s) > threshold), 0)
    last = len(samples) - next((i for i, s in enumerate(reversed(samples)) if abs(s) > threshold), 0)
    pad = int(0.03 * rate)
    samples = samples[max(0, first - pad):min(len(samples), last + pad)]
    samples = biquad(samples, "highpass", 80, rate=rate)
    samples = biquad(samples, "lowpass", 7000, rate=rate)
    write_wav(out_path, level(samples, rate, -16, -3), rate)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "--level":
            level_recording(argv[2], argv[3])
            return 0
        if len(argv) == 3:
            with open(argv[1], encoding="utf-8") as handle:
                recipe = json.load(handle)
            write_wav(argv[2], render(recipe))
            return 0
    except (OSError, ValueError, KeyError, RecipeError, wave.Error) as error:
        print(f"synth.py: {argv[1:]}: {error!r}", file=sys.stderr)
        return 1
    print("usage: synth.py RECIPE.json OUT.wav | --level IN.wav OUT.wav", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
