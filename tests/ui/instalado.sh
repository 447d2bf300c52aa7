#!/bin/bash
# The installed program on a real X display: its files and their metadata, then a conversion
# typed into the box, one chosen with Examinar at a path of 300 characters, the help window and
# Salir, driven by xdotool; then a page given to the program as the desktop entry gives it.
# Usage: instalado.sh BUILD_DIR OUTPUT_DIR             installs the build into a folder first
#        instalado.sh --prefijo PREFIX OUTPUT_DIR      already installed there (a package: /usr)
# Screenshots go to OUTPUT_DIR.
set -euo pipefail
tmp=$(mktemp -d)
xvfb=""
programa=""
portapapeles=""
limpiar() {
  [ -n "$programa" ] && kill "$programa" 2>/dev/null || true
  [ -n "$portapapeles" ] && kill "$portapapeles" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap limpiar EXIT
falla() {
  echo "FALLO: $*" >&2
  exit 1
}

if [ "$1" = --prefijo ]; then
  prefijo=$2
  shift 2
else
  prefijo=$tmp/prefijo
  cmake --install "$1" --prefix "$prefijo" >/dev/null
  shift
fi
salida=$1
mkdir -p "$salida"

# Installed where they belong, and valid.
for fichero in bin/tildora share/applications/example.tildora.Tildora.desktop \
  share/metainfo/example.tildora.Tildora.metainfo.xml \
  share/icons/hicolor/32x32/apps/tildora.png share/icons/hicolor/48x48/apps/tildora.png \
  share/icons/hicolor/256x256/apps/tildora.png share/icons/hicolor/scalable/apps/tildora.svg; do
  [ -e "$prefijo/$fichero" ] || falla "no se instaló $fichero"
done
[ -x "$prefijo/bin/tildora" ] || falla "bin/tildora no es ejecutable"
entrada=$prefijo/share/applications/example.tildora.Tildora.desktop
desktop-file-validate "$entrada"
metadatos=$prefijo/share/metainfo/example.tildora.Tildora.metainfo.xml
appstreamcli validate --no-net "$metadatos"
# Its screenshots are the ones in resources/capturas, at the sizes it gives.
capturas=$(dirname "$(readlink -f "$0")")/../../resources/capturas
while read -r ancho alto nombre; do
  [ "$(identify -format '%w %h' "$capturas/$nombre")" = "$ancho $alto" ] ||
    falla "la captura $nombre no es de ${ancho}x$alto"
done < <(sed -n 's|.*width="\([0-9]*\)" height="\([0-9]*\)">https://tildora.example/capturas/\(.*\)</image>|\1 \2 \3|p' "$metadatos")
[ "$(grep -c '<image' "$metadatos")" = 2 ] || falla "las capturas de los metadatos no son las dos de resources/capturas"

# Help and version print and end, display or not; without a display the window says so in
# Spanish and ends with 1, and bad usage ends with 2.
[ "$(env -u DISPLAY "$prefijo/bin/tildora" --version)" = "Tildora 1.0" ] || falla "tildora --version"
env -u DISPLAY "$prefijo/bin/tildora" --help | grep -q '^Uso: tildora \[FICHERO\]$' || falla "tildora --help"
estado=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefijo/bin/tildora" 2>"$tmp/error" || estado=$?
[ "$estado" = 1 ] || falla "sin pantalla, tildora terminó con $estado"
grep -q '^tildora: no se puede abrir la ventana: no hay ninguna pantalla' "$tmp/error" ||
  falla "sin pantalla, tildora dijo: $(cat "$tmp/error")"
estado=0
"$prefijo/bin/tildora" a.html b.html 2>/dev/null || estado=$?
[ "$estado" = 2 ] || falla "con dos ficheros, tildora terminó con $estado"

# A display: the one we were given, or a private one.
if [ -z "${DISPLAY:-}" ]; then
  exec 3>"$tmp/pantalla"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$tmp/pantalla" ] && break; sleep 0.1; done
  exec 3>&-
  [ -s "$tmp/pantalla" ] || falla "Xvfb no arrancó"
  export DISPLAY=:$(head -1 "$tmp/pantalla")
fi
unset QT_QPA_PLATFORM

# Waits for a shown window with this exact title and prints its id.
ventana() {
  local id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -1) ||
    falla "no apareció «$1»; a la vista: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
  echo "$id"
}
# Clicks a point given in pixels from the window's top-left corner.
pulsar() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
teclear() {
  xdotool windowfocus --sync "$1"
  shift
  xdotool "$@"
}
# Waits until a file holds exactly the given bytes.
esperar_contenido() {
  local esperado=$tmp/esperado
  printf '%b' "$2" >"$esperado"
  for _ in $(seq 100); do cmp -s "$1" "$esperado" && return 0; sleep 0.1; done
  falla "$1 no quedó convertido: $(od -c "$1" | head -3)"
}
# GUARDAR, "Sí" from the keyboard, and the file then holds the given bytes. A click that comes
# while a closing dialog still holds the window is lost: it is clicked again.
guardar_y_si() {
  local caja=""
  for _ in 1 2 3; do
    pulsar "$form1" "${guardar[@]}"
    caja=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tildora$' | head -1) || true
    [ -n "$caja" ] && break
  done
  [ -n "$caja" ] || caja=$(ventana "Tildora")
  teclear "$caja" key s
  esperar_contenido "$1" "$2"
}
# Form1's controls, in pixels at 96 DPI: frame Ficheros at (8, 16), Botones at (8, 128).
cuadro=(64 65)
guardar=(64 102)
examinar=(84 40)
ayuda=(64 156)
salir=(64 188)

