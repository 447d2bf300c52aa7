#!/bin/bash
# The Windows installer under Wine, in a fresh 32-bit prefix. First through its pages, driven
# from the keyboard, with a screenshot of each; then the files, the Start-menu shortcut, the entry
# among the installed programs, "Open with" for web pages, and the installed tildora-cli.exe at
# work; the uninstaller with /S, which removes all it installed and nothing else (a file the user
# left in the folder stays, and so does the folder); then the same with the installer's /S.
# With Tildora running (the window, or tildora-cli.exe) neither the installer nor the uninstaller
# touches anything: through the pages they ask to close it, with /S they end with status 2. An
# install in a folder of folders that did not exist, then another in the usual folder: the first
# goes, folders and all.
# Usage: instalador.sh INSTALLER.exe OUTPUT_DIR (the screenshots and the prefix go there)
set -euo pipefail
instalador=$(readlink -f "$1")
salida=$(mkdir -p "$2" && cd "$2" && pwd)
pruebas=$(cd "$(dirname "$0")/.." && pwd)
falla() {
  echo "FALLO: $*" >&2
  exit 1
}

export WINEPREFIX=$salida/wine WINEARCH=win32 WINEDEBUG=-all
# No Mono or Gecko installers, and no entries in the host's menus made from the shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX" "$salida"/*.png
trap 'wineserver -k 2>/dev/null || true' EXIT
"$pruebas/windows/preparar-wine" "$salida/wine.log"

carpeta="$WINEPREFIX/drive_c/Program Files/Tildora"
acceso="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tildora.lnk"
clave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tildora'
cli='C:\Program Files\Tildora\tildora-cli.exe'
desinstalador='C:\Program Files\Tildora\Desinstalar.exe'
instalados=(Tildora.exe tildora-cli.exe LICENSE.txt LEEME.txt Desinstalar.exe)

