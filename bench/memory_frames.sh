#!/usr/bin/env bash
# Peak memory of every craft's playthrough with every frame drawn and presented (--draw-frames),
# at each shape: the process's peak resident set from getrusage (through /usr/bin/time), so a
# spike between two frames is not missed. Crafts run side by side, JOBS at a time (default 5):
# each takes minutes with every frame drawn on a software GL.
#   bench/memory_frames.sh BUILD_DIR [SIZE...]   (default 1136x640 2340x1080 2048x1536)
# Prints "craft SIZE MiB" per run, then "max MiB".
set -euo pipefail
build=${1:-build}
shift || true
[ $# -gt 0 ] || set -- 1136x640 2340x1080 2048x1536
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { # $1: craft, $2: size
    local out="$work/$1-$2"
    mkdir -p "$out"
    if /usr/bin/time -f '%M' -o "$out/time" "$build/papercraft" --headless --draw-frames --size "$2" --seed 1 \
        --script "$here/tests/scripts/level$1_playthrough.jsonl" --out "$out/out" --data-dir "$out/data" \
        > /dev/null 2>&1; then
        awk -v c="$1" -v s="$2" '{ printf "%-6s %-10s %6.0f\n", c, s, $1 / 1024 }' "$out/time" > "$out/line"
    else
        printf '%-6s %-10s %6s\n' "$1" "$2" failed > "$out/line"
    fi
}
n=0
for size in "$@"; do
    for craft in 1 2 3 4 5 6 7 8 9 10; do
        run "$craft" "$size" &
        n=$((n + 1))
        [ $((n % ${JOBS:-5})) -eq 0 ] && wait
    done
done
wait
printf '%-6s %-10s %6s\n' craft size MiB
for size in "$@"; do
    for craft in 1 2 3 4 5 6 7 8 9 10; do cat "$work/$craft-$size/line"; done
done | tee "$work/all.txt"
awk '$3 != "failed" { if ($3 > m) m = $3 } END { printf "max %.0f\n", m }' "$work/all.txt"
