#!/usr/bin/env bash
# The gallery: plays the brainy walkthrough headless, takes a screenshot of
# every frame and puzzle the first time the walkthrough arrives there, and
# makes a contact sheet of them with ImageMagick's montage.
#
#   tools/gallery.sh [BUILD_DIR] [--docs]
#
# BUILD_DIR is a build folder with app/vesperhall and resources/ (default
# build/game; build it first, e.g. with ./vh play or
# cmake --build build/game --target vesperhall resources). Writes
#   BUILD_DIR/gallery/shots/NNN_<scene>.png   one screenshot per scene
#   BUILD_DIR/gallery/contact_sheet.png       all of them, labelled
# With --docs it also copies the README's screenshots into docs/screenshots.
#
# The screenshots are the walkthrough's own run: the script is the
# walkthrough with a `screenshot` line after the first `expect scene` of
# every scene (a flashback's within the wait after it, when its picture
# shows), so the gallery shows what the walkthrough plays today.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

build=build/game
docs=0
for a in "$@"; do
  case "$a" in
    --docs) docs=1 ;;
    -*) echo "usage: tools/gallery.sh [BUILD_DIR] [--docs]" >&2; exit 2 ;;
    *) build=$a ;;
  esac
done
exe=$build/app/vesperhall
res=$build/resources
if [ ! -x "$exe" ] || [ ! -d "$res" ]; then
  echo "gallery: $exe or $res is missing; build the game first" >&2
  exit 2
fi
if ! command -v montage >/dev/null; then
  echo "gallery: ImageMagick's montage is missing (./setup.sh installs it)" >&2
  exit 2
fi

out=$build/gallery
rm -rf "$out"
mkdir -p "$out/shots" "$out/script" "$out/run"

# The walkthrough and the play it includes (which comes last in it), each
# first arrival at a scene followed by its screenshot, numbered in the order
# of the walk. The walkthrough's own screenshots are renamed out of the sheet.
# A flashback opens dark and shows its pictures later: its screenshot is
# taken that long into the walkthrough's wait that follows it (the wait is
# split in two, so the walk keeps its time).
awk -v dir="$out/script" '
  BEGIN {
    # Milliseconds from the arrival at a flashback to a moment its picture shows.
    shows["300100"] = 5500    # the roses in flames, the house
    shows["300200"] = 6000    # the rose burning, the goat
    shows["300300"] = 9000    # the hooded crowd and the bear
    shows["300400"] = 8000    # the eye in the ring of fire
  }
  FNR == 1 { n_file = split(FILENAME, parts, "/"); target = dir "/" parts[n_file] }
  $1 == "screenshot" { print "screenshot extra_" $2 > target; next }
  pending != "" && $1 == "wait" {
    if ($2 > shows[pending]) {
      printf "wait %d\nscreenshot %s\nwait %d\n", shows[pending], shot, $2 - shows[pending] > target
    } else {
      print > target
      print "screenshot " shot > target
    }
    pending = ""
    next
  }
  { print > target }
  $1 == "expect" && $2 == "scene" && !seen[$3]++ {
    n++
    shot = sprintf("%03d_%s", n, $3)
    if ($3 in shows) pending = $3
    else print "screenshot " shot > target
  }
' content/walkthrough.txt content/walkthrough_play.txt

echo "gallery: playing the walkthrough (a few minutes)"
"$exe" --headless --resources "$res" --documents "$out/run/docs" --temp "$out/run/tmp" \
  --screenshot-dir "$out/shots" --script "$out/script/walkthrough.txt" >"$out/run/log.txt" 2>&1 || {
  echo "gallery: the walkthrough failed; see $out/run/log.txt" >&2
  tail -5 "$out/run/log.txt" >&2
  exit 1
}

shots=("$out"/shots/[0-9][0-9][0-9]_*.png)
montage "${shots[@]}" -set label '%t' -font DejaVu-Sans -pointsize 14 -fill '#e8e0cc' -background '#151515' \
  -geometry 320x200+6+6 -tile 8x -depth 8 "$out/contact_sheet.png"
echo "gallery: ${#shots[@]} screenshots, contact sheet $out/contact_sheet.png"

if [ "$docs" = 1 ]; then
  # The README's chosen few, by scene.
  mkdir -p docs/screenshots
  pick() { # scene file
    local f
    f=$(ls "$out"/shots/[0-9][0-9][0-9]_"$1".png 2>/dev/null | head -1)
    if [ -n "$f" ]; then cp "$f" "docs/screenshots/$2"; else echo "gallery: no screenshot of $1" >&2; fi
  }
  pick menu menu.png
  pick 10000 frame_10000.png
  pick 10300 frame_10300.png
  pick 170300 puzzle_170300.png
  pick 200000 frame_200000.png
  pick creditsPage credits.png
  convert "$out/contact_sheet.png" -resize 50% -depth 8 docs/screenshots/contact_sheet.png
  echo "gallery: docs/screenshots updated"
fi
