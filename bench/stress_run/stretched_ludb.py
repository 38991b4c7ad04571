#!/usr/bin/python3
"""stretched_ludb.py S FROM TO: the LUDB records in FROM played S times as long, into TO.

Each record's samples are resampled by S (a rational number with a denominator up to 20) and
stay at the rate the header gives, so that every wave, interval and RR lasts S times as long;
the cardiologists' annotations (.i ... .v6) are moved alike. A heart beating more slowly or
faster, with longer or shorter waves, than the records hold: recordings the interval rules were
not set on. Pacing spikes, which no heart stretches, are spread or narrowed with the rest.
"""
import glob
import os
import sys
from fractions import Fraction

import numpy as np
from scipy.signal import resample_poly

SKIP, NUM, SUB, CHN, AUX = 59, 60, 61, 62, 63


def stretch_annotations(words, s):
    """WFDB annotation words with every time multiplied by s."""
    out, t, written, i = [], 0, 0, 0
    while i < len(words):
        code, step = words[i] >> 10, words[i] & 0x3FF
        if code == 0 and step == 0:
            break
        if code == SKIP:
            t += (words[i + 1] << 16) | words[i + 2]
            i += 3
            continue
        if code in (NUM, SUB, CHN):
            out.append(words[i])
            i += 1
            continue
        if code == AUX:
            length = 1 + (step + 1) // 2
            out.extend(words[i:i + length])
            i += length
            continue
        t += step
        at = round(t * s)
        step, written = at - written, at
        if step > 0x3FF:
            out += [SKIP << 10, step >> 16, step & 0xFFFF]
            step = 0
        out.append(code << 10 | step)
        i += 1
    return out + [0]


def stretch_record(s, source, target):
    lines = open(source + ".hea").read().split("\n")
    fields = lines[0].split()
    channels = int(fields[1])
    samples = np.fromfile(source + ".dat", dtype="<i2").reshape(-1, channels).astype(float)
    stretched = resample_poly(samples, s.numerator, s.denominator, axis=0)
    stretched = np.clip(np.round(stretched), -32768, 32767).astype("<i2")
    stretched.tofile(target + ".dat")
    fields[3] = str(len(stretched))
    header = [" ".join(fields)]
    for k in range(channels):
        signal = lines[1 + k].split()
        signal[5] = str(int(stretched[0, k]))  # first value
        checksum = int(stretched[:, k].astype(np.int64).sum()) & 0xFFFF
        signal[6] = str(checksum - 0x10000 if checksum >= 0x8000 else checksum)
        header.append(" ".join(signal))
    open(target + ".hea", "w").write("\n".join(header + lines[1 + channels:]))
    for path in glob.glob(source + ".*"):
        if path.endswith((".hea", ".dat")):
            continue
        words = np.fromfile(path, dtype="<u2").tolist()
        np.array(stretch_annotations(words, s), dtype="<u2").tofile(target + path[len(source):])


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    s = Fraction(sys.argv[1]).limit_denominator(20)
    source, target = sys.argv[2], sys.argv[3]
    os.makedirs(target, exist_ok=True)
    for header in glob.glob(os.path.join(source, "*.hea")):
        name = os.path.basename(header)[:-4]
        stretch_record(s, os.path.join(source, name), os.path.join(target, name))


if __name__ == "__main__":
    main()
