#!/bin/bash
# Takes the screenshots that the AppStream metadata shows (capturas/form1.png, capturas/ayuda.png)
# from the Linux window program on a private X display: the main window holding a page, and the
# help window. The same build, fonts and Qt give the same pictures.
#   make-screenshots.sh [TILDORA]     (default: build/programa/ui/qt/tildora)
set -euo pipefail
aqui=$(cd "$(dirname "$0")" && pwd)
programa=$(readlink -f "${1:-$aqui/../build/programa/ui/qt/tildora}")
cd "$aqui"
[ -x "$programa" ] || { echo "no program at $programa; build it first (README)" >&2; exit 1; }
if [ -z "${INTERNA:-}" ]; then
  INTERNA=1 DISPLAY="" exec ../scripts/con-pantalla "$aqui/make-screenshots.sh" "$programa"
fi

tmp=$(mktemp -d)
trap 'kill "$tildora" 2>/dev/null || true; rm -rf "$tmp"' EXIT
png() { convert "$1" -strip -define png:exclude-chunks=date,time "png24:$2"; }
ventana() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -1; }

mkdir -p capturas "$tmp/estado"
cp ../examples/recetas.html "$tmp/recetas.html"
(cd "$tmp" && XDG_STATE_HOME=$tmp/estado QT_QPA_PLATFORM=xcb exec "$programa" recetas.html) &
tildora=$!
form1=$(ventana 'Tildora 1.0, por Quelmar')
timeout 10 xdotool windowfocus --sync "$form1" || true
sleep 1
import -window "$form1" "$tmp/form1.png"
png "$tmp/form1.png" capturas/form1.png

# Ayuda: Boton(0), at (64, 156) in pixels at 96 DPI.
xdotool mousemove --window "$form1" 64 156 click 1
ayuda=$(ventana 'Sobre Tildora')
sleep 1
import -window "$ayuda" "$tmp/ayuda.png"
png "$tmp/ayuda.png" capturas/ayuda.png
ls -l capturas
