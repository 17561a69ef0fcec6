#!/usr/bin/env bash
# The display benchmark of an older commit beside the current tree's, in one run:
# bench/compare.sh REV [ROUNDS]. REV's tree is exported (git archive) into a temporary
# folder and built in Release; the current tree is built in $RXM_BENCH_BUILD_DIR
# (build-bench). The two binaries then run in turn, ROUNDS times (5), and the medians of
# FullRefreshAfterAReading and FullRefreshAndRepaint are printed, wall and CPU, with the
# ratio current / REV. RXM_COMPARE_DIR=DIR keeps REV's build in DIR for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || {
  echo "usage: bench/compare.sh REV [ROUNDS]" >&2
  exit 2
}
rev=$1
rounds=${2:-5}
commit=$(git rev-parse --verify --quiet "$rev^{commit}") || {
  echo "compare: $rev is no commit of this repository" >&2
  exit 2
}
benchmarks='FullRefreshAfterAReading|FullRefreshAndRepaint'

if [ -n "${RXM_COMPARE_DIR:-}" ]; then
  work=$RXM_COMPARE_DIR/${commit:0:12}
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/rxm-compare.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# Configures and builds the display benchmark of the tree in $1 in $2; prints its path.
# Older trees name the target and place the binary differently: the target is the one whose
# name ends in DisplayBench, the binary the executable file of that name in the build.
build_display_bench() {
  local source=$1 build=$2 target binary
  mkdir -p "$build"
  cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXM_TESTS=OFF \
    -DRXM_BENCH=ON "${launcher[@]}" >"$build/compare-configure.log" 2>&1 || {
    cat "$build/compare-configure.log" >&2
    return 1
  }
  target=$(cmake --build "$build" --target help | sed -n 's/^\([A-Za-z0-9_]*DisplayBench\):.*/\1/p' |
    head -n 1)
  [ -n "$target" ] || {
    echo "compare: no display benchmark target in $source" >&2
    return 1
  }
  cmake --build "$build" -j"$(nproc)" --target "$target" >"$build/compare-build.log" 2>&1 || {
    tail -n 40 "$build/compare-build.log" >&2
    return 1
  }
  binary=$(find "$build" -type f -perm -u+x -name "$target" | head -n 1)
  [ -n "$binary" ] || {
    echo "compare: $target was built but not found in $build" >&2
    return 1
  }
  echo "$binary"
}

if [ ! -d "$work/src" ]; then
  mkdir -p "$work/src.part"
  git archive "$commit" | tar -x -C "$work/src.part"
  mv "$work/src.part" "$work/src"
fi
echo "building ${commit:0:12} in $work ..." >&2
old=$(build_display_bench "$work/src" "$work/build")
current_build=$(realpath -m "${RXM_BENCH_BUILD_DIR:-build-bench}")
echo "building the current tree in $current_build ..." >&2
new=$(build_display_bench "$PWD" "$current_build")

# Runs alternate, so that both see the same load; each run writes JSON.
for round in $(seq "$rounds"); do
  for side in old new; do
    binary=${!side}
    "$binary" --benchmark_filter="^($benchmarks)\$" --benchmark_format=json \
      >"$work/$side.$round.json" 2>/dev/null
  done
done

load=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$work" "$rounds" "${commit:0:12}" "$load" <<'EOF'
import json, statistics, sys
work, rounds, rev, load = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
figures = {}  # (side, name, kind) -> list of ms
for side in ("old", "new"):
    for r in range(1, rounds + 1):
        with open(f"{work}/{side}.{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                for kind in ("real_time", "cpu_time"):
                    figures.setdefault((side, b["name"], kind), []).append(b[kind] * scale)
print(f"median of {rounds} alternating runs, load average {load}")
print(f"{'benchmark':<26} {'time':<5} {rev:>12} {'current':>10} {'ratio':>7}")
for name in ("FullRefreshAfterAReading", "FullRefreshAndRepaint"):
    for kind, label in (("real_time", "wall"), ("cpu_time", "CPU")):
        old = statistics.median(figures[("old", name, kind)])
        new = statistics.median(figures[("new", name, kind)])
        print(f"{name:<26} {label:<5} {old:9.3f} ms {new:7.3f} ms {new / old:7.3f}")
EOF
