#!/usr/bin/env bash
# Runs scripts headless with two game binaries and compares every screenshot they write:
# identical files, or how many pixels differ and by how much at most (per channel).
#   bench/compare_screens.sh OLD_BINARY NEW_BINARY ASSET_DIR [SIZE] [SCRIPT...]
# Without scripts: the screens tour and crafts 1, 2, 3, 7 and 10.
set -euo pipefail
old=$1 new=$2 assets=$3
size=${4:-1136x640}
shift $(($# < 4 ? $# : 4))
here=$(cd "$(dirname "$0")/.." && pwd)
scripts=("$@")
if [ ${#scripts[@]} -eq 0 ]; then
    for name in screens_tour level1_playthrough level2_playthrough level3_playthrough level7_playthrough \
        level10_playthrough; do
        scripts+=("$here/tests/scripts/$name.jsonl")
    done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for script in "${scripts[@]}"; do
    name=$(basename "$script" .jsonl)
    for which in old new; do
        binary=$old
        [ "$which" = new ] && binary=$new
        LP_NUM_THREADS=${LP_NUM_THREADS:-2} "$binary" --headless --seed 1 --size "$size" --assets "$assets" \
            --script "$script" --out "$work/$which/$name" --data-dir "$work/data-$which-$name" > /dev/null 2>&1 ||
            echo "$name failed with $which" >&2 &
    done
done
wait
python3 - "$work" <<'EOF'
import os, struct, sys, zlib

def pixels(path):
    data = open(path, 'rb').read()
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
            channels = {2: 3, 6: 4, 0: 1, 4: 2}[colour]
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw, stride = zlib.decompress(idat), width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return b''.join(rows)

work = sys.argv[1]
same = differ = 0
for root, _, files in sorted(os.walk(os.path.join(work, 'old'))):
    for f in sorted(files):
        if not f.endswith('.png'):
            continue
        a = os.path.join(root, f)
        b = a.replace(os.path.join(work, 'old'), os.path.join(work, 'new'), 1)
        rel = os.path.relpath(a, os.path.join(work, 'old'))
        if not os.path.exists(b):
            print('missing in new:', rel); differ += 1; continue
        if open(a, 'rb').read() == open(b, 'rb').read():
            same += 1; continue
        pa, pb = pixels(a), pixels(b)
        diffs = [abs(x - y) for x, y in zip(pa, pb) if x != y]
        if not diffs and len(pa) == len(pb):
            same += 1; continue
        differ += 1
        print(f'{rel}: {len(diffs)} channel values differ, by at most {max(diffs) if diffs else "size"}')
print(f'{same} screenshots identical, {differ} differ')
sys.exit(1 if differ else 0)
EOF
