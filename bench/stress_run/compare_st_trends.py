#!/usr/bin/env python3
"""Compares the ST trends of a study stored by stress_run with a reference list.

compare_st_trends.py STUDY_DOCUMENT RECORDING_START REFERENCE [REFERENCE_START]

REFERENCE holds one line per point: recording time (s), lead, level (mm), slope (mm/s).
Points are matched by lead and by live-signal time (recording time + the recording
start in frames / 250; REFERENCE_START is the reference's, when it differs), within 2 ms;
the leads of the reference are compared. Prints the points on each side, the matched
ones, how many levels agree (the document keeps 6 significant digits) and how far the
levels and slopes differ.
"""
import sys
import xml.etree.ElementTree as ET


def trends(document):
    root = ET.parse(document).getroot()
    found = {}
    for element in root.iter("trendResult"):
        name = element.get("name")
        times = [float(x) for x in (element.findtext("timestamps") or "").split()]
        values = [float(x) for x in (element.findtext("values") or "").split()]
        found[name] = list(zip(times, values))
    return found


def main():
    document, start, reference = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    reference_start = int(sys.argv[4]) if len(sys.argv) > 4 else start
    stored = trends(document)
    expected = {}
    for line in open(reference):
        t, lead, level, slope = line.split()
        expected.setdefault(int(lead), []).append((float(t) + reference_start / 250.0, float(level), float(slope)))
    for lead, points in sorted(expected.items()):
        levels = {round((t + start / 250.0) * 500): v for t, v in stored["STLEVEL_TREND(%d)" % lead]}
        slopes = {round((t + start / 250.0) * 500): v for t, v in stored["STSLOPE_TREND(%d)" % lead]}
        matched, level_diffs, slope_diffs, missing, first_apart = 0, [], [], [], None
        for t, level, slope in points:
            key = next((k for k in (round(t * 500) + d for d in (0, -1, 1)) if k in levels or k in slopes), None)
            if key is None:
                missing.append(t)
                continue
            matched += 1
            if key in levels:
                level_diffs.append(abs(levels[key] - level))
                if level_diffs[-1] > 1e-5 and first_apart is None:
                    first_apart = t
            if key in slopes:
                slope_diffs.append(abs(slopes[key] - slope))
        close = sum(d <= 1e-5 for d in level_diffs)
        print("lead %d: reference %d points, stored %d levels %d slopes; matched %d; levels within 1e-5 mm: %d "
              "(first apart at %s s live), max level diff %.3g mm; max slope diff %.3g mm/s; reference points "
              "without a stored one: %d%s"
              % (lead, len(points), len(levels), len(slopes), matched, close,
                 "%.3f" % first_apart if first_apart is not None else "-", max(level_diffs, default=0),
                 max(slope_diffs, default=0), len(missing),
                 " (first at %.3f s live)" % missing[0] if missing else ""))


main()
