#!/bin/sh
# Every page that states "25 mm/seg - 10 mm/mV" prints 5 mm squares (paper_scale.py): the
# stress-test report of a study stored from the demonstration recording, with an event, and
# the live window's hand strips of 5, 10 and 20 s.
# Usage: paper-scale.sh STRESS_RUN REPORT_PDF RECORDING PAPER_SCALE
set -eu
stress_run=$1 report_pdf=$2 recording=$3 paper_scale=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir "$work/data"
"$stress_run" --recording "$recording" --protocol Bruce --data "$work/data" --keys N@60,R@120 \
  --finish-at 180 --bp 120/80@30 140/82@100 >/dev/null
# FILE: the tool passes and has measured a page at least.
measure() {
  if ! result=$("$paper_scale" "$1"); then
    echo "$1: $result"
    exit 1
  fi
  echo "$1: $result"
  echo "$result" | grep -q "5 mm squares measure" || { echo "$1: no page measured"; exit 1; }
}
"$report_pdf" --data "$work/data" --study 1 --add-event 20:20:Evento --out "$work/report.pdf" >/dev/null
measure "$work/report.pdf"
for span in 5 10 20; do
  "$report_pdf" --data "$work/data" --study 1 --hand-strip 60:$span --out "$work/hand-$span.pdf" >/dev/null
  measure "$work/hand-$span.pdf"
done
