#!/usr/bin/env bash
# The program's start, from the Release build: bench/startup.sh [STARTS] [WATCHED].
# Inside: the median over STARTS (20) starts of the time from exec to the first window (the
# splash) painted, and to the main window ready (every window made, the port scan done),
# offscreen and under Xvfb. Outside: under Xvfb, another X client (rxm5620-mapwatch) polls
# the map state of the top-level windows over WATCHED (6) starts and gives the median time
# from exec to the splash and to the main window viewable, beside the program's own marks,
# which show each window's share of the start.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${RXM_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXM_TESTS=OFF -DRXM_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target rxm5620 rxm_data rxm5620-mapwatch >/dev/null
starts=${1:-20}
watched=${2:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RXM5620_CONFIG_DIR=$work RXM5620_PORT_DIR=$work RXM5620_SYSTEM_PORTS=0 RXM5620_STARTUP_TRACE=1

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

measure() {  # $1: label, then the command that starts the program
  local label=$1
  shift
  : >"$work/splash" && : >"$work/ready"
  for _ in $(seq "$starts"); do
    # Until the main window is ready; the splash's mark comes on the way.
    "$@" "$build/bin/rxm5620" 2>"$work/trace" >/dev/null || true
    awk '$3 == "splash" && $4 == "shown" {print $2}' "$work/trace" >>"$work/splash"
    awk '$3 == "windows" && $4 == "made" {print $2}' "$work/trace" >>"$work/ready"
  done
  printf '%-9s first window %7.1f ms   main window ready %7.1f ms   (median of %d)\n' "$label" \
    "$(median <"$work/splash")" "$(median <"$work/ready")" "$starts"
}

# The program ends itself once its windows exist (RXM5620_STARTUP_EXIT=ready).
export RXM5620_STARTUP_EXIT=ready
[ -n "${RXM_STARTUP_WATCH_ONLY:-}" ] || measure offscreen env QT_QPA_PLATFORM=offscreen
[ -n "${RXM_STARTUP_WATCH_ONLY:-}" ] || measure Xvfb xvfb-run -a -s "-screen 0 1280x1024x24"

# From outside: each start runs until the main window is viewable, then the watch ends it.
# (xvfb-run is a POSIX shell script, which passes no bash functions on: the loop is a file.)
cat >"$work/watch.sh" <<'LOOP'
for i in $(seq "$watched"); do
  RXM5620_STARTUP_EXIT=shown "$build/bin/rxm5620-mapwatch" "QUVEX Technologies" \
    "$build/bin/rxm5620" >"$work/watch.$i" 2>"$work/marks.$i" || true
done
LOOP
export build watched work
unset RXM5620_STARTUP_EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/watch.sh"
for i in $(seq "$watched"); do
  awk 'NR == 1 {print $2}' "$work/watch.$i" >>"$work/first"
  awk '/QUVEX Technologies/ {print $2}' "$work/watch.$i" >>"$work/main"
done
printf 'watched   first window viewable %5.1f ms   main window viewable %5.1f ms   (median of %d)\n' \
  "$(median <"$work/first")" "$(median <"$work/main")" "$watched"
cat "$work"/watch.* | awk '$1 == "resident" {print $2}' >"$work/resident"
printf 'resident memory with the main window viewable: %.1f MB (median; both recordings allocated)\n' \
  "$(median <"$work/resident")"
# The program's own marks in those starts: the median time of each, and the step to it; the
# windows' marks give each window's share.
cat "$work"/marks.* | awk '$1 == "startup" {$1 = ""; t = $2; $2 = ""; sub(/^ +/, ""); print $0 "\t" t}' |
  python3 -c '
import statistics, sys
marks = {}
for line in sys.stdin:
    what, t = line.rstrip("\n").split("\t")
    marks.setdefault(what, []).append(float(t))
previous = 0.0
for what, times in marks.items():  # in the order of the first start
    t = statistics.median(times)
    print(f"  {t:7.1f} ms  {t - previous:+7.1f} ms  {what}")
    previous = t
'
