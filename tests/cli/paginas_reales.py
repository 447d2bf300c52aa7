#!/usr/bin/env python3
"""Real pages nobody here wrote, each in its own charset, from Debian's documentation packages:
the Korean pages of Apache's manual (apache2-doc, EUC-KR) as they are; its Russian, Japanese,
Spanish and Turkish UTF-8 pages, the Czech ones of aptitude's manual (aptitude-doc-cs) and the
Chinese ones of the Debian Reference (debian-reference-zh-cn, -zh-tw) transcoded with iconv into
the charsets their languages used, their declarations rewritten to match (in one sample only
the XML declaration's). tildora-cli converts each, for the letters and with --all; html5lib,
reading before and after in the true charset, finds the same text and attributes, and headless
Chromium shows the same text on a few of them. Exits 77 (skipped) only when a package cannot be
downloaded.

  paginas_reales.py TILDORA_CLI
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

import html5lib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import navegador  # noqa: E402

CLI = sys.argv[1]
APACHE = ("apache2-doc", "usr/share/doc/apache2-doc/manual")
APTITUDE = ("aptitude-doc-cs", "usr/share/doc/aptitude/html/cs")
REFERENCIA_CN = ("debian-reference-zh-cn", "usr/share/debian-reference")
REFERENCIA_TW = ("debian-reference-zh-tw", "usr/share/debian-reference")


class Muestra:
    """Pages of a package in a charset: (package, folder), the pages' names, iconv's name for
    the charset (none: the pages are in it), the label declared, Python's codec; how many pages,
    the smallest first, and how many of them Chromium shows; whether only the XML declaration
    says the charset."""

    def __init__(self, fuente, patron, iconv, etiqueta, codec, cuantas=8, en_navegador=2,
                 solo_xml=False):
        self.paquete, self.carpeta = fuente
        self.patron, self.iconv, self.etiqueta, self.codec = patron, iconv, etiqueta, codec
        self.cuantas, self.en_navegador, self.solo_xml = cuantas, en_navegador, solo_xml

    def __str__(self):
        return f"{self.paquete} {self.patron} in {self.etiqueta}"


MUESTRAS = [
    Muestra(APACHE, "ko/*.html", None, "EUC-KR", "cp949"),
    Muestra(APACHE, "ru/*.html", "KOI8-R", "koi8-r", "koi8_r"),
    Muestra(APACHE, "ru/*.html", "CP1251", "windows-1251", "cp1251"),
    Muestra(APACHE, "ja/*.html", "EUC-JP", "euc-jp", "euc_jp"),
    Muestra(APACHE, "ja/*.html", "CP932", "Shift_JIS", "cp932"),
    Muestra(APACHE, "ja/*.html", "ISO-2022-JP", "iso-2022-jp", "iso2022_jp"),
    Muestra(APACHE, "es/*.html", "ISO-8859-15", "iso-8859-15", "iso8859_15"),
    Muestra(APACHE, "es/*.html", "UTF-16", "utf-16", "utf-16", 4, 0),
    Muestra(APACHE, "tr/*.html", "ISO-8859-9", "iso-8859-9", "cp1254"),
    Muestra(APTITUDE, "*.html", "ISO-8859-2", "iso-8859-2", "iso8859_2"),
    Muestra(APTITUDE, "*.html", "CP1250", "windows-1250", "cp1250", solo_xml=True),
    Muestra(REFERENCIA_CN, "*.zh-cn.html", "GBK", "gbk", "gbk", 3, 1),
    Muestra(REFERENCIA_CN, "*.zh-cn.html", "GB18030", "gb18030", "gb18030", 2, 1),
    Muestra(REFERENCIA_TW, "*.zh-tw.html", "BIG5-HKSCS", "big5", "big5hkscs", 3, 1),
]
DECLARACION = re.compile(rb'(charset=|encoding=")utf-8', re.IGNORECASE)


def descargar(carpeta, paquete):
    r = subprocess.run(["apt-get", "download", paquete], cwd=carpeta, capture_output=True)
    debs = list(carpeta.glob(f"{paquete}_*.deb"))
    if r.returncode != 0 or not debs:
        print(f"no se pudo descargar {paquete}:", r.stderr.decode(errors="replace"))
        sys.exit(77)
    subprocess.run(["dpkg", "-x", str(debs[0]), str(carpeta / "x")], check=True)


def lo_que_se_lee(html, codec):
    """Every element's name and attributes and every text, in document order; runs of white
    space as one space, since the conversion writes its line ends with CR LF."""
    arbol = html5lib.parse(html.decode(codec), namespaceHTMLElements=False)

    def llano(texto):
        return " ".join((texto or "").split())

    return [(nodo.tag, sorted(nodo.attrib.items()), llano(nodo.text), llano(nodo.tail))
            for nodo in arbol.iter()]


def paginas(raiz, muestra, destino):
    """The sample's pages in its charset, written into destino."""
    hechas = []
    todas = sorted((raiz / muestra.carpeta).glob(muestra.patron), key=lambda p: p.stat().st_size)
    for pagina in todas:
        datos = pagina.read_bytes()
        if muestra.iconv:
            if muestra.solo_xml:
                datos = datos.replace(b"; charset=utf-8", b"")
            datos = DECLARACION.sub(rb"\g<1>" + muestra.etiqueta.encode(), datos)
            # Characters the charset lacks are left out: the page is then as it could be.
            datos = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", muestra.iconv],
                                   input=datos, capture_output=True).stdout
        if muestra.etiqueta.encode() not in datos.decode(muestra.codec).encode():
            continue
        ruta = destino / f"{muestra.etiqueta}-{pagina.name}"
        ruta.write_bytes(datos)
        hechas.append(ruta)
        if len(hechas) == muestra.cuantas:
            break
    return hechas


def main():
    fallos = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        os.environ["XDG_STATE_HOME"] = str(tmp / "estado")
        for paquete in sorted({m.paquete for m in MUESTRAS}):
            descargar(tmp, paquete)
        chromium = navegador.Navegador(tmp)
        for muestra in MUESTRAS:
            hechas = paginas(tmp / "x", muestra, tmp)
            if len(hechas) < muestra.cuantas:
                fallos.append(f"{muestra}: only {len(hechas)} pages")
            cambiadas = 0
            for i, ruta in enumerate(hechas):
                original = ruta.read_bytes()
                esperado = lo_que_se_lee(original, muestra.codec)
                for opciones in ((), ("--all",)):
                    r = subprocess.run([CLI, "--stdout", *opciones, str(ruta)],
                                       capture_output=True)
                    if r.returncode != 0:
                        fallos.append(f"{ruta.name} {opciones}: {r.stderr.decode()}")
                        continue
                    cambiadas += r.stdout.replace(b"\r\n", b"\n") != original.replace(b"\r\n", b"\n")
                    if lo_que_se_lee(r.stdout, muestra.codec) != esperado:
                        fallos.append(f"{ruta.name} {opciones}: html5lib reads other text")
                    if opciones and i < muestra.en_navegador:
                        antes = chromium.texto(original)
                        if chromium.texto(r.stdout) != antes:
                            fallos.append(f"{ruta.name} --all: Chromium shows other text")
            print(f"{muestra}: {len(hechas)} pages, {cambiadas} conversions changed them")
    for fallo in fallos:
        print(fallo, file=sys.stderr)
    sys.exit(1 if fallos else 0)


main()
