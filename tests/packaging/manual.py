"""The manual pages as the build makes and installs them: each program's in Spanish and in English,
each where man looks for it, read by man without a warning (what lintian checks), the two
languages with the same sections and the same entries, the options those of --help, and the
homepage and the address faults are reported to."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PAGINA = "https://tildora.example/"
CORREO = "quelmar@tildora.example"

# Each Spanish section and its English name, in the order a page gives them.
SECCIONES = (
    ("NOMBRE", "NAME"),
    ("SINOPSIS", "SYNOPSIS"),
    ("DESCRIPCIÓN", "DESCRIPTION"),
    ("OPCIONES", "OPTIONS"),
    ("ESTADO DE SALIDA", "EXIT STATUS"),
    ("ENTORNO", "ENVIRONMENT"),
    ("EJEMPLOS", "EXAMPLES"),
    ("AUTOR", "AUTHOR"),
    ("INFORMAR DE FALLOS", "REPORTING BUGS"),
    ("VÉASE TAMBIÉN", "SEE ALSO"),
)
EN_INGLES = dict(SECCIONES)

# Language, man's -L for it, and the folder below share/man it is installed in.
IDIOMAS = (("es", "es", "es/man1"), ("en", "C", "man1"))

OPCION = re.compile(r"--?[a-z][a-z0-9-]*")


def secciones(fuente):
    """Each section's name (in English) and the entries of its .TP paragraphs, in order."""
    resultado, actual, lineas = [], None, fuente.splitlines()
    for i, linea in enumerate(lineas):
        if linea.startswith(".SH "):
            nombre = linea[4:].strip('"')
            actual = (EN_INGLES.get(nombre, nombre), [])
            resultado.append(actual)
        elif linea == ".TP" and actual and i + 1 < len(lineas):
            entrada = re.sub(r"^\.[A-Z]+ ", "", lineas[i + 1]).replace("\\-", "-").replace('"', "")
            if actual[0] == "OPTIONS":
                entrada = " ".join(OPCION.findall(entrada))
            actual[1].append(entrada)
    return resultado


def opciones_de_la_ayuda(ayuda):
    bloque = ayuda.split("Opciones:\n", 1)[1].split("\n\n", 1)[0]
    return [" ".join(OPCION.findall(m.group(1)))
            for m in re.finditer(r"^ {2,6}(-\S.*?)(?: {2,}|$)", bloque, re.M)]


class Manual(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("man"):
            raise unittest.SkipTest("needs man (man-db)")
        cls.tmp = tempfile.mkdtemp(prefix="tildora-manual-")
        subprocess.run(["cmake", "--install", CONSTRUCCION, "--prefix", cls.tmp], check=True,
                       capture_output=True)
        cls.manpath = os.path.join(cls.tmp, "share", "man")
        cls.paginas = [(programa, idioma, opcion_l, os.path.join(cls.manpath, carpeta,
                                                                 programa + ".1.gz"))
                       for programa in PROGRAMAS for idioma, opcion_l, carpeta in IDIOMAS]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def fuente(self, ruta):
        with gzip.open(ruta, "rt", encoding="utf-8") as f:
            return f.read()

    def test_cada_idioma_donde_man_lo_busca(self):
        entorno = dict(os.environ, MANPATH=self.manpath)
        for programa, idioma, opcion_l, ruta in self.paginas:
            with self.subTest(programa=programa, idioma=idioma):
                r = subprocess.run(["man", "-L", opcion_l, "-w", programa], env=entorno,
                                   capture_output=True, text=True)
                self.assertEqual(r.stdout.strip(), ruta, r.stderr)

    def test_man_las_lee_sin_avisos(self):
        entorno = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
        for programa, idioma, _, ruta in self.paginas:
            with self.subTest(programa=programa, idioma=idioma):
                r = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z",
                                    ruta], env=entorno, capture_output=True, text=True)
                self.assertEqual((r.returncode, r.stderr), (0, ""))

    def test_los_dos_idiomas_dicen_lo_mismo(self):
        for programa in PROGRAMAS:
            with self.subTest(programa=programa):
                es, en = (secciones(self.fuente(ruta)) for p, _, _, ruta in self.paginas
                          if p == programa)
                self.assertEqual(es, en)
                self.assertEqual([s for s, _ in en],
                                 [s for _, s in SECCIONES if s in dict(en)])

    def test_las_opciones_son_las_de_la_ayuda(self):
        ayuda = subprocess.run([CLI, "--help"], capture_output=True, text=True,
                               check=True).stdout
        for programa, idioma, _, ruta in self.paginas:
            if programa == "tildora-cli":
                with self.subTest(idioma=idioma):
                    self.assertEqual(dict(secciones(self.fuente(ruta)))["OPTIONS"],
                                     opciones_de_la_ayuda(ayuda))

    def test_dan_la_pagina_y_donde_avisar_de_los_fallos(self):
        for programa, idioma, _, ruta in self.paginas:
            with self.subTest(programa=programa, idioma=idioma):
                partes = dict(secciones(self.fuente(ruta)))
                self.assertIn("REPORTING BUGS", partes)
                self.assertIn(PAGINA, self.fuente(ruta))
                self.assertIn(CORREO, self.fuente(ruta))


if __name__ == "__main__":
    CONSTRUCCION, CLI, *PROGRAMAS = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
