#!/bin/bash
# Regenerates the program's artwork from its sources in this folder:
#   tildora.svg  -> tildora-32.png, tildora-48.png, tildora-256.png, tildora.ico
#   titulo.svg   -> titulo.png, titulo.bmp (24-bit, for the Windows build)
#   make-cursor.py -> mano.cur, mano.png
# Needs rsvg-convert, ImageMagick, python3 and the Liberation and DejaVu fonts (installed through
# scripts/setup). The same tools and fonts give the same bytes.
set -euo pipefail
cd "$(dirname "$0")"
../scripts/setup resources

for fuente in "Liberation Serif:bold" "Liberation Sans:italic" "DejaVu Sans" "DejaVu Sans Mono:bold"; do
  fc-list "$fuente" family | grep -q . || {
    echo "missing font: $fuente" >&2
    exit 1
  }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# PNGs without time stamps, so that a rerun changes nothing.
png() { convert "${@:1:$#-1}" -strip -define png:exclude-chunks=date,time "${@: -1}"; }

# At 32 pixels and below the icon drops its detail (the shadow and the "</>" mark).
sed -e '/<g class="detalle"/,/<\/g>/d' -e '/class="detalle"/d' tildora.svg >"$tmp/simple.svg"

rsvg-convert -w 256 -h 256 tildora.svg -o "$tmp/256.png"
rsvg-convert -w 48 -h 48 tildora.svg -o "$tmp/48.png"
rsvg-convert -w 32 -h 32 "$tmp/simple.svg" -o "$tmp/32.png"

# 16x16 is drawn by hand: the same page and "á", pixel by pixel.
cat >"$tmp/16.xpm" <<'XPM'
/* XPM */
static char *icono16[] = {
"16 16 7 1",
"  c None",
"# c #7a2e17",
". c #fdf0da",
", c #f6dcb0",
"o c #eeb56a",
"R c #c4401c",
"r c #e39a76",
"  #########     ",
"  #...rRR.##    ",
"  #..rRR..#o#   ",
"  #..rR...####  ",
"  #..........#  ",
"  #..rRRr.RR.#  ",
"  #.rR..rRRR.#  ",
"  #.RR....RR.#  ",
"  #.RR....RR.#  ",
"  #.RR....RR.#  ",
"  #.RR....RR.#  ",
"  #.rR..rRRR.#  ",
"  #..rRRr.RR.#  ",
"  #..........#  ",
"  #,,,,,,,,,,#  ",
"  ############  "
};
XPM
convert "$tmp/16.xpm" "png32:$tmp/16.png"

for s in 32 48 256; do
  png "$tmp/$s.png" "png32:tildora-$s.png"
done
python3 -B make-icon.py tildora.ico "$tmp/16.png" tildora-32.png tildora-48.png tildora-256.png

python3 -B make-cursor.py .

rsvg-convert titulo.svg -o "$tmp/titulo.png"
png "$tmp/titulo.png" -alpha off png24:titulo.png
convert titulo.png -type TrueColor BMP3:titulo.bmp