valor() {  # [KEY] NAME: a value of the uninstall entry, or of KEY ("" for its default)
  local llave=$clave
  [ $# = 2 ] && llave=$1 && shift
  if [ -z "$1" ]; then
    { wine reg query "$llave" /ve 2>/dev/null || true; } | tr -d '\r' | sed -n 's/^ *([^)]*) *REG_[A-Z_]* *//; T; s/^(value not set)$//; p'
  else
    { wine reg query "$llave" /v "$1" 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
  fi
}
aplicacion='HKLM\Software\Classes\Applications\Tildora.exe'
# The program .html pages open with before Tildora is installed, which it must not take.
antes_html=$(valor 'HKCR\.html' "")

comprobar_instalado() {
  local fichero nombre esperado
  for fichero in "${instalados[@]}"; do
    [ -f "$carpeta/$fichero" ] || falla "no se instaló $fichero"
  done
  [ -f "$acceso" ] || falla "no hay acceso en el menú Inicio"
  grep -aq 'Tildora\\Tildora.exe' "$acceso" || falla "el acceso no lleva a Tildora.exe"
  while IFS='|' read -r nombre esperado; do
    [ "$(valor "$nombre")" = "$esperado" ] || falla "$nombre es «$(valor "$nombre")», no «$esperado»"
  done <<'VALORES'
DisplayName|Tildora 1.0
DisplayVersion|1.0
Publisher|Quelmar
DisplayIcon|C:\Program Files\Tildora\Tildora.exe,0
UninstallString|"C:\Program Files\Tildora\Desinstalar.exe"
QuietUninstallString|"C:\Program Files\Tildora\Desinstalar.exe" /S
VALORES
  [ "$(valor "$aplicacion\\shell\\open\\command" "")" = '"C:\Program Files\Tildora\Tildora.exe" "%1"' ] ||
    falla "«Abrir con» no abre Tildora.exe: $(valor "$aplicacion\\shell\\open\\command" "")"
  for tipo in htm html; do
    wine reg query "HKLM\\Software\\Classes\\.$tipo\\OpenWithList\\Tildora.exe" >/dev/null 2>&1 ||
      falla "Tildora no está en «Abrir con» de .$tipo"
  done
  [ "$(valor 'HKCR\.html' "")" = "$antes_html" ] || falla "el instalador tomó las páginas .html"
  [ "$(wine "$cli" --version | tr -d '\r')" = "Tildora 1.0" ] || falla "tildora-cli.exe --version"
  printf '<b title="\xf1">ni\xf1o</b>' >"$salida/pagina.html"
  wine "$cli" "Z:$salida/pagina.html" || falla "tildora-cli.exe no convirtió"
  printf '<b title="\xf1">ni&ntilde;o</b>\r\n' | cmp -s - "$salida/pagina.html" ||
    falla "tildora-cli.exe convirtió mal: $(od -c "$salida/pagina.html" | head -2)"
}

# Runs a Windows command line as it stands, from a batch file: wine would quote an argument with
# spaces, which "/D=" and "_?=" must not be.
por_lotes() {
  printf '%s\r\nexit /b %%ERRORLEVEL%%\r\n' "$1" >"$salida/orden.bat"
  wine cmd /c "Z:$salida/orden.bat" >/dev/null
}

# The uninstaller goes on in a copy of itself, so its end is waited for in the files.
desinstalar() {
  wine "$desinstalador" /S
  for _ in $(seq 100); do [ -e "$carpeta/Desinstalar.exe" ] || break; sleep 0.2; done
  for fichero in "${instalados[@]}"; do
    [ -e "$carpeta/$fichero" ] && falla "el desinstalador dejó $fichero"
  done
  [ -e "$acceso" ] && falla "el desinstalador dejó el acceso del menú Inicio"
  wine reg query "$clave" >/dev/null 2>&1 && falla "el desinstalador dejó la entrada de programas"
  wine reg query "$aplicacion" >/dev/null 2>&1 && falla "el desinstalador dejó «Abrir con»"
  return 0
}

# Waits, up to the given tenths of a second, for the installer's window to hold still showing
# something other than the page before, and keeps it as NAME.png.
anterior=""
pagina() {
  local nombre=$1 decimas=$2 id foto previa=""
  for _ in $(seq $((decimas / 2))); do
    id=$(xdotool search --onlyvisible --name '^Instalación de Tildora 1.0' 2>/dev/null | head -1) || true
    if [ -n "$id" ]; then
      foto=$(import -window "$id" rgb:- 2>/dev/null | md5sum) || foto=""
      if [ -n "$foto" ] && [ "$foto" = "$previa" ] && [ "$foto" != "$anterior" ]; then
        anterior=$foto
        ventana=$id
        import -window root -crop "$(xdotool getwindowgeometry --shell "$id" |
          awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w "x" h "+" x "+" y}')" \
          +repage "$salida/$nombre.png"
        return 0
      fi
      previa=$foto
    fi
    sleep 0.2
  done
  return 1
}
# Intro on the page shown, until the next one comes: a key sent while the window is not yet
# taking input is lost.
avanzar() {
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$ventana" 2>/dev/null || true
    xdotool key Return
    pagina "$1" 50 && return 0
  done
  falla "no llegó la página «$1»"
}

wine "$instalador" &
proceso=$!
pagina 1-bienvenida 600 || falla "no se abrió el instalador"
for paso in 2-licencia 3-carpeta 4-instalado 5-terminado; do avanzar "$paso"; done
xdotool windowfocus --sync "$ventana" 2>/dev/null || true
xdotool key Return
for _ in $(seq 100); do kill -0 "$proceso" 2>/dev/null || break; sleep 0.2; done
kill -0 "$proceso" 2>/dev/null && falla "el instalador no terminó"
wait "$proceso" || falla "el instalador terminó con error"
comprobar_instalado
echo "bien: instalado desde sus páginas; capturas en $salida"

echo "mío" >"$carpeta/notas.txt"
desinstalar
[ "$(ls "$carpeta")" = notas.txt ] || falla "el desinstalador tocó lo que no instaló: $(ls "$carpeta")"
rm -r "$carpeta"

wine "$instalador" /S || falla "el instalador con /S terminó con error"
comprobar_instalado
desinstalar
[ -e "$carpeta" ] && falla "el desinstalador dejó la carpeta"
echo "bien: instalado y desinstalado con /S sin dejar rastro"

# While Tildora runs, neither the installer nor the uninstaller touches anything.
wine "$instalador" /S || falla "el instalador con /S terminó con error"
huella() { (cd "$carpeta" && md5sum "${instalados[@]}" && stat -c '%n %Y' "${instalados[@]}"); }
antes=$(huella)
# The window: through the pages, the installer asks to close it; Cancelar ends it, status 2.
wine "$carpeta/Tildora.exe" &
ventana_tildora=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Tildora 1.0, por Quelmar$' >/dev/null ||
  falla "no se abrió Tildora.exe"
wine "$instalador" &
proceso=$!
aviso=$(timeout 60 xdotool search --sync --onlyvisible --name '^Instalación de Tildora 1.0$' | head -1) ||
  falla "el instalador no avisó de que Tildora está abierto"
sleep 1
import -window "$aviso" "$salida/abierto.png"
xdotool windowfocus --sync "$aviso" 2>/dev/null || true
xdotool key Escape
estado=0
timeout 30 tail --pid="$proceso" -f /dev/null || falla "el instalador no terminó tras Cancelar"
wait "$proceso" || estado=$?
[ "$estado" = 2 ] || falla "el instalador cancelado terminó con $estado"
estado=0
wine "$instalador" /S || estado=$?
[ "$estado" = 2 ] || falla "con Tildora abierto, el instalador con /S terminó con $estado"
wine taskkill /f /im Tildora.exe >/dev/null 2>&1 || true
wait "$ventana_tildora" 2>/dev/null || true
# tildora-cli.exe writing a page to a pipe that no one reads.
head -c 4000000 /dev/zero | tr '\0' a >"$salida/grande.html"
wine "$carpeta/tildora-cli.exe" --stdout "Z:$salida/grande.html" 2>/dev/null | sleep 600 &
sleep 2
estado=0
wine "$instalador" /S || estado=$?
[ "$estado" = 2 ] || falla "con tildora-cli.exe en marcha, el instalador con /S terminó con $estado"
# The uninstaller says so too, run where it is (_?=, which callers that wait for it give; started
# plainly it goes on in a copy of itself).
estado=0
por_lotes "\"$desinstalador\" /S _?=C:\\Program Files\\Tildora" || estado=$?
[ "$estado" = 2 ] || falla "con tildora-cli.exe en marcha, el desinstalador con /S terminó con $estado"
[ "$(huella)" = "$antes" ] || falla "con Tildora en marcha se cambiaron ficheros"
comprobar_instalado
pkill -x -f 'sleep 600' || true
wait
desinstalar
echo "bien: con Tildora en marcha, ni el instalador ni el desinstalador tocan nada"

# Installed where no folder existed, then again in the usual folder: the first install goes with
# the folders it made, and the user's folder beside them stays.
mkdir -p "$WINEPREFIX/drive_c/Programas/mio"
wine "$instalador" /S '/D=C:\Programas\Herramientas\Web\Tildora' || falla "el instalador en otra carpeta"
[ -f "$WINEPREFIX/drive_c/Programas/Herramientas/Web/Tildora/Tildora.exe" ] || falla "no se instaló en la otra carpeta"
por_lotes "\"Z:$instalador\" /S /D=C:\\Program Files\\Tildora" || falla "el segundo instalador terminó con error"
[ -e "$WINEPREFIX/drive_c/Programas/Herramientas" ] && falla "quedó la instalación anterior: $(find "$WINEPREFIX/drive_c/Programas")"
[ -d "$WINEPREFIX/drive_c/Programas/mio" ] || falla "se quitó una carpeta del usuario"
comprobar_instalado
desinstalar
[ -e "$carpeta" ] && falla "el desinstalador dejó la carpeta"
echo "bien: una instalación en otra carpeta sustituye a la anterior, carpetas incluidas"
