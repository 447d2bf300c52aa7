#!/usr/bin/env python3
"""Real pages nobody here wrote, each in its own charset: the Korean pages of Apache's manual
(Debian's apache2-doc, EUC-KR), and its Russian, Japanese, Spanish and Turkish UTF-8 pages
transcoded with iconv into KOI8-R, windows-1251, EUC-JP, Shift_JIS, ISO-8859-15 and
ISO-8859-9, their declarations rewritten to match. tildora-cli converts each, for the letters
and with --all; html5lib, reading before and after in the true charset, finds the same text and
attributes, and headless Chromium shows the same text on a few of them. Exits 77 (skipped) only
when the package cannot be downloaded.

  paginas_reales.py TILDORA_CLI
"""
import os
import pathlib
import subprocess
import sys
import tempfile

import html5lib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import navegador  # noqa: E402

CLI = sys.argv[1]
MANUAL = "usr/share/doc/apache2-doc/manual"
# (folder, iconv's name, the label declared, Python's codec), and how many pages of each.
MUESTRAS = [
    ("ko", None, "EUC-KR", "cp949"),
    ("ru", "KOI8-R", "koi8-r", "koi8_r"),
    ("ru", "CP1251", "windows-1251", "cp1251"),
    ("ja", "EUC-JP", "euc-jp", "euc_jp"),
    ("ja", "CP932", "Shift_JIS", "cp932"),
    ("es", "ISO-8859-15", "iso-8859-15", "iso8859_15"),
    ("tr", "ISO-8859-9", "iso-8859-9", "cp1254"),
]
POR_MUESTRA = 8
EN_NAVEGADOR = 2


def descargar(carpeta):
    r = subprocess.run(["apt-get", "download", "apache2-doc"], cwd=carpeta, capture_output=True)
    debs = list(carpeta.glob("apache2-doc_*.deb"))
    if r.returncode != 0 or not debs:
        print("no se pudo descargar apache2-doc:", r.stderr.decode(errors="replace"))
        sys.exit(77)
    subprocess.run(["dpkg", "-x", str(debs[0]), str(carpeta / "x")], check=True)
    return carpeta / "x" / MANUAL


def lo_que_se_lee(html, codec):
    """Every element's name and attributes and every text, in document order; runs of white
    space as one space, since the conversion writes its line ends with CR LF."""
    arbol = html5lib.parse(html.decode(codec), namespaceHTMLElements=False)
    def llano(texto):
        return " ".join((texto or "").split())
    return [(nodo.tag, sorted(nodo.attrib.items()), llano(nodo.text), llano(nodo.tail))
            for nodo in arbol.iter()]


def paginas(manual, carpeta, origen, etiqueta, destino):
    """The sample's pages in their charset: written into destino, the Korean ones as they are."""
    hechas = []
    for pagina in sorted((manual / carpeta).glob("*.html")):
        datos = pagina.read_bytes()
        if origen:
            r = subprocess.run(["iconv", "-f", "UTF-8", "-t", origen], input=datos,
                               capture_output=True)
            if r.returncode != 0:
                continue  # a character the charset lacks
            datos = r.stdout.replace(b"charset=UTF-8", b"charset=" + etiqueta.encode())
        if b"charset=" + etiqueta.encode() not in datos:
            continue
        ruta = destino / f"{carpeta}-{etiqueta}-{pagina.name}"
        ruta.write_bytes(datos)
        hechas.append(ruta)
        if len(hechas) == POR_MUESTRA:
            break
    return hechas


def main():
    fallos = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        os.environ["XDG_STATE_HOME"] = str(tmp / "estado")
        manual = descargar(tmp)
        chromium = navegador.Navegador(tmp)
        for carpeta, origen, etiqueta, codec in MUESTRAS:
            hechas = paginas(manual, carpeta, origen, etiqueta, tmp)
            if len(hechas) < POR_MUESTRA // 2:
                fallos.append(f"{carpeta} in {etiqueta}: only {len(hechas)} pages")
            cambiadas = 0
            for i, ruta in enumerate(hechas):
                original = ruta.read_bytes()
                esperado = lo_que_se_lee(original, codec)
                for opciones in ((), ("--all",)):
                    r = subprocess.run([CLI, "--stdout", *opciones, str(ruta)],
                                       capture_output=True)
                    if r.returncode != 0:
                        fallos.append(f"{ruta.name} {opciones}: {r.stderr.decode()}")
                        continue
                    cambiadas += r.stdout.replace(b"\r\n", b"\n") != original.replace(b"\r\n", b"\n")
                    if lo_que_se_lee(r.stdout, codec) != esperado:
                        fallos.append(f"{ruta.name} {opciones}: html5lib reads other text")
                    if opciones and i < EN_NAVEGADOR:
                        antes = chromium.texto(original)
                        if chromium.texto(r.stdout) != antes:
                            fallos.append(f"{ruta.name} --all: Chromium shows other text")
            print(f"{carpeta} in {etiqueta}: {len(hechas)} pages, {cambiadas} conversions "
                  "changed them")
    for fallo in fallos:
        print(fallo, file=sys.stderr)
    sys.exit(1 if fallos else 0)


main()
