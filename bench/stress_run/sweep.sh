#!/bin/bash
# Every study a stress test makes opens: stress_run over every record of ../shared/data/ecg
# (MIT-BIH, QT Database, LUDB looped to 90 s), clean and with electrode-motion noise at 6 and
# 0 dB (noisy_recording), each whole and ended at MOMENTS random moments, then report_pdf on
# each study. The whole runs go first, then the ended ones, each in a shuffled order, JOBS at
# a time; each result is a line of
# OUT/results ("opened" or "REFUSED" and the message), kept as it comes, so a sweep stopped
# early still counts what ran. The data folder of a refused study is kept in OUT.
# Usage: sweep.sh BUILD_DIR DATA_DIR OUT [MOMENTS] [JOBS]
set -eu
RANDOM=51
build=$1 data=$2 out=$3 moments=${4:-30} jobs=${5:-3}
# The tools: BUILD_DIR/bench/..., or all three in BUILD_DIR itself (a copy kept while rebuilding).
tool() { if [ -x "$build/$1" ]; then echo "$build/$1"; else echo "$build/bench/$2/$1"; fi; }
stress_run=$(tool stress_run stress_run) report_pdf=$(tool report_pdf report_pdf) noisy=$(tool noisy_recording stress_run)
mkdir -p "$out/recordings"
export QT_QPA_PLATFORM=offscreen
export CUPS_SERVER=${CUPS_SERVER:-$build/no-print-queues.sock}

: >"$out/jobs"
for hea in "$data"/mitdb/*.hea "$data"/qtdb/*.hea "$data"/ludb/*.hea; do
  record=${hea%.hea}
  name=$(basename "$(dirname "$record")")-$(basename "$record")
  for snr in clean 6 0; do
    file=$out/recordings/$name-$snr.dat
    if [ "$snr" = clean ]; then
      seconds=$("$noisy" "$record" "$file" | awk '{print $3}')
    else
      seconds=$("$noisy" "$record" "$file" --snr "$snr" --seed "$RANDOM" |
        awk '{print $3}')
    fi
    # LUDB's 10 s records are looped.
    case $name in ludb-*) seconds=90 ;; esac
    echo "$name-$snr $file $seconds" >>"$out/jobs"
    awk -v s="$seconds" -v n="$moments" -v f="$file" -v j="$name-$snr" -v seed="$RANDOM" \
      'BEGIN { srand(seed); for (i = 0; i < n; i++) { t = 0.5 + rand() * (s - 0.5); printf "%s@%.3f %s %.3f\n", j, t, f, t } }' \
      >>"$out/jobs"
  done
done
# The whole runs first, then the ended ones, each in a fixed shuffled order.
{
  grep -v @ "$out/jobs" | shuf --random-source=<(yes)
  grep @ "$out/jobs" | shuf --random-source=<(yes)
} >"$out/jobs.shuffled"

run() {
  local label=$1 file=$2 seconds=$3 folder
  folder=$(mktemp -d "$out/run.XXXXXX")
  mkdir "$folder/data"
  if ! "$stress_run" --recording "$file" --protocol Bruce --data "$folder/data" \
    --finish-at "$seconds" >"$folder/stress_run.txt" 2>&1; then
    echo "$label NOTEST $(tail -1 "$folder/stress_run.txt")" >>"$out/results"
    mv "$folder" "$out/failed-$label"
    return
  fi
  if "$report_pdf" --data "$folder/data" --study 1 --out "$folder/report.pdf" \
    >"$folder/report_pdf.txt" 2>&1; then
    echo "$label opened $(grep -m1 '^beats' "$folder/stress_run.txt")" >>"$out/results"
    rm -rf "$folder"
  else
    echo "$label REFUSED $(tail -1 "$folder/report_pdf.txt")" >>"$out/results"
    mv "$folder" "$out/failed-$label"
  fi
}
export -f run
export build out stress_run report_pdf
xargs -P "$jobs" -L 1 bash -c 'run "$@"' _ <"$out/jobs.shuffled"
echo "studies: $(wc -l <"$out/results"), opened: $(grep -c ' opened ' "$out/results" || true)"
