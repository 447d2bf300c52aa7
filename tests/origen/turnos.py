#!/usr/bin/env python3
"""Turns: tildora-cli waits as long as another conversion holds the scratch file, however long
that is, and then converts what the other one left. Usage: turnos.py TILDORA_CLI"""
import os
import re
import subprocess
import sys
import time
import unittest

from comun import (CERROJO, CONVERTIDA, PAGINA, TEMPORAL, ConCarpetas, borrar, carpeta, entorno,
                   escribir, esperar_escritura, leer, lento, strace_funciona, terminar)

CLI = None
VIEJA = PAGINA * 10000
NUEVA = CONVERTIDA * 10000
# The call of a thread blocked in flock, as strace writes it before the call returns.
BLOQUEADO = re.compile(r"^(?:\d+ +)?flock\((\d+)<[^>]*tildora\.lock>, ([A-Z_|]+)$", re.M)


def renombres(traza, ruta):
    with open(traza) as f:
        return [linea for linea in f if "rename" in linea and ruta in linea]


@unittest.skipUnless(strace_funciona(), "strace cannot trace processes here")
class Turnos(ConCarpetas):
    def cerrojo_ajeno(self, ruta, estado, aparte):
        """flock(1) holds the turn; the conversion blocks in a flock without LOCK_NB, a wait with
        no end of its own, and meanwhile converts nothing."""
        os.makedirs(os.path.join(estado, "tildora"), mode=0o700)
        listo, fin = os.path.join(aparte, "listo"), os.path.join(aparte, "fin")
        ocupante = subprocess.Popen(["flock", os.path.join(estado, CERROJO), "sh", "-c",
                                     f': > "{listo}"; while [ ! -e "{fin}" ]; do sleep 0.05; done'])
        self.addCleanup(ocupante.wait)
        self.addCleanup(lambda: os.path.exists(fin) or escribir(fin, b""))
        while not os.path.exists(listo):
            time.sleep(0.01)
        traza = os.path.join(aparte, "traza")
        proceso = subprocess.Popen(["strace", "-f", "-y", "-o", traza, "-e", "trace=flock", CLI,
                                    ruta], env=entorno(estado), stderr=subprocess.PIPE)
        while not (os.path.exists(traza) and (espera := BLOQUEADO.search(leer(traza).decode()))):
            self.assertIsNone(proceso.poll(), "it did not wait for its turn")
            time.sleep(0.01)
        self.assertEqual(espera.group(2), "LOCK_EX", "a wait that ends by itself")
        self.assertIsNone(proceso.poll(), "it did not wait for its turn")
        self.assertTrue(leer(ruta) == VIEJA, "converted while another held the turn")
        escribir(fin, b"")
        return [terminar(proceso)]

    def otra_conversion(self, ruta, estado, aparte):
        """A slow conversion of the same file holds the turn; the second one converts what the
        first left, which needs no change, so the file is replaced once."""
        primera = lento(CLI, [ruta], estado)
        esperar_escritura(primera, os.path.join(estado, TEMPORAL))
        traza = os.path.join(aparte, "traza")
        segunda = subprocess.Popen(["strace", "-f", "-o", traza, "-e", "trace=rename,renameat,"
                                    "renameat2", CLI, ruta], env=entorno(estado),
                                   stderr=subprocess.PIPE)
        resultados = [terminar(primera), terminar(segunda)]
        self.assertEqual(renombres(traza, os.path.basename(ruta)), [], "replaced twice")
        return resultados

    def test_espera_su_turno(self):
        # The lock's holder is the same wherever the scratch file lies; a second conversion is
        # tried with the scratch file on each filesystem.
        casos = [("cerrojo_ajeno", "mismo", self.base, self.cerrojo_ajeno)] + [
            ("otra_conversion", lugar, raiz, self.otra_conversion)
            for lugar, raiz in self.lugares()]
        for caso, lugar, raiz, correr in casos:
            with self.subTest(caso=caso, lugar=lugar):
                fuente, estado = self.preparar(raiz)
                ruta = os.path.join(fuente, "p.html")
                escribir(ruta, VIEJA)
                # The test's own files, away from the source.
                aparte = carpeta(self.base)
                self.addCleanup(borrar, aparte)
                for r in correr(ruta, estado, aparte):
                    self.comprobar_silencio(r)
                self.assertTrue(leer(ruta) == NUEVA, "not converted")
                self.sin_restos(fuente, estado, ["p.html"])

if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
