#!/usr/bin/env bash
# Stutter at scene changes and the time to the first presented frame, on a Release build.
#
# Scene changes: scripts run headless with --draw-frames (every frame drawn and presented) and
# PAPERCRAFT_FRAME_LOG (AUTOMATION.md), so each frame's time is known. Every craft is opened
# from the level selection as its playthrough opens it (loading screen -> main screen -> level
# selection -> craft) and left by its home button (-> level selection); the crafts in CRAFTS
# (default 1) are played to the end as well: the finish (the photo and the popup) and Next ->
# the next craft. For each change it prints the longest frame from the change's first frame
# to half a second after its fade, the median frame of that run and their ratio (goal <= 2x).
#
# First frame: the wall time from starting the process to its first present, the game (with
# the one-frame script below) against bench/first_frame.cpp, a bare SDL window with the same
# GL ES context; the median of RUNS starts each (goal <= 1.5x).
#   bench/scene_change.sh BUILD_DIR [SIZE]      (CRAFTS="1 2" RUNS=7 JOBS=3 to change)
set -euo pipefail
build=${1:?usage: bench/scene_change.sh BUILD_DIR [SIZE]}
size=${2:-1136x640}
crafts=${CRAFTS:-1}
runs=${RUNS:-7}
jobs=${JOBS:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
game="$build/papercraft"
bare="$build/first_frame"
for binary in "$game" "$bare"; do
    [[ -x $binary ]] || { echo "scene_change.sh: $binary is missing (build it first)" >&2; exit 1; }
done
export LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- the scripts ----
for k in $(seq 1 10); do
    source="$here/tests/scripts/level${k}_playthrough.jsonl"
    # The playthrough up to the craft in place, then a second of play and the home button.
    awk -v scene="\"View$k\"" '{ print } index($0, "\"until\": {\"scene\": " scene) { exit }' "$source" > "$work/open$k.jsonl"
    printf '%s\n' '{"wait": 1.0}' '{"tap": "homeButton"}' '{"until": {"scene": "LevelScreen"}, "timeout": 10}' \
        '{"wait": 1.0}' >> "$work/open$k.jsonl"
done
for k in $crafts; do
    cp "$here/tests/scripts/level${k}_playthrough.jsonl" "$work/play$k.jsonl"
done

run() { # $1: script name; writes $work/$1.frames
    "$game" --headless --draw-frames --size "$size" --seed 1 --script "$work/$1.jsonl" --out "$work/out-$1" \
        --data-dir "$work/data-$1" > /dev/null 2> "$work/$1.err" ||
        echo "scene_change.sh: $1 failed: $(tail -1 "$work/$1.err")" >&2
}
names=()
for k in $(seq 1 10); do names+=("open$k"); done
for k in $crafts; do names+=("play$k"); done
for name in "${names[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
    PAPERCRAFT_FRAME_LOG="$work/$name.frames" run "$name" &
done
wait

# ---- the first presented frame ----
printf '%s\n' '{"wait": 0.02}' > "$work/one.jsonl"
first_frames() { # $1: "game" or "bare"; prints one time in ms per run
    for _ in $(seq 1 "$runs"); do
        local start
        start=$(date +%s%N)
        if [[ $1 == game ]]; then
            PAPERCRAFT_FIRST_FRAME=1 "$game" --headless --draw-frames --size "$size" --seed 1 --script "$work/one.jsonl" \
                --out "$work/out-one" --data-dir "$work/data-one" 2>&1 > /dev/null
        else
            "$bare" --headless --size "$size" 2>&1 > /dev/null
        fi | awk -v s="$start" '/^first-frame-ns / { printf "%.3f\n", ($2 - s) / 1e6 }'
    done
}
first_frames game > "$work/first.game"
first_frames bare > "$work/first.bare"

python3 - "$work" "$size" "${names[@]}" <<'EOF'
import statistics, sys
work, size, names = sys.argv[1], sys.argv[2], sys.argv[3:]
WINDOW_AFTER = 30  # frames after a fade: the new scene's first half second

def changes(path):
    rows = []
    for line in open(path):
        p = line.split()
        rows.append((float(p[1]), p[2], len(p) > 3))
    if not rows:
        return 0, []
    median = statistics.median(r[0] for r in rows)
    found, i, n = [], 0, len(rows)
    while i < n:
        ms, scene, fading = rows[i]
        if fading:  # the frame that makes the next scene starts the fade
            j = i
            while j < n and (rows[j][2] or rows[j][1] == "-"):
                j += 1
            after = rows[j][1] if j < n else "?"
            found.append((f"{scene.replace('+popup', ' popup')} -> {after}",
                          max(r[0] for r in rows[i:min(n, j + WINDOW_AFTER)])))
            i = j
            continue
        if i > 0 and scene.endswith("+popup") and not rows[i - 1][1].endswith("+popup"):
            j = i  # the finish: from the popup's making through the photo to the next fade
            while j < n and rows[j][1] == scene and not rows[j][2]:
                j += 1
            found.append((f"{scene[:-6]} -> finish (photo, popup)", max(r[0] for r in rows[i:j])))
            i = j
            continue
        i += 1
    return median, found

# The same change in several runs (the menus, before every craft): the run with the median
# ratio stands for it, and the worst is shown beside it (a busy machine makes single frames long).
seen = {}
for name in names:
    try:
        median, found = changes(f"{work}/{name}.frames")
    except FileNotFoundError:
        continue
    for change, longest in found:
        seen.setdefault(change, []).append((longest / median if median > 0 else 0, longest, median))
print(f"scene change at {size}, every frame drawn      longest ms  median ms   ratio        (goal <= 2x)")
ratios = []
for change, runs in seen.items():
    runs.sort()
    ratio, longest, median = runs[len(runs) // 2]
    ratios.append(ratio)
    label = change + (f" ({len(runs)} runs)" if len(runs) > 1 else "")
    worst = f"worst {runs[-1][0]:.2f}x" if len(runs) > 1 else ""
    print(f"  {label:<46} {longest:9.1f} {median:10.1f} {ratio:7.2f}x {'ok  ' if ratio <= 2 else 'over'} {worst}")
print(f"  largest ratio {max(ratios, default=0):.2f}x")

def median_of(path):
    values = [float(v) for v in open(path).read().split()]
    return statistics.median(values) if values else float("nan")
game, bare = median_of(f"{work}/first.game"), median_of(f"{work}/first.bare")
print(f"first presented frame: game {game:.1f} ms, bare SDL+GLES window {bare:.1f} ms, "
      f"ratio {game / bare:.2f}x  (goal <= 1.5x)")
EOF
