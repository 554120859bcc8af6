#!/usr/bin/env bash
# Runs scripts headless as scripts run (only screenshots draw): every level playthrough, with
# its wall time and peak memory. Then one short script (main screen, level selection, the
# first craft and back) with --draw-frames, every frame drawn and presented, with the peak
# draw calls and covered area of a frame (a whole playthrough drawn frame by frame takes
# minutes on a software GL).
#   bench/playthrough_frames.sh BUILD_DIR [SIZE] [no]   (no: without the --draw-frames run)
set -euo pipefail
build=${1:-build}
size=${2:-1136x640}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-34s %7s %9s %7s %7s %10s %10s\n' "script at $size" "wall s" "peak MiB" "game s" "x real" "peak draws" "peak cover"
report() { # $1: script, $2: extra flag
    local script=$1 name
    name=$(basename "$script" .jsonl)
    { cat "$script"; echo; echo '{"dump": "bench_frames.json"}'; } > "$work/$name.jsonl"
    run() { # $1: extra flag; prints "wall rss"
        rm -rf "$work/out" "$work/data"
        /usr/bin/time -f '%e %M' -o "$work/time" "$build/papercraft" --headless --size "$size" --seed 1 $1 \
            --script "$work/$name.jsonl" --out "$work/out" --data-dir "$work/data" > /dev/null 2>&1 || echo "($name failed)" >&2
        awk '{printf "%s %.0f", $1, $2 / 1024}' "$work/time"
    }
    read -r wall rss <<< "$(run "$2")"
    figures=$(python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); f=d["frame"]; print(d["time"], f["peakDrawCalls"], f["peakCoveredArea"])' "$work/out/bench_frames.json")
    read -r game calls cover <<< "$figures"
    printf '%-34s %7s %9s %7s %7.1f %10s %10s\n' "$name${2:+ $2}" "$wall" "$rss" "$game" \
        "$(awk -v g="$game" -v w="$wall" 'BEGIN { print (w > 0 ? g / w : 0) }')" "$calls" "$cover"
}
for script in "$here"/tests/scripts/level*_playthrough.jsonl; do report "$script" ""; done
[ "${3:-yes}" = no ] || report "$here/tests/scripts/open_level1.jsonl" --draw-frames
