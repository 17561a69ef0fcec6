#!/usr/bin/env bash
# Many benches on one machine: N simulated instruments, N `rxm5620-cli serve` nodes, one
# mosquitto and one Prometheus scraping every node each second, all on 127.0.0.1 and free
# ports, from the Release build: bench/fleet.sh [N] [--seconds S] (default 10 nodes, 120 s).
# Fails unless every node publishes with no gap over 3 s and Prometheus has all N targets
# up; prints the readings per second, CPU and memory of every node and of the engines.
set -euo pipefail
cd "$(dirname "$0")/.."

nodes=10 seconds=120
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2 && shift 2 ;;
    --seconds=*) seconds=${1#*=} && shift ;;
    [0-9]*) nodes=$1 && shift ;;
    *) echo "usage: bench/fleet.sh [N] [--seconds S]" >&2 && exit 2 ;;
  esac
done
if [ "$nodes" -lt 1 ] || [ "$seconds" -lt 10 ]; then
  echo "fleet: N >= 1 and S >= 10" >&2
  exit 2
fi

./scripts/install-deps.sh
build=${RXM_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXM_TESTS=OFF -DRXM_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target rxm5620-cli rxm5620-sim >/dev/null
bin=$(cd "$build/bin" && pwd)

work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
mkdir -p "$work/ports" "$work/log"
export RXM5620_PORT_DIR=$work/ports RXM5620_SYSTEM_PORTS=0
unset QT_QPA_PLATFORM

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
http_get() {
  python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=5).read().decode())' "$1"
}
port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
node_up() { [[ $(http_get "http://127.0.0.1:$1/metrics" 2>/dev/null) == *$'\nrxm5620_up 1\n'* ]]; }

# The broker, on loopback only.
broker_port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$broker_port" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" 2>"$work/log/mosquitto" &
broker_pid=$!
pids+=("$broker_pid")
wait_for 20 port_open "$broker_port" ||
  { echo "fleet: mosquitto did not start" >&2 && exit 1; }

# The instruments and their nodes; each node picks a free port for /metrics and names it.
node_pids=() metrics_ports=()
for i in $(seq "$nodes"); do
  "$bin/rxm5620-sim" --link "$work/ports/COM$i" --seed "$i" --baud auto >"$work/log/sim$i" 2>&1 &
  pids+=($!)
done
for i in $(seq "$nodes"); do
  wait_for 20 test -e "$work/ports/COM$i" || { echo "fleet: simulator $i did not start" >&2 && exit 1; }
  "$bin/rxm5620-cli" serve --port "COM$i" --baud 115200 --id "bench$i" \
    --mqtt "mqtt://127.0.0.1:$broker_port" --metrics 127.0.0.1:0 2>"$work/log/node$i" &
  node_pids+=($!)
  pids+=($!)
done
for i in $(seq "$nodes"); do
  wait_for 30 grep -q "metrics on http://127.0.0.1:" "$work/log/node$i" ||
    { echo "fleet: node $i gave no metrics address" >&2 && exit 1; }
  metrics_ports+=("$(sed -n 's|.*metrics on http://127.0.0.1:\([0-9]*\)/metrics.*|\1|p' "$work/log/node$i")")
done

# Prometheus, scraping every node each second.
prometheus_port=$(free_port)
{
  printf 'global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\nscrape_configs:\n'
  printf '  - job_name: rxm5620\n    static_configs:\n      - targets:\n'
  for port in "${metrics_ports[@]}"; do printf "          - '127.0.0.1:%s'\n" "$port"; done
} >"$work/prometheus.yml"
prometheus --config.file="$work/prometheus.yml" --web.listen-address="127.0.0.1:$prometheus_port" \
  --storage.tsdb.path="$work/tsdb" 2>"$work/log/prometheus" &
prometheus_pid=$!
pids+=("$prometheus_pid")

