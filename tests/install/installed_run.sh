#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR, then plays a short script with the installed
# binary from another folder, with the build's own asset folder out of reach.
# Usage: installed_run.sh BUILD_DIR CMAKE SCRIPT
set -euo pipefail
build=$1 cmake=$2 script=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" "$cmake" --install "$build" --prefix /usr/local > "$work/install.log"
prefix="$work/root/usr/local"
for f in bin/papercraft share/papercraft/assets/images/Menu.png share/applications/org.papercraft.Papercraft.desktop \
         share/metainfo/org.papercraft.Papercraft.metainfo.xml \
         share/icons/hicolor/256x256/apps/org.papercraft.Papercraft.png \
         share/icons/hicolor/scalable/apps/org.papercraft.Papercraft.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# A copy of the installed tree elsewhere: nothing may point back into the build tree.
cp -a "$prefix" "$work/moved"
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$work/moved/bin/papercraft" --headless --seed 3 \
  --data-dir "$work/data" --script "$script" --out "$work/out"
# Without any asset folder it says where it looked and stops with status 1.
rm -rf "$work/moved/share/papercraft"
set +e
message=$(SDL_VIDEODRIVER=offscreen "$work/moved/bin/papercraft" --headless --data-dir "$work/data" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || { echo "status $status without assets"; exit 1; }
echo "$message" | grep -q "no asset folder found (looked in .*share/papercraft/assets)" \
  || { echo "unclear message: $message"; exit 1; }
echo "installed binary ran from $work/elsewhere"
