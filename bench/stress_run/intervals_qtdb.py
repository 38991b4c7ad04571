#!/usr/bin/python3
"""The resting report's PR, QRS and QT on the QT Database records against their cardiologist.

intervals_qtdb.py BUILD_DIR [--every N]

For every Nth beat (default 1) that the record's ".q1c" delineates in sel302 and sele0203, the
10 s around it become a resting ECG whose two leads each stand in six of the twelve (I to aVF,
V1 to V6): recorded 40 s on the "ECG" protocol with the build's bench/stress_run and printed
with bench/report_pdf --card, as intervals_check does with LUDB. Each printed value is held
against the mean over the beats delineated in those 10 s. Prints each window and, per record,
the mean and SD of printed less annotated and the windows that print "---". Needs numpy and
poppler-utils.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

SHARED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../shared")
sys.path.insert(0, f"{SHARED}/tools")
import ludb_intervals  # noqa: E402  the shared tools' WFDB annotation reader
import wfdb2demo  # noqa: E402  and signal reader

RATE = 250
HALF = 5 * RATE  # samples either side of the beat
DATA = f"{SHARED}/data/ecg/qtdb"
BEAT, P, T, ONSET, END = "N", "p", "t", "(", ")"


def signals(record):
    """The record's two leads in mV."""
    path = f"{DATA}/{record}"
    return wfdb2demo.read_signals(path, *wfdb2demo.read_header(path))


def beats(record):
    """Each delineated beat: (QRS onset, PR, QRS, QT) in samples and ms (None when missing)."""
    m, found = ludb_intervals.read_annotation(f"{DATA}/{record}.q1c"), []
    for k, (t, code) in enumerate(m):
        if code != BEAT or k == 0 or m[k - 1][1] != ONSET or k + 1 == len(m) or m[k + 1][1] != END:
            continue
        onset = m[k - 1][0]
        wave = lambda c, ahead: next((j for j in (range(k + 1, min(k + 8, len(m))) if ahead else
                                                  range(k - 1, max(k - 8, -1), -1)) if m[j][1] == c), None)
        p, tp = wave(P, False), wave(T, True)
        pr = (onset - m[p - 1][0]) * 1000 / RATE if p and m[p - 1][1] == ONSET else None
        qt = (m[tp + 1][0] - onset) * 1000 / RATE if tp and tp + 1 < len(m) and m[tp + 1][1] == END else None
        found.append((onset, pr, (m[k + 1][0] - onset) * 1000 / RATE, qt))
    return found


def printed(build, ecg, work):
    subprocess.run([f"{build}/bench/stress_run/stress_run", "--recording", ecg, "--protocol", "ECG", "--data",
                    f"{work}/s", "--finish-at", "40"], check=True, capture_output=True)
    subprocess.run([f"{build}/bench/report_pdf/report_pdf", "--data", f"{work}/s", "--study", "1", "--card",
                    "--language", "es", "--out", f"{work}/r.pdf"], check=True, capture_output=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    text = subprocess.run(["pdftotext", "-layout", f"{work}/r.pdf", "-"], check=True, capture_output=True,
                          text=True).stdout
    value = lambda name: (lambda m: int(m.group(1)) if m and m.group(1) != "---" else None)(
        re.search(name + r": (\d+|---)", text))
    return value(r"Int\.PR"), value(r"Int\.QRS"), value(r"Int\.QT/QTc")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--every", type=int, default=1)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for record in ("sel302", "sele0203"):
            x, delineated = signals(record), beats(record)
            for onset, *_ in delineated[:: a.every]:
                if onset - HALF < 0 or onset + HALF > len(x):
                    continue
                work = f"{tmp}/{record}-{onset}"
                os.makedirs(work)
                frames = np.zeros((2 * HALF, 13))
                frames[:, 0:6] = x[onset - HALF : onset + HALF, 0:1]
                frames[:, 6:12] = x[onset - HALF : onset + HALF, 1:2]
                frames.astype("<f8").tofile(f"{work}/l.ecg")
                inside = [b[1:] for b in delineated if abs(b[0] - onset) < HALF - 25]
                reference = [np.mean([b[i] for b in inside if b[i] is not None]) for i in range(3)]
                jobs.append((record, onset, reference, work))
        with ThreadPoolExecutor(os.cpu_count()) as pool:
            results = list(pool.map(lambda j: printed(build, f"{j[3]}/l.ecg", j[3]), jobs))
    names = ("PR", "QRS", "QT")
    for (record, onset, reference, _), got in zip(jobs, results):
        print(record, onset, "  ".join(f"{n} {g if g is not None else '---'}/{r:.0f}"
                                        for n, g, r in zip(names, got, reference)))
    for record in ("sel302", "sele0203"):
        rows = [(ref, got) for (rec, _, ref, _), got in zip(jobs, results) if rec == record]
        parts = []
        for i, n in enumerate(names):
            d = np.array([g[i] - r[i] for r, g in rows if g[i] is not None])
            missing = sum(g[i] is None for r, g in rows)
            parts.append(f"{n} {d.mean():+.1f} ± {d.std(ddof=1):.1f}" + (f" ({missing} \"---\")" if missing else ""))
        print(f"{record}: {len(rows)} windows; " + ", ".join(parts))


if __name__ == "__main__":
    main()
