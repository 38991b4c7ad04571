#!/usr/bin/python3
"""disturbed_runs.py: whole stress tests over recordings disturbed at random, each of which must end,
be processed and open.

usage: disturbed_runs.py BUILD_DIR OUT [--runs N] [--first SEED] [--jobs J]

Run SEED (FIRST, FIRST + 1, ...) takes one of MIT-BIH 105, 119 and 208 and LUDB 1, 13, 45 and 83
of ../shared/data/ecg (LUDB's 10 s looped) and lays over it one to ten disturbances, each at a
random moment, for 0.02 s to 5 minutes (log-uniform) or to the end of the test, on every lead,
on one lead that carries the ECG or on a random set of leads, of a random size (0.01 to 8 mV,
log-uniform): electrode-motion noise (../shared/data/ecg/nstdb/em900), muscle-like noise (2-40
Hz), the lead held past the input's range (+-2 mV) by that size, a flat lead (an electrode off),
a step of the baseline, spikes, mains hum at 50 Hz, or square motion artefacts.
BUILD_DIR/bench/stress_run/stress_run then runs it as a Bruce test with keys at random times (N,
now and then R), finished at a random moment from 1 to 30 minutes, and
BUILD_DIR/bench/report_pdf/report_pdf opens the study and exports its report. A run fails when
either exits otherwise than 0 or runs for an hour, a sanitizer reports (a build with
ONDRELIX_SANITIZE), or the stored beat file is not whole records in time order. Prints a line per
run to OUT/results (the seed, "ok" or "FAIL" and why, the recording, the seconds recorded, the
keys, the beats stored and rejected); a failed run keeps its recording and folder under OUT/SEED.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from fractions import Fraction

import numpy as np
from scipy.signal import butter, resample_poly, sosfilt

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared", "data", "ecg"))
sys.path.insert(0, os.path.join(DATA, "..", "..", "tools"))
import wfdb2demo  # noqa: E402

RATE = 250
LEADS = 13
RECORDS = ["mitdb/105", "mitdb/119", "mitdb/208", "ludb/1", "ludb/13", "ludb/45", "ludb/83"]
KINDS = ["em", "muscle", "saturated", "flat", "step", "spikes", "hum", "square"]
KIND_SHARES = [0.25, 0.15, 0.1, 0.1, 0.15, 0.1, 0.05, 0.1]
BEAT_RECORD = 20 + 52 * LEADS


def to_rate(x, fs):
    ratio = Fraction(RATE) / Fraction(fs).limit_denominator(1000)
    return resample_poly(x, ratio.numerator, ratio.denominator, axis=0)


def demo_frames(record):
    """The record as stress_run replays it: 13 leads in mV at 250 Hz."""
    path = os.path.join(DATA, record)
    fs, count, signals = wfdb2demo.read_header(path)
    x = wfdb2demo.read_signals(path, fs, count, signals)
    y = to_rate(x, fs)
    frames = np.zeros((len(y), LEADS))
    names = [s["name"].upper().replace(" ", "") for s in signals]
    for i, name in enumerate(names):
        lead = {"MLII": "II", "ML2": "II"}.get(name, name)
        if lead in wfdb2demo.LEADS:
            frames[:, wfdb2demo.LEADS.index(lead)] = y[:, i]
    return frames


def electrode_motion():
    path = os.path.join(DATA, "nstdb", "em900")
    fs, count, signals = wfdb2demo.read_header(path)
    em = to_rate(wfdb2demo.read_signals(path, fs, count, signals), fs)
    em -= em.mean(axis=0)
    return em / em.std(axis=0)


def disturb(frames, em, rng):
    """A recording of a random length made of `frames` looped, with random disturbances."""
    finish = float(rng.uniform(60, 1800))
    n = int(finish * RATE) + 5 * RATE
    y = np.tile(frames, (-(-n // len(frames)), 1))[:n].copy()
    showing = [k for k in range(LEADS) if np.ptp(frames[:, k]) > 0]
    told = []
    for _ in range(int(rng.integers(1, 11))):
        kind = str(rng.choice(KINDS, p=KIND_SHARES))
        start = float(rng.uniform(0, finish))
        length = n / RATE - start if rng.random() < 0.15 else float(np.exp(rng.uniform(np.log(0.02), np.log(300))))
        a, b = int(start * RATE), min(n, int((start + length) * RATE) + 1)
        draw = rng.random()
        leads = (list(range(LEADS)) if draw < 0.4 else [int(rng.choice(showing))] if draw < 0.7 else
                 sorted(set(rng.choice(LEADS, int(rng.integers(1, LEADS))).tolist())))
        size = float(np.exp(rng.uniform(np.log(0.01), np.log(8))))
        m = b - a
        for k in leads:
            part = y[a:b, k]
            if kind == "em":
                part += size * em[(np.arange(m) + int(rng.integers(0, len(em)))) % len(em), k % 2]
            elif kind == "muscle":
                noise = sosfilt(butter(4, [2, 40], "bandpass", fs=RATE, output="sos"), rng.standard_normal(m + 500))[500:]
                part += size * noise / max(noise.std(), 1e-9)
            elif kind == "saturated":
                part[:] = (2.5 + size) * rng.choice([-1, 1])
            elif kind == "flat":
                part[:] = 0
            elif kind == "step":
                part += size * rng.choice([-1, 1])
            elif kind == "spikes":
                at = rng.random(m) < rng.uniform(0.5, 50) / RATE
                part[at] += 5 * size * rng.choice([-1, 1], int(at.sum()))
            elif kind == "hum":
                part += size * np.sin(2 * np.pi * 50 * np.arange(m) / RATE)
            elif kind == "square":
                period = rng.uniform(0.15, 2.0)
                part += size * ((np.arange(m) / RATE % period) < period * rng.uniform(0.1, 0.6))
        told.append(dict(kind=kind, start=round(start, 2), seconds=round(length, 2), leads=leads, mV=round(size, 3)))
    keys, t = [], 0.0
    while (t := t + float(rng.uniform(20, 240))) < finish:
        keys.append("%s@%.2f" % ("R" if rng.random() < 0.1 else "N", t))
    return y, finish, keys, told


def read_beat_file(path):
    """(fault or None, beats stored, beats rejected)"""
    data = np.fromfile(path, dtype=np.uint8)
    if len(data) % BEAT_RECORD:
        return "beat file of %d bytes, no whole records" % len(data), 0, 0
    records = data.reshape(-1, BEAT_RECORD)
    times = records[:, 0:4].copy().view("<u4").ravel().astype(np.int64)
    rejected = int((records[:, 16:20].copy().view("<i4").ravel() == -1).sum())
    return ("beats out of time order" if np.any(np.diff(times) < 0) else None), len(records), rejected


def run(build, out, seed, cache, em):
    rng = np.random.default_rng(seed)
    record = RECORDS[seed % len(RECORDS)]
    y, finish, keys, told = disturb(cache[record], em, rng)
    folder = os.path.join(out, str(seed))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    recording = os.path.join(folder, "recording.demo.ecg")
    y.astype("<f8").tofile(recording)
    with open(os.path.join(folder, "disturbances.json"), "w") as f:
        json.dump(dict(record=record, finish=finish, keys=keys, disturbances=told), f, indent=1)
    data = os.path.join(folder, "data")
    steps = [
        [os.path.join(build, "bench", "stress_run", "stress_run"), "--recording", recording, "--protocol", "Bruce",
         "--data", data, "--finish-at", "%.2f" % finish] + (["--keys", ",".join(keys)] if keys else []),
        [os.path.join(build, "bench", "report_pdf", "report_pdf"), "--data", data, "--study", "1",
         "--out", os.path.join(folder, "report.pdf")],
    ]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    fault, recorded = None, ""
    for step in steps:
        name = os.path.basename(step[0])
        try:
            done = subprocess.run(step, capture_output=True, text=True, env=env, timeout=3600)
        except subprocess.TimeoutExpired:
            fault = "%s still running after an hour" % name
            break
        if done.returncode != 0 or "Sanitizer" in done.stderr or "runtime error" in done.stderr:
            fault = "%s exit %d: %s" % (name, done.returncode, (done.stderr.strip() or done.stdout.strip())[-300:])
            break
        if name == "stress_run":
            recorded = done.stdout.split(" s recorded")[0].split()[-1]
    if not fault:
        fault, stored, rejected = read_beat_file(os.path.join(data, "00000001.beats"))
    if fault:
        return "%d FAIL %s (%s, finished at %.0f s)" % (seed, fault, record, finish)
    shutil.rmtree(folder)
    return "%d ok %s, %s of %.0f s recorded, %d keys, %d beats stored, %d rejected" % (
        seed, record, recorded, finish, len(keys), stored, rejected)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("out")
    parser.add_argument("--runs", type=int, default=100)
    parser.add_argument("--first", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    a = parser.parse_args()
    os.makedirs(a.out, exist_ok=True)
    cache = {record: demo_frames(record) for record in RECORDS}
    em = electrode_motion()
    failed = 0
    with open(os.path.join(a.out, "results"), "a") as results, ThreadPoolExecutor(a.jobs) as pool:
        for line in pool.map(lambda seed: run(a.build, a.out, seed, cache, em), range(a.first, a.first + a.runs)):
            results.write(line + "\n")
            results.flush()
            failed += " FAIL " in line
    print("runs %d, failed %d" % (a.runs, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
