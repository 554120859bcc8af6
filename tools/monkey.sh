#!/usr/bin/env bash
# Plays the monkey over every craft: a fresh data folder with all crafts unlocked, then
# EVENTS random events seeded by SEED at each screen shape. Usage:
#   tools/monkey.sh BINARY ASSET_DIR [EVENTS] [SEED]
set -euo pipefail
binary=${1:?papercraft binary}
assets=${2:?built asset folder}
events=${3:-2000}
seed=${4:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for size in 1136x640 2340x1080 2048x1536; do
  data="$work/data-$size"
  mkdir -p "$data"
  printf '{' > "$data/settings.json"
  for n in 0 1 2 3 4 5 6 7 8; do printf '"levelNum%d": 1, ' "$n" >> "$data/settings.json"; done
  printf '"levelNum9": 1}\n' >> "$data/settings.json"
  if SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$binary" --headless --size "$size" --assets "$assets" \
      --data-dir "$data" --out "$work/out" --seed "$seed" --monkey "$events" > "$work/log-$size.txt" 2>&1; then
    echo "$size: $(grep '^monkey:' "$work/log-$size.txt")"
  else
    echo "$size: FAILED"; tail -40 "$work/log-$size.txt"; status=1
  fi
done
exit $status
