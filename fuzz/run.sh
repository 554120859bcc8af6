#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 20) each, in parallel, on its seed corpus.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS] [ASSET_DIR]. The picture seeds are the built pictures
# (ASSET_DIR/images, default BUILD_DIR/assets). A crash fails the run and shows its log.
set -euo pipefail
build=$(cd "${1:?build dir with the fuzz targets}" && pwd)
seconds=${2:-20}
assets=$(cd "${3:-$build/assets}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A seeds=(
  [fuzz_png]="$assets/images"
  [fuzz_jpeg]="$assets/images"
  [fuzz_plist]="$source/assets/particles"
  [fuzz_store]="$here/corpus/store"
  [fuzz_script]="$source/tests/scripts"
  [fuzz_ads_config]="$here/corpus/ads"
)
pids=()
for target in "${!seeds[@]}"; do
  mkdir -p "$work/$target"
  (
    cd "$work/$target"
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$work/$target" "${seeds[$target]}" > "$work/$target.log" 2>&1 \
      || { echo "$target FAILED"; tail -30 "$work/$target.log"; exit 1; }
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$target.log" | grep -o '[0-9]*$' || echo '?')
    echo "$target: $runs runs, no crash"
  ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
