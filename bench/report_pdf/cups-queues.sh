#!/bin/sh
# Opt-in, through CUPS queues with cups-pdf: ONDRELIX_TEST_CUPS_QUEUE names a queue that
# prints, ONDRELIX_TEST_CUPS_REJECTING one that does not accept jobs (cupsreject). The pages
# typed ("7,9") print as they are, and a refused job fails the print (exit 1) with the queue's
# name in the user's language: --language, else the locale's. Skipped (77) without them; CUPS
# is asked at ONDRELIX_TEST_CUPS_SERVER, else where it runs by default.
# Usage: cups-queues.sh STRESS_RUN REPORT_PDF RECORDING
set -eu
stress_run=$1 report_pdf=$2 recording=$3
if [ -z "${ONDRELIX_TEST_CUPS_QUEUE:-}" ] || [ -z "${ONDRELIX_TEST_CUPS_REJECTING:-}" ]; then
  echo "no CUPS queues given (ONDRELIX_TEST_CUPS_QUEUE, ONDRELIX_TEST_CUPS_REJECTING)"
  exit 77
fi
if [ -n "${ONDRELIX_TEST_CUPS_SERVER:-}" ]; then
  export CUPS_SERVER="$ONDRELIX_TEST_CUPS_SERVER"
else
  unset CUPS_SERVER
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir "$work/data"
"$stress_run" --recording "$recording" --protocol Bruce --data "$work/data" --keys N@60,R@120 \
  --finish-at 180 >/dev/null
printed=$("$report_pdf" --data "$work/data" --study 1 --print "$ONDRELIX_TEST_CUPS_QUEUE" --pages 7,9)
echo "$printed"
echo "$printed" | grep -q "pages 7,9 printed" || exit 1
# LANGUAGE LOCALE EXPECTED
refused() {
  if LC_ALL= LANGUAGE= LANG=$2 "$report_pdf" --data "$work/data" --study 1 $1 \
    --print "$ONDRELIX_TEST_CUPS_REJECTING" >/dev/null 2>"$work/error"; then
    echo "a refused job was taken as printed"
    exit 1
  fi
  cat "$work/error"
  grep -qF "$3 $ONDRELIX_TEST_CUPS_REJECTING." "$work/error" || exit 1
}
refused "" es_ES.UTF-8 "No se pudo imprimir en"
refused "" en_GB.UTF-8 "Could not print on"
refused "--language en" es_ES.UTF-8 "Could not print on"
