#!/usr/bin/env bash
# Start-up of the desktop program under Xvfb: the time from starting the
# process to the first frame of the home screen, and to the first frame of
# the viewer of a one-page PDF given as argument, each against a bare Qt Quick
# window in the Material style with one label and one button
# (build/bench/startup_bare_window), in alternating runs. Prints the medians
# of 5 runs and their ratios (goal: the home screen at most 1.3 x the bare
# window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/dist/Folvane"
bare_window="$root/build/bench/startup_bare_window"
[ -x "$program" ] && [ -x "$bare_window" ] || { echo "Bouw eerst het programma en build/bench/startup_bare_window." >&2; exit 1; }
runs=${FOLVANE_BENCH_RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# A one-page PDF, made here (qpdf repairs its cross-reference table).
pdf="$work/een-pagina.pdf"
printf '%%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]>>endobj\ntrailer<</Root 1 0 R>>\n%%%%EOF\n' > "$work/raw.pdf"
qpdf "$work/raw.pdf" "$pdf" 2>/dev/null || cp "$work/raw.pdf" "$pdf"

# Milliseconds from start until the program ($PROGRAM, default the program)
# reports the first frame of $1.
measure() {
  local screen=$1; shift
  local fifo="$work/frames" start line pid result="n.v.t."
  rm -f "$fifo"
  mkfifo "$fifo"
  start=$(date +%s%N)
  FOLVANE_FRAME_REPORT=1 "${PROGRAM:-$program}" "$@" > "$fifo" 2>/dev/null &
  pid=$!
  exec 3<"$fifo"
  while IFS= read -t 10 -r line <&3; do
    if [ "$line" = "frame $screen" ]; then
      result=$(( ($(date +%s%N) - start) / 1000000 ))
      break
    fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exec 3<&-
  echo "$result"
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0 || a[1]=="n.v.t.") print "n.v.t."; else print a[int((NR+1)/2)]}'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a ~ /^[0-9]+$/ && b ~ /^[0-9]+$/ && b > 0) printf "%.2f", a / b; else print "n.v.t." }'; }

run_all() {
  local home=() viewer=() bare=()
  # Alternating, so that a change in the machine's load falls on both.
  for _ in $(seq $runs); do
    bare+=("$(PROGRAM=$bare_window measure bare)")
    home+=("$(measure home)")
    bare+=("$(PROGRAM=$bare_window measure bare)")
    viewer+=("$(measure viewer "$pdf")")
  done
  local b h v
  b=$(printf '%s\n' "${bare[@]}" | median)
  h=$(printf '%s\n' "${home[@]}" | median)
  v=$(printf '%s\n' "${viewer[@]}" | median)
  printf 'start tot eerste beeld leeg venster (basis): %s ms\n' "$b"
  printf 'start tot eerste beeld startscherm:          %s ms  verhouding %s (doel hoogstens 1.3)\n' "$h" "$(ratio "$h" "$b")"
  printf 'start tot eerste beeld geopende PDF (1 p.):  %s ms  verhouding %s\n' "$v" "$(ratio "$v" "$b")"
}

if [ -z "${DISPLAY:-}" ] && [ "${1:-}" != "--inside-xvfb" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inside-xvfb
fi
run_all
