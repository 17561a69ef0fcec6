#!/usr/bin/env bash
# Measures how the window answers while the link works, on the whole application against
# the simulated instrument at every line speed (Release build): the input latency during
# continuous sampling, a modal dialog held open, and a recording's 1 s step.
#   ./scripts/latency.sh [--speeds 14400,115200] [--events N] [--dialog S] [--record S]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${RXM_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXM_TESTS=OFF -DRXM_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target rxm5620-latency rxm5620-sim rxm_data
exec "$build/bin/rxm5620-latency" "$@"