# Every node has read once before the measured time starts.
for i in $(seq "$nodes"); do
  wait_for 60 node_up "${metrics_ports[$((i - 1))]}" ||
    { echo "fleet: node $i has no reading after 60 s" >&2 && exit 1; }
done

# CPU ticks (user + system) and resident memory of a process.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }
hz=$(getconf CLK_TCK)
watched=("${node_pids[@]}" "$broker_pid" "$prometheus_pid")
declare -A start_ticks
for pid in "${watched[@]}"; do start_ticks[$pid]=$(ticks "$pid"); done

# Every reading as the broker hands it out: arrival time, topic, payload bytes.
mosquitto_sub -h 127.0.0.1 -p "$broker_port" -t 'rxm5620/+/reading' -q 1 -R -F '%U %t %l' \
  >"$work/readings" 2>"$work/log/sub" &
sub_pid=$!
pids+=("$sub_pid")
begin=$(date +%s.%N)
echo "fleet: $nodes nodes, broker 127.0.0.1:$broker_port, Prometheus 127.0.0.1:$prometheus_port, $seconds s"
sleep "$seconds"
end=$(date +%s.%N)

declare -A cpu rss
for pid in "${watched[@]}"; do
  kill -0 "$pid" 2>/dev/null || { echo "fleet: process $pid ended early" >&2 && exit 1; }
  cpu[$pid]=$(awk -v a="${start_ticks[$pid]}" -v b="$(ticks "$pid")" -v hz="$hz" -v s="$seconds" \
    'BEGIN {printf "%.2f", (b - a) / hz / s * 100}')
  rss[$pid]=$(rss_mb "$pid")
done
kill "$sub_pid" 2>/dev/null || true

query() {
  http_get "http://127.0.0.1:$prometheus_port/api/v1/query?query=$1" |
    python3 -c 'import json, sys; r = json.load(sys.stdin)["data"]["result"]; print(r[0]["value"][1] if r else 0)'
}
targets_up=$(query 'count(up%7Bjob%3D%22rxm5620%22%7D%3D%3D1)')
series=$(query 'count(%7B__name__%3D~%22rxm5620_.%2B%22%7D)')
job_series=$(query 'count(%7Bjob%3D%22rxm5620%22%7D)')

status=0
printf '%-10s %11s %10s %9s %8s\n' node readings/s "max gap s" "CPU %" "RSS MB"
for i in $(seq "$nodes"); do
  pid=${node_pids[$((i - 1))]}
  read -r rate gap < <(awk -v topic="rxm5620/bench$i/reading" -v b="$begin" -v e="$end" '
    $2 == topic { n++; if ($1 - last > gap) gap = $1 - last; last = $1 }
    BEGIN { last = b }
    END { if (e - last > gap) gap = e - last; printf "%.3f %.2f\n", n / (e - b), gap }' "$work/readings")
  printf '%-10s %11s %10s %9s %8s\n' "bench$i" "$rate" "$gap" "${cpu[$pid]}" "${rss[$pid]}"
  awk -v g="$gap" 'BEGIN {exit !(g > 3)}' && { echo "fleet: bench$i had a gap of $gap s" >&2; status=1; }
done
printf '%-10s %11s %10s %9s %8s\n' mosquitto "" "" "${cpu[$broker_pid]}" "${rss[$broker_pid]}"
printf '%-10s %11s %10s %9s %8s\n' prometheus "" "" "${cpu[$prometheus_pid]}" "${rss[$prometheus_pid]}"
awk -v b="$begin" -v e="$end" '{n++; bytes += $3}
  END {printf "broker: %.2f reading messages/s, %.0f payload bytes/s, %.0f bytes a message\n",
       n / (e - b), bytes / (e - b), n ? bytes / n : 0}' "$work/readings"
echo "prometheus: $targets_up of $nodes targets up, $series rxm5620 series, $job_series with its own per target"
[ "$targets_up" = "$nodes" ] || { echo "fleet: only $targets_up of $nodes targets up" >&2; status=1; }
exit $status
