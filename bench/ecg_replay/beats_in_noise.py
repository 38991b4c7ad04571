#!/usr/bin/python3
"""beats_in_noise.py: the detector's valid beats in noise, over more noise than the shared tools take.

usage: beats_in_noise.py offsets BUILD_DIR OUT [--snr 12,6,0] [RECORD...]
       beats_in_noise.py copies BUILD_DIR KEPT [SET...]

offsets: the MIT-BIH records (by default 100, 105, 119 and 208 of ../shared/data/ecg/mitdb) with
electrode-motion noise as `noise_check` adds it, taken from each of the noise record's seconds 0,
75, ... 825 (`nst_noise.py --noise-from`; the record is 900 s long, so these are twelve different
stretches of it), made into OUT/S once and kept for the next run; prints Se / +P of the valid beats in the noisy minutes,
pooled over the offsets, per SNR and per record, with the clean records' over their whole length.

copies: KEPT is the folder `st_noise_check BUILD_DIR --keep KEPT` leaves (the LUDB records looped
to 40 s, clean and noisy); prints, for each noisy SET (by default every one kept: em18, em12, em06,
muscle18, ...), the valid beats missed and added against the same record's clean copy, and the
records with three or more.

Both run BUILD_DIR/bench/ecg_replay/ecg_replay, which prints a line per emitted beat, nproc at a
time, and score with the shared tools' matching (a beat found within 0.15 s).
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = os.path.normpath(os.path.join(HERE, "..", "..", "..", "shared"))
sys.path.insert(0, os.path.join(SHARED, "tools"))
from noise_score import detection, detections, match, se_pp  # noqa: E402

OFFSETS = range(0, 900, 75)
NOISE = os.path.join(SHARED, "data", "ecg", "nstdb", "em900")


def run_all(jobs, keep=False):
    """Runs (command, output file) pairs nproc at a time; with `keep`, an existing output stands."""
    def run(job):
        command, out = job
        if not (keep and os.path.exists(out)):
            with open(out + ".part", "w") as f:
                subprocess.run(command, stdout=f, stderr=subprocess.DEVNULL, check=True)
            os.replace(out + ".part", out)
    list(ThreadPoolExecutor(os.cpu_count()).map(run, jobs))


def offsets(replay, out, snrs, records):
    mitdb = os.path.join(SHARED, "data", "ecg", "mitdb")
    noisy = [(r, os.path.join(out, str(s), "%se%02d" % (r, snr)), s, snr)
             for s in OFFSETS for r in records for snr in snrs]
    for s in OFFSETS:
        os.makedirs(os.path.join(out, str(s)), exist_ok=True)
    run_all([([sys.executable, os.path.join(SHARED, "tools", "nst_noise.py"), os.path.join(mitdb, r), NOISE, str(snr),
               path, "--noise-from", str(s)], path + ".nst") for r, path, s, snr in noisy], keep=True)
    run_all([([replay, os.path.join(mitdb, r)], os.path.join(out, r + ".beats")) for r in records] +
            [([replay, path], path + ".beats") for _, path, _, _ in noisy])

    def pooled(parts):
        total = [0, 0, 0]
        for beats, record, part in parts:
            counts = detection(beats, record)[part]
            total = [a + b for a, b in zip(total, counts)]
        return total

    def line(name, total):
        se, pp = se_pp(total)
        return "%s Se %.2f +P %.2f (FN %d FP %d)" % (name, se, pp, total[1], total[2])

    clean = [(os.path.join(out, r + ".beats"), os.path.join(mitdb, r), "all") for r in records]
    print(line("clean", pooled(clean)))
    for snr in snrs:
        per = {r: pooled([(path + ".beats", path, "noisy") for q, path, _, level in noisy if q == r and level == snr])
               for r in records}
        total = [sum(counts) for counts in zip(*per.values())]
        print(line("%d dB" % snr, total) + " | " + ", ".join(line(r, counts) for r, counts in per.items()))


def copies(replay, kept, sets):
    def records(folder):
        return sorted(f[:-4] for f in os.listdir(os.path.join(kept, folder)) if f.endswith(".hea"))
    sets = sets or sorted(d for d in os.listdir(kept) if os.path.isdir(os.path.join(kept, d)) and d != "clean"
                          and os.path.exists(os.path.join(kept, d, records("clean")[0] + ".hea")))
    beats = os.path.join(kept, "beats")
    os.makedirs(beats, exist_ok=True)
    run_all([([replay, os.path.join(kept, d, r)], os.path.join(beats, "%s_%s" % (d, r)))
             for d in ["clean"] + sets for r in records(d)])
    for d in sets:
        missed = added = 0
        worst = []
        for r in records(d):
            hit, used = match(detections(os.path.join(beats, "clean_" + r)), detections(os.path.join(beats, "%s_%s" % (d, r))))
            a, b = hit.count(False), used.count(False)
            missed, added = missed + a, added + b
            if a + b >= 3:
                worst.append("%s %d/%d" % (r, a, b))
        print("%s: missed %d, added %d | %s" % (d, missed, added, ", ".join(worst)))


def main(args):
    if len(args) < 3 or args[0] not in ("offsets", "copies"):
        sys.exit(__doc__)
    mode, build, folder, rest = args[0], args[1], args[2], args[3:]
    replay = os.path.join(os.path.abspath(build), "bench", "ecg_replay", "ecg_replay")
    if mode == "copies":
        copies(replay, folder, rest)
        return
    snrs = [12, 6, 0]
    if rest[:1] == ["--snr"]:
        snrs, rest = [int(s) for s in rest[1].split(",")], rest[2:]
    offsets(replay, folder, snrs, rest or ["100", "105", "119", "208"])


if __name__ == "__main__":
    main(sys.argv[1:])
