#!/usr/bin/env python3
"""Real pages nobody here wrote, converted with tildora-cli --all: Apache's manual in every
language it has (Debian's apache2-doc), LilyPond's Spanish manuals (lilypond-doc-html-es) and
Debian's reference in Spanish, XHTML with an XML declaration (debian-reference-es), fetched as
the test runs. For each page:

- html5lib reads the same document before and after: every element, attribute, text and
  comment, scripts' and styles' escapes read as JavaScript and CSS read them;
- line ends are as they were, and a page is ASCII after it but for comments, or the tool says
  how many characters stayed;
- an XML page still parses with an XML parser, to the same document.

Headless Chromium, told a wrong charset, shows as in their own charset two pages that a count of
"<" and ">" broke: Apache's Japanese page on content negotiation, whose <img title="<-"
alt="<-"> comes before its text, and LilyPond's Spanish page of mailing lists, whose "<form" tag
runs on into the next one. Exits 77 (skipped) only when a package cannot be downloaded.

  paginas_enteras.py TILDORA_CLI
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.dom.minidom

import html5lib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import navegador  # noqa: E402

PAQUETES = ["apache2-doc", "lilypond-doc-html-es", "debian-reference-es"]
APACHE = "usr/share/doc/apache2-doc/manual"
LILYPOND = "usr/share/doc/lilypond/html/Documentation"
REFERENCIA = "usr/share/debian-reference"
POR_IDIOMA = 12

# The escapes the conversion writes, and any the page already had, as the reader decodes them.
ESCAPE_JS = re.compile(r"\\u([dD][89abAB][0-9a-fA-F]{2})\\u([dD][c-fC-F][0-9a-fA-F]{2})"
                       r"|\\u([0-9a-fA-F]{4})")
ESCAPE_CSS = re.compile(r"\\([0-9a-fA-F]{1,6})[ \t\n\f]?")


def js(texto):
    def uno(m):
        if m.group(3):
            return chr(int(m.group(3), 16))
        alta, baja = int(m.group(1), 16), int(m.group(2), 16)
        return chr(0x10000 + ((alta - 0xD800) << 10) + (baja - 0xDC00))
    return ESCAPE_JS.sub(uno, texto)


def css(texto):
    return ESCAPE_CSS.sub(lambda m: chr(min(int(m.group(1), 16), 0x10FFFF)), texto)


def descargar(carpeta):
    r = subprocess.run(["apt-get", "download", *PAQUETES], cwd=carpeta, capture_output=True)
    debs = sorted(carpeta.glob("*.deb"))
    if r.returncode != 0 or len(debs) != len(PAQUETES):
        print("no se pudieron descargar", PAQUETES, r.stderr.decode(errors="replace"))
        sys.exit(77)
    for deb in debs:
        subprocess.run(["dpkg", "-x", str(deb), str(carpeta / "x")], check=True)
    return carpeta / "x"


def muestra(raiz):
    """A few pages of each of the manual's languages, the Spanish manuals and the reference."""
    paginas = []
    for idioma in sorted(p for p in (raiz / APACHE).iterdir() if p.is_dir()):
        paginas += sorted(idioma.glob("*.html"))[:POR_IDIOMA // 2]
        paginas += sorted((idioma / "mod").glob("*.html"))[:POR_IDIOMA // 2]
    lilypond = sorted(p for p in (raiz / LILYPOND).rglob("*.es.html") if "big-page" not in p.name)
    paginas += lilypond[::max(1, len(lilypond) // 40)]
    paginas += sorted((raiz / REFERENCIA).glob("*.html"))
    return paginas


def documento(html):
    """What html5lib reads: each node's kind, name, attributes and text, in document order."""
    arbol = html5lib.parse(html, treebuilder="dom", namespaceHTMLElements=False)
    arbol.normalize()  # a reference may start a text node of its own
    nodos = []

    def visitar(nodo, padre):
        if nodo.nodeType == nodo.ELEMENT_NODE:
            atributos = sorted((a.name, css(a.value) if a.name == "style" else a.value)
                               for a in nodo.attributes.values())
            nodos.append(("elemento", nodo.tagName, atributos))
        elif nodo.nodeType == nodo.TEXT_NODE:
            texto = nodo.data
            if padre == "script":
                texto = js(texto)
            elif padre == "style":
                texto = css(texto)
            nodos.append(("texto", texto))
        elif nodo.nodeType == nodo.COMMENT_NODE:
            nodos.append(("comentario", nodo.data))
        elif nodo.nodeType == nodo.DOCUMENT_TYPE_NODE:
            nodos.append(("doctype", nodo.name, nodo.publicId, nodo.systemId))
        nombre = nodo.tagName if nodo.nodeType == nodo.ELEMENT_NODE else None
        for hijo in nodo.childNodes:
            visitar(hijo, nombre)

    visitar(arbol, None)
    return nodos


def quedan(html):
    """Bytes beyond ASCII that a reader may meet, outside comments."""
    nodos = documento(html.decode("ascii", "replace"))
    return sum(str(n[1:]).count("\ufffd") for n in nodos if n[0] != "comentario")


def xml_de(datos):
    """The XML parser's reading, or its error."""
    try:
        dom = xml.dom.minidom.parseString(datos)
    except Exception as error:  # noqa: BLE001 - expat's errors are of several kinds
        return f"error: {error}"
    return dom.documentElement.toxml()


def main():
    fallos = []
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        os.environ["XDG_STATE_HOME"] = str(tmp / "estado")
        raiz = descargar(tmp)
        paginas = muestra(raiz)
        avisadas = convertidas = xml_comprobadas = 0
        for pagina in paginas:
            nombre = str(pagina.relative_to(raiz))
            original = pagina.read_bytes()
            r = subprocess.run([CLI, "--stdout", "--all", str(pagina)], capture_output=True)
            if r.returncode != 0:
                fallos.append(f"{nombre}: {r.stderr.decode(errors='replace')}")
                continue
            salida = r.stdout
            convertidas += salida != original
            avisadas += bool(r.stderr)
            for fin in (b"\r\n", b"\r", b"\n"):
                if salida.count(fin) != original.count(fin):
                    fallos.append(f"{nombre}: {fin!r} line ends changed")
            antes, despues = documento(original), documento(salida)
            if despues != antes:
                primero = next(i for i, (a, b) in enumerate(zip(antes + [None], despues + [None]))
                               if a != b)
                fallos.append(f"{nombre}: html5lib reads another document from node {primero}:\n"
                              f"  {antes[primero:primero + 1]}\n  {despues[primero:primero + 1]}")
            # Read with every byte beyond ASCII as U+FFFD, so that only those left are counted.
            if quedan(salida) and not r.stderr:
                fallos.append(f"{nombre}: bytes beyond ASCII left without a warning")
            if original.startswith(b"<?xml"):
                xml_comprobadas += 1
                if xml_de(salida) != xml_de(original):
                    fallos.append(f"{nombre}: the XML parser reads it otherwise: "
                                  f"{xml_de(salida)[:200]}")
        print(f"{len(paginas)} pages, {convertidas} changed, {avisadas} with a warning, "
              f"{xml_comprobadas} read as XML too")

        chromium = navegador.Navegador(tmp)
        # "<-" in an attribute, and a "<form" whose tag runs on into the next one.
        rotas = [raiz / APACHE / "ja" / "content-negotiation.html",
                 raiz / LILYPOND / "web" / "contact.es.html"]
        for pagina in rotas:
            original = pagina.read_bytes()
            salida = subprocess.run([CLI, "--stdout", "--all", str(pagina)], check=True,
                                    capture_output=True).stdout
            if chromium.texto(navegador.con_otra_codificacion(salida)) != chromium.texto(original):
                fallos.append(f"{pagina.name}: Chromium, told a wrong charset, shows other text")
    for fallo in fallos:
        print(fallo, file=sys.stderr)
    sys.exit(1 if fallos else 0)


CLI = sys.argv[1]
main()
