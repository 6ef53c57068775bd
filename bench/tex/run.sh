#!/usr/bin/env bash
# TGA decoding against plain copies of the same 1024x1024 pixels, and GIF
# decoding against the system's image library on the same file; runs
# interleaved at random so the machine's speed drift hits all alike.
#   bench/tex/run.sh [build dir, default build] [repetitions, default 9]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
reps=${2:-9}
cmake --build "$build" --target bench_tex >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/bench/tex/bench_tex" --benchmark_repetitions="$reps" \
  --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_format=json >"$json" 2>/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
med = {r["run_name"]: r["real_time"] for r in runs
       if r.get("aggregate_name") == "median"}
for depth in (24, 32):
    d, m, mm = (med[f"{n}/{depth}"] for n in ("BM_TgaDecode", "BM_Memcpy", "BM_MallocMemcpy"))
    print(f"{depth}-bit 1024x1024: decode {d:.0f} us, memcpy {m:.0f} us, malloc+memcpy {mm:.0f} us;"
          f" decode speed / memcpy = {m / d:.2f}, / malloc+memcpy = {mm / d:.2f}")
ours, lib = med["BM_GifLoader"], med["BM_GifImageLibrary"]
print(f"GIF 1024x1024, 256 colours: picture loader {ours:.1f} ms, image library {lib:.1f} ms;"
      f" time / library = {ours / lib:.2f}")
PY
