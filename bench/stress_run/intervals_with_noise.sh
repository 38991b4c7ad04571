#!/usr/bin/env bash
# intervals_with_noise.sh BUILD_DIR UV [--breathing MV] [--mains UV] [--hz F] [--gain G] [--skip N]
#                         [--stretch S] [RECORD...]
# The resting report's PR, QRS, QT and QTc on the shared LUDB records with white noise of UV
# microvolts RMS added to every lead (with --breathing, --mains and --gain, as noisy_recording adds
# them, a baseline wandering MV millivolts with breathing, mains hum of UV microvolts RMS at F
# hertz, the program set for that grid (the 60-Hz notch above 55 Hz), and the signal scaled by G;
# with --skip, each record sampled N of its own samples later, at another phase of the 250-Hz
# samples; with --stretch, each record and its annotations played S times as long, as
# stretched_ludb.py plays them), held against the cardiologists' annotations as
# ../shared/tools/intervals_check holds the clean records (40 s recorded on the "ECG" protocol,
# page 1 of the card report). Prints the tool's line of figures; --table-like rows go to
# BUILD_DIR/intervals-with-noise-UV[-breathing-MV][-mains-UV][-hz-F][-gain-G][-skip-N][-stretch-S].tsv.
set -euo pipefail
build=$(realpath "$1"); uv=$2; shift 2
options=""; name=$uv; notch=notch50hz; stretch=""
while [ $# -ge 2 ] && case $1 in --breathing | --mains | --hz | --gain | --skip | --stretch) ;; *) false ;; esac; do
  if [ "$1" = --stretch ]; then stretch=$2; else options="$options $1 $2"; fi
  name="$name-${1#--}-$2"
  [ "$1" = --hz ] && awk "BEGIN { exit !($2 > 55) }" && notch=notch60hz
  shift 2
done
tools=$(cd "$(dirname "$0")/../../../shared/tools" && pwd); data=$tools/../data/ecg/ludb
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT; mkdir -p "$dir/txt"
if [ -n "$stretch" ]; then
  /usr/bin/python3 "$(dirname "$0")/stretched_ludb.py" "$stretch" "$data" "$dir/ludb"
  data=$dir/ludb
fi
records="$*"; [ -n "$records" ] || records=$(ls "$data"/*.hea | xargs -n 1 basename | sed 's/\.hea$//' | sort -n)
printf '%s\n' $records > "$dir/list"
one() {
  local r=$1 w=$dir/w$1
  mkdir -p "$w"
  "$build/bench/stress_run/noisy_recording" "$data/$r" "$w/l.ecg" --white "$uv" $options --seed "$r" >/dev/null
  "$build/bench/stress_run/stress_run" --recording "$w/l.ecg" --protocol ECG --data "$w/s" --finish-at 40 >/dev/null
  printf '[Config]\nfilter\\noise=%s\n' "$notch" >>"$w/s/DB.ini"
  QT_QPA_PLATFORM=offscreen "$build/bench/report_pdf/report_pdf" --data "$w/s" --study 1 --card --language es \
    --out "$w/r.pdf" >/dev/null 2>&1
  pdftotext -layout "$w/r.pdf" "$dir/txt/$r.txt"
  rm -rf "$w"
}
export -f one; export dir data build uv options notch
printf '%s\n' $records | xargs -P "$(nproc)" -n 1 bash -c 'one "$1"' one
/usr/bin/python3 "$tools/ludb_intervals.py" compare "$data" "$dir/list" "$dir/txt" \
  --table "$build/intervals-with-noise-$name.tsv" | tail -n 1