mkdir -p "$tmp/estado" "$tmp/paginas"
printf '<p title="\xe1">\xe1rbol</p>' >"$tmp/paginas/tecleada.html"
largas=$tmp/paginas/$(printf 'c%.0s' $(seq 99))/$(printf 'c%.0s' $(seq 99))
mkdir -p "$largas"
elegida=$largas/$(printf 'e%.0s' $(seq $((300 - ${#largas} - 5)))).htm
[ "${#elegida}" = 300 ] || falla "la ruta larga tiene ${#elegida} caracteres"
printf '<b>ni\xf1o</b>\r\nCAMI\xd3N' >"$elegida"
cd "$tmp/paginas"
export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
XDG_STATE_HOME=$tmp/estado "$prefijo/bin/tildora" &
programa=$!
form1=$(ventana "Tildora 1.0, por Quelmar")
# Mapped is not yet ready for input on a loaded machine: wait for the focus, then settle.
timeout 10 xdotool windowfocus --sync "$form1" || true
sleep 0.5
import -window "$form1" "$salida/form1-inicio.png"

# A path typed into the box, GUARDAR, and Sí from the keyboard. On a loaded machine keys can be
# lost; GUARDAR then says so ("Error", kept as a screenshot), and the path is typed again, more
# slowly.
for intento in 1 2 3; do
  pulsar "$form1" "${cuadro[@]}"
  xdotool key ctrl+a
  xdotool type --delay $((10 * intento)) "$tmp/paginas/tecleada.html"
  pulsar "$form1" "${guardar[@]}"
  caja=$(timeout 20 xdotool search --sync --onlyvisible --name '^(Tildora|Error)$' | head -1) || true
  [ -n "$caja" ] && [ "$(xdotool getwindowname "$caja")" = Tildora ] && break
  if [ -n "$caja" ]; then
    import -window "$caja" "$salida/error-tecleando-$intento.png"
    teclear "$caja" key Return
    sleep 1
  fi
  [ "$intento" = 3 ] && caja=$(ventana "Tildora")
done
import -window "$caja" "$salida/confirmacion.png"
teclear "$caja" key s
esperar_contenido "$tmp/paginas/tecleada.html" '<p title="\xe1">&aacute;rbol</p>\r\n'
import -window "$form1" "$salida/form1.png"

# Examinar: choose the other page, at a path of 300 characters, pasted into the name field as
# a user may paste it; GUARDAR then converts that one.
pulsar "$form1" "${examinar[@]}"
dialogo=$(ventana "Abrir fichero")
import -window "$dialogo" "$salida/abrir-fichero.png"
# xclip keeps the clipboard, in the foreground (-quiet), until it is ended.
printf '%s' "$elegida" >"$tmp/portapapeles"
xclip -quiet -selection clipboard "$tmp/portapapeles" >/dev/null 2>&1 &
portapapeles=$!
sleep 0.3
teclear "$dialogo" key ctrl+v
sleep 0.3
xdotool key Return
kill "$portapapeles" 2>/dev/null || true
portapapeles=""
timeout 10 bash -c "while xdotool search --onlyvisible --name '^Abrir fichero\$' >/dev/null; do sleep 0.1; done" ||
  falla "el diálogo no se cerró"
guardar_y_si "$elegida" '<b>ni&ntilde;o</b>\r\nCAMI&Oacute;N\r\n'

# The help window, closed with Esc.
pulsar "$form1" "${ayuda[@]}"
sobre=$(ventana "Sobre Tildora")
sleep 0.3
import -window "$sobre" "$salida/ayuda.png"
# A utility window, which the taskbar leaves out; both windows of fixed size.
xprop -id "$sobre" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY || falla "Ayuda sale en la barra de tareas"
for id in "$form1" "$sobre"; do
  xprop -id "$id" WM_NORMAL_HINTS | sed -n 's/.*program specified m..imum size: //p' | uniq | [ "$(wc -l)" -eq 1 ] ||
    falla "la ventana $id cambia de tamaño"
done
teclear "$sobre" key Escape
timeout 10 bash -c "while xdotool search --onlyvisible --name '^Sobre Tildora\$' >/dev/null; do sleep 0.1; done" ||
  falla "Esc no cerró la ayuda"

# Salir ends the program.
salir() {
  pulsar "$form1" "${salir[@]}"
  for _ in $(seq 100); do kill -0 "$programa" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$programa" 2>/dev/null && falla "Salir no terminó el programa"
  wait "$programa" || falla "el programa terminó con error"
  programa=""
}
salir

# A page opened with Tildora from the desktop, which runs the entry's command with the file for
# %f: Origen holds it, and GUARDAR converts it.
printf '<i>a\xf1o</i>' >"$tmp/paginas/abierta con Tildora.html"
orden=$(sed -n 's/^Exec=//p' "$entrada")
[ "$orden" = "tildora %f" ] || falla "la entrada de escritorio ejecuta «$orden»"
XDG_STATE_HOME=$tmp/estado "$prefijo/bin/${orden% %f}" "$tmp/paginas/abierta con Tildora.html" &
programa=$!
form1=$(ventana "Tildora 1.0, por Quelmar")
timeout 10 xdotool windowfocus --sync "$form1" || true
sleep 0.5
import -window "$form1" "$salida/form1-abierta.png"
guardar_y_si "$tmp/paginas/abierta con Tildora.html" '<i>a&ntilde;o</i>\r\n'
salir
echo "bien: capturas en $salida"
