#!/usr/bin/python3
"""muscle_noise.py: noise records for `noise_check --noise` other than electrode motion.

usage: muscle_noise.py OUT_DIR

Writes three two-signal WFDB records of 900 s at 360 Hz (format 16), each signal independent:
- OUT_DIR/mu900: white Gaussian noise band-passed 2-40 Hz (4th-order Butterworth, zero phase),
  the muscle-like noise `st_noise_check` adds to the LUDB records;
- OUT_DIR/ma900: the same band-passed 5-100 Hz, its level varying slowly (by about half, as
  muscles tense and relax);
- OUT_DIR/bw900: baseline wander, noise band-passed 0.05-0.7 Hz with a breathing wave at 0.25 Hz.
The seed is fixed, so the records are the same on every machine.
"""
import os
import sys

import numpy as np
from scipy.signal import butter, sosfiltfilt

RATE = 360
FRAMES = 900 * RATE


def write(path, x, comment):
    x = np.round(200 * x / np.std(x)).astype("<i2")
    x.T.copy().tofile(path + ".dat")
    name = os.path.basename(path)
    with open(path + ".hea", "w") as f:
        f.write("%s 2 %d %d\n" % (name, RATE, FRAMES))
        for k in range(2):
            f.write("%s.dat 16 200 16 0 %d 0 0 noise%d\n" % (name, x[k, 0], k + 1))
        f.write("# %s\n" % comment)


def band(rng, low, high, order=4):
    sos = butter(order, [low, high], btype="band", fs=RATE, output="sos")
    return sosfiltfilt(sos, rng.standard_normal((2, FRAMES)), axis=1)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = np.random.default_rng(7)
    broadband = band(rng, 5, 100)
    level = sosfiltfilt(butter(2, 0.2, fs=RATE, output="sos"), rng.standard_normal((2, FRAMES)), axis=1)
    level = np.clip(1 + 0.5 * level / np.std(level), 0.2, None)
    write(os.path.join(out, "ma900"), broadband * level, "muscle-like noise 5-100 Hz, its level varying")
    wander = band(rng, 0.05, 0.7, order=2)
    t = np.arange(FRAMES) / RATE
    wander += 0.8 * np.std(wander) * np.sin(2 * np.pi * 0.25 * t + np.array([[0.0], [1.3]]))
    write(os.path.join(out, "bw900"), wander, "baseline wander 0.05-0.7 Hz and breathing at 0.25 Hz")
    write(os.path.join(out, "mu900"), band(rng, 2, 40), "muscle-like noise 2-40 Hz")


if __name__ == "__main__":
    main()
