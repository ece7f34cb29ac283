#!/bin/sh
# CUPS backend of the test printers. The queue's device URI essai:/MODE/FOLDER says what the
# "printer" does with a job:
#   imprime      writes the job's bytes to FOLDER/ID.bin and its title to FOLDER/ID.titre, at once
#   sans-papier  reports media-empty-error and never finishes
#   hors-ligne   reports offline-report and never finishes
#   jamais       never takes the job (never reads it, never finishes)
#   annule       cancels the job after one second, as a user deleting it from the queue
# Called without arguments, it describes itself to the scheduler.
if [ $# -eq 0 ]; then
  echo 'direct essai "Unknown" "Imprimante d essai"'
  exit 0
fi
reste=${DEVICE_URI#essai:/}
mode=${reste%%/*}
dossier=/${reste#*/}
case "$mode" in
  imprime)
    if [ -n "$6" ]; then cat "$6"; else cat; fi > "$dossier/$1.tmp" || exit 1
    printf '%s' "$3" > "$dossier/$1.titre"
    mv "$dossier/$1.tmp" "$dossier/$1.bin"
    exit 0 ;;
  sans-papier)
    echo "STATE: +media-empty-error" >&2
    exec sleep 120 ;;
  hors-ligne)
    echo "STATE: +offline-report" >&2
    exec sleep 120 ;;
  jamais)
    exec sleep 120 ;;
  annule)
    sleep 1
    exit 5 ;;
esac
echo "ERROR: mode inconnu $mode" >&2
exit 1
