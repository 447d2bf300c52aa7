#!/usr/bin/env python3
"""A real browser, headless Chromium, reads pages that tildora-cli --all converted, told a wrong
charset (a <meta charset="koi8-r"> put first), and shows and computes the same as the original
read in its right charset: the text, what scripts write and compute (from JSON-LD, template
literals, regular expressions), the title, attributes a reader sees (title, alt, placeholder,
value), what CSS puts ::before and ::after, and SVG text. The converted pages are ASCII but for
a byte order mark; the original, and the page with the 24 letters alone converted, read wrong
in that charset.

  navegador.py TILDORA_CLI
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

CLI = None
PAGINAS = pathlib.Path(__file__).resolve().parent / "paginas"
BOM = b"\xef\xbb\xbf"
OTRA = b'<meta charset="koi8-r">'
# Writes what a reader sees, as code points, into the page, where --dump-dom shows them in plain
# ASCII.
GUION = b"""<script>(function () {
  var partes = [document.title, document.body.innerText];
  document.querySelectorAll("*").forEach(function (e) {
    ["title", "alt", "placeholder", "value"].forEach(function (a) {
      if (e.hasAttribute(a)) partes.push(a + ": " + e.getAttribute(a));
    });
    ["::before", "::after"].forEach(function (p) {
      var c = getComputedStyle(e, p).content;
      if (c && c !== "none" && c !== "normal") partes.push(p + " " + c);
    });
  });
  document.querySelectorAll("svg").forEach(function (s) { partes.push("svg: " + s.textContent); });
  document.body.setAttribute("data-texto",
                             Array.from(partes.join("\\n"), c => c.codePointAt(0)).join(" "));
})();</script>"""


def convertir(pagina, *opciones):
    return subprocess.run([CLI, "--stdout", *opciones, str(pagina)], check=True,
                          capture_output=True).stdout


def con_otra_codificacion(html):
    # A byte order mark decides over any meta, so it stays first.
    cuerpo = html[len(BOM):] if html.startswith(BOM) else html
    return html[:len(html) - len(cuerpo)] + OTRA + cuerpo


class Navegador:
    def __init__(self, carpeta):
        self.carpeta = carpeta
        self.cargadas = 0
        self.programa = shutil.which("chromium")
        if not self.programa:
            sys.exit("falta chromium (scripts/setup lo instala)")

    def texto(self, html):
        fin = html.rindex(b"</body>")
        self.cargadas += 1
        ruta = self.carpeta / f"pagina{self.cargadas}.html"
        ruta.write_bytes(html[:fin] + GUION + html[fin:])
        salida = subprocess.run(
            [self.programa, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-extensions", "--disable-background-networking", "--disable-sync",
             "--disable-dev-shm-usage",
             f"--user-data-dir={self.carpeta / 'perfil'}", "--dump-dom", ruta.as_uri()],
            capture_output=True, timeout=120, env={**os.environ, "LANG": "C.UTF-8"})
        hallado = re.search(rb'data-texto="([0-9 ]*)"', salida.stdout)
        if not hallado:
            sys.exit(f"chromium no mostró la página {ruta}:\n{salida.stderr.decode(errors='replace')}")
        return "".join(chr(int(c)) for c in hallado.group(1).split())


def main():
    fallos = []
    with tempfile.TemporaryDirectory() as tmp:
        os.environ["XDG_STATE_HOME"] = tmp
        navegador = Navegador(pathlib.Path(tmp))
        for pagina in sorted(PAGINAS.glob("*.html")):
            original = pagina.read_bytes()
            esperado = navegador.texto(original)
            if len(esperado) < 40 or not any(ord(c) > 0x7F for c in esperado):
                fallos.append(f"{pagina.name}: the original shows too little: {esperado!r}")
                continue
            todo = convertir(pagina, "--all")
            if max(todo[len(BOM):] if todo.startswith(BOM) else todo, default=0) >= 0x80:
                fallos.append(f"{pagina.name}: converted with --all, it is not ASCII")
            convertida = navegador.texto(con_otra_codificacion(todo))
            if convertida != esperado:
                fallos.append(f"{pagina.name}: converted with --all, read as KOI8-R, shows\n"
                              f"  {convertida!r}\ninstead of\n  {esperado!r}")
            if not original.startswith(BOM):
                # Without these, the test would prove nothing.
                for nombre, html in (("the original", original),
                                     ("the letters alone", convertir(pagina))):
                    if navegador.texto(con_otra_codificacion(html)) == esperado:
                        fallos.append(f"{pagina.name}: {nombre} reads right as KOI8-R too")
            print(f"{pagina.name}: {len(esperado)} characters alike")
    for fallo in fallos:
        print(fallo, file=sys.stderr)
    sys.exit(1 if fallos else 0)


if __name__ == "__main__":
    CLI = sys.argv[1]
    main()
