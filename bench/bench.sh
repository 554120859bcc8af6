#!/usr/bin/env bash
# Every figure of the performance table in one run, beside the floor (a bare SDL + GLES window)
# and the peer (an SDL_Renderer program), with ratios:
#   sprites      10,000 sprites interleaved over 4 textures, ms per finished frame
#   frames       draw calls, covered area and allocations of the frames at every stage of every
#                screen and craft (tests/perf's stage frames, drawn around each screenshot)
#   playthrough  wall time and x real time of every craft at three shapes (scripted: only
#                screenshots draw), and the peak memory of each with every frame drawn
#   scene change the longest frame at scene changes and the time to the first frame
#                (bench/scene_change.sh, when it is there)
#   bench/bench.sh BUILD_DIR
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }

echo "== sprites (renderer benchmark, then the floor and the peer) =="
"$build/bench_render" | tee "$work/render.txt"
"$build/floor_gles" 10000 | tee "$work/floor.txt"
"$build/peer_sdl_renderer" 10000 | tee "$work/peer.txt"
# The machine may be shared: two more rounds, one after the other, and the best of each.
for round in 2 3; do
    "$build/bench_render" >> "$work/render.txt"
    "$build/floor_gles" 10000 >> "$work/floor.txt"
    "$build/peer_sdl_renderer" 10000 >> "$work/peer.txt"
done
best() { sort -g | head -1; }
ours=$(awk '$1 == 10000 && $2 == "interleaved" { print $5 }' "$work/render.txt" | best)
ourCalls=$(awk '$1 == 10000 && $2 == "interleaved" { print $3 }' "$work/render.txt" | sort -g | tail -1)
ourAllocs=$(awk '$1 == 10000 && $2 == "interleaved" { print $6 }' "$work/render.txt" | sort -g | tail -1)
floor=$(sed -n 's/.*draw call \([0-9.]*\) ms\/frame.*/\1/p' "$work/floor.txt" | best)
firstFloor=$(sed -n 's/.*first presented frame \([0-9.]*\) ms.*/\1/p' "$work/floor.txt" | best)
peer=$(sed -n 's/.*: \([0-9.]*\) ms\/frame.*/\1/p' "$work/peer.txt" | best)

echo
echo "== frames at every stage of every screen and craft (1136x640) =="
"$build/test_perf" --gtest_list_tests --gtest_filter='Game/StageFrames.*' |
    awk '/^  / { print $1 }' | sed 's/^/Game\/StageFrames./' > "$work/stages.txt"
n=0
while read -r test; do
    "$build/test_perf" --gtest_filter="$test" > "$work/stage-${test##*/}.log" 2>&1 &
    n=$((n + 1))
    [ $((n % ${BENCH_JOBS:-6})) -eq 0 ] && wait
done < "$work/stages.txt"
wait
printf '%-28s %10s %14s %12s %s\n' "script" "max calls" "craft screens" "redraw allocs" "result"
for log in "$work"/stage-*.log; do
    line=$(grep -h 'busiest frame' "$log")
    script=${line%%:*}
    calls=$(sed -n 's/.*busiest frame \([0-9]*\) draw calls.*/\1/p' <<< "$line")
    screens=$(sed -n 's/.*widest craft frame \([0-9.]*\) screens.*/\1/p' <<< "$line")
    allocs=$(awk '/drawing it again$/ { if ($(NF-3) > m) m = $(NF-3) } END { print m + 0 }' "$log")
    result=$(grep -q '\[  PASSED  \] 1 test' "$log" && echo ok || echo "OVER (see the test)")
    printf '%-28s %10s %14s %12s %s\n' "${script:-$(basename "$log")}" "${calls:--}" "${screens:--}" "$allocs" "$result"
done | sort | tee "$work/frames.txt"
maxCalls=$(awk 'NR > 0 { if ($2 > m) m = $2 } END { print m + 0 }' "$work/frames.txt")
maxScreens=$(awk '{ if ($3 > m) m = $3 } END { print m + 0 }' "$work/frames.txt")
maxAllocs=$(awk '{ if ($4 > m) m = $4 } END { print m + 0 }' "$work/frames.txt")

echo
echo "== playthroughs: wall time, x real time, peak memory =="
"$here/bench/playthrough_frames.sh" "$build" 1136x640 | tee "$work/play-1136x640.txt"
"$here/bench/playthrough_frames.sh" "$build" 2340x1080 no > "$work/play-2340x1080.txt" &
"$here/bench/playthrough_frames.sh" "$build" 2048x1536 no > "$work/play-2048x1536.txt" &
wait
cat "$work/play-2340x1080.txt" "$work/play-2048x1536.txt"
slowest=$(awk '/_playthrough / { if (m == "" || $5 < m) m = $5 } END { print m }' "$work/play-1136x640.txt")

echo
echo "== peak memory of every craft at three shapes, every frame drawn =="
"$here/bench/memory_frames.sh" "$build" | tee "$work/memory.txt"
peakMem=$(awk '$1 == "max" { print $2 }' "$work/memory.txt")

echo
echo "== scene changes and the first frame =="
# Written by the loading work: the longest frame at each scene change against the median
# frame, and the time to the first presented frame (its floor: floor_gles above).
if [ -x "$here/bench/scene_change.sh" ]; then
    "$here/bench/scene_change.sh" "$build" | tee "$work/scene.txt"
else
    echo "(bench/scene_change.sh is not there yet)"
fi

echo
echo "== summary =="
printf '%-44s %12s %12s %12s %10s %s\n' figure ours floor peer ratio goal
printf '%-44s %12s %12s %12s %10s %s\n' "10,000 sprites over 4 textures, ms/frame" "$ours" "$floor" "$peer" \
    "$(ratio "$ours" "$peer")" "<= 0.50x the peer"
printf '%-44s %12s %12s %12s %10s %s\n' "  their draw calls, allocations per frame" "$ourCalls / $ourAllocs" "1 / 0" "-" "-" ""
printf '%-44s %12s %12s %12s %10s %s\n' "draw calls, busiest stage frame" "$maxCalls" "1" "-" "-" "<= 8"
printf '%-44s %12s %12s %12s %10s %s\n' "covered area, widest level frame (screens)" "$maxScreens" "1.00" "-" \
    "-" "<= 2.0"
printf '%-44s %12s %12s %12s %10s %s\n' "heap allocations drawing a stage's frame" "$maxAllocs" "0" "-" "-" "0"
printf '%-44s %12s %12s %12s %10s %s\n' "peak memory, every frame drawn (MiB)" "$peakMem" "-" "-" "-" "<= 250"
printf '%-44s %12s %12s %12s %10s %s\n' "slowest playthrough (x real time, 1136x640)" "$slowest" "-" "-" "-" ">= 30"
printf '%-44s %12s %12s %12s %10s %s\n' "bare window's first presented frame (ms)" "-" "$firstFloor" "-" "-" \
    "ours: bench/scene_change.sh, <= 1.5x"
