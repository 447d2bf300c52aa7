#!/bin/bash
# The portable zip: one folder holding the two 32-bit programs, stripped, the licence and
# LEEME.txt in Spanish, written for Windows' Notepad (UTF-8 with its byte order mark, CR LF).
# Usage: portable.sh ZIP
set -euo pipefail
zip=$(readlink -f "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
falla() {
  echo "FALLO: $*" >&2
  exit 1
}

unzip -l "$zip"
esperado=$(printf 'Tildora-1.0/%s\n' LEEME.txt LICENSE.txt Tildora.exe tildora-cli.exe)
[ "$(zipinfo -1 "$zip" | grep -v '/$' | sort)" = "$esperado" ] ||
  falla "el zip no tiene lo que debe: $(zipinfo -1 "$zip" | tr '\n' ' ')"
unzip -q "$zip" -d "$tmp"
carpeta=$tmp/Tildora-1.0

file "$carpeta/Tildora.exe" | grep -q 'PE32 executable (GUI) Intel 80386' || falla "Tildora.exe: $(file -b "$carpeta/Tildora.exe")"
file "$carpeta/tildora-cli.exe" | grep -q 'PE32 executable (console) Intel 80386' ||
  falla "tildora-cli.exe: $(file -b "$carpeta/tildora-cli.exe")"
for exe in Tildora.exe tildora-cli.exe; do
  i686-w64-mingw32-objdump -h "$carpeta/$exe" | grep -q debug && falla "$exe lleva símbolos de depuración"
done

leeme=$carpeta/LEEME.txt
[ "$(head -c 3 "$leeme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || falla "LEEME.txt no empieza por la marca de UTF-8"
tail -c +4 "$leeme" | iconv -f utf-8 -t utf-8 >/dev/null || falla "LEEME.txt no es UTF-8"
[ "$(grep -c $'\r$' "$leeme")" = "$(wc -l <"$leeme")" ] || falla "LEEME.txt tiene líneas sin CR LF"
for texto in "Tildora 1.0" "La ventana: Tildora.exe" "La línea de órdenes: tildora-cli.exe" "--check"; do
  grep -qF -- "$texto" "$leeme" || falla "LEEME.txt no dice «$texto»"
done
grep -q $'^Copyright (c) 2001-2026 Quelmar\r$' "$carpeta/LICENSE.txt" || falla "LICENSE.txt sin su aviso"
echo "bien: zip portable"
