#!/bin/bash
# The Debian package as a user gets it: lintian finds no error and no warning; apt installs it;
# both programs run from where it put them (the window driven on the X display by
# tests/ui/instalado.sh); removed, it leaves nothing of its own behind. A Tildora package the
# user had installed is put back as it was, however the test ends.
# Usage: deb.sh PACKAGE.deb OUTPUT_DIR (the window's screenshots go to OUTPUT_DIR)
set -euo pipefail
deb=$(readlink -f "$1")
salida=$(mkdir -p "$2" && cd "$2" && pwd)
pruebas=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
falla() {
  echo "FALLO: $*" >&2
  exit 1
}
# Waits while another apt holds the lock.
apt() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -q -y -o DPkg::Lock::Timeout=300 "$@"
}
instalado() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' tildora 2>/dev/null)" = installed ]
}

lintian --fail-on error,warning "$deb"
echo "bien: lintian"

# The user's own Tildora, kept as a package made from what is installed, and its mark.
guardado=$(mktemp -d)
antes=""
if instalado; then
  antes=$(dpkg-query -W -f='${Version}' tildora)
  manual=$(apt-mark showmanual tildora)
  (cd "$guardado" && $sudo dpkg-repack tildora >/dev/null)
  apt purge tildora >/dev/null
fi
restaurar() {
  if [ -n "$antes" ]; then
    apt install --allow-downgrades "$guardado"/tildora_*.deb >/dev/null
    [ -n "$manual" ] || $sudo apt-mark auto tildora >/dev/null
    echo "vuelve a estar instalado el Tildora $antes de antes"
  elif instalado; then
    apt purge tildora >/dev/null
  fi
  rm -rf "$guardado"
}
trap restaurar EXIT
apt install "$deb" >/dev/null
instalado || falla "apt no instaló el paquete"
mapfile -t ficheros < <(dpkg-query -L tildora)

[ "$(tildora-cli --version)" = "Tildora 1.0" ] || falla "tildora-cli --version: $(tildora-cli --version)"
[ "$(command -v tildora-cli)" = /usr/bin/tildora-cli ] || falla "tildora-cli no está en /usr/bin"
# Each manual page in Spanish where man looks in Spanish, and in English where it looks in any
# other language.
for pagina in tildora tildora-cli; do
  for idioma in "es /usr/share/man/es/man1 NOMBRE" "C /usr/share/man/man1 NAME"; do
    read -r codigo carpeta titulo <<<"$idioma"
    [ "$(man -L "$codigo" -w "$pagina" 2>/dev/null)" = "$carpeta/$pagina.1.gz" ] ||
      falla "man -L $codigo $pagina no da $carpeta/$pagina.1.gz"
    MANWIDTH=80 man -l "$carpeta/$pagina.1.gz" 2>&1 | grep -q "^$titulo" ||
      falla "la página de $pagina en $carpeta no se lee"
  done
done
for doc in copyright changelog.Debian.gz; do
  [ -s "/usr/share/doc/tildora/$doc" ] || falla "falta /usr/share/doc/tildora/$doc"
done
for programa in /usr/bin/tildora /usr/bin/tildora-cli; do
  file "$programa" | grep -q ", stripped" || falla "$programa no está despojado de símbolos"
done
bash "$pruebas/ui/instalado.sh" --prefijo /usr "$salida"

apt purge tildora >/dev/null
instalado && falla "el paquete sigue instalado"
for fichero in "${ficheros[@]}"; do
  # Folders such as /usr/share/man stay: they belong to others too.
  if [ -e "$fichero" ] && ! [ -d "$fichero" ]; then falla "quedó $fichero"; fi
done
[ -e /usr/share/doc/tildora ] && falla "quedó /usr/share/doc/tildora"
echo "bien: paquete instalado, probado y quitado sin dejar rastro"
