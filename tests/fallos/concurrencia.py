#!/usr/bin/env python3
"""Two, then eight tildora-cli processes converting their own files at once, twenty times each,
sharing the one scratch file: every file converted right, none lost, nothing left behind.
Usage: concurrencia.py TILDORA_CLI"""
import os
import subprocess
import sys
import unittest

from comun import (ConCarpetas, CONVERTIDA, PAGINA, borrar, carpeta, entorno, escribir,
                   ficheros_bajo, leer)

CLI = None
RONDAS = 20


class VariasALaVez(ConCarpetas):
    def rondas(self, procesos):
        # Every other round keeps the scratch file on another filesystem, so copies beside the
        # sources run at once too.
        for ronda in range(RONDAS):
            raiz = self.otro if self.otro and ronda % 2 else self.base
            estado = carpeta(raiz)
            fuente = carpeta(self.base)
            with self.subTest(procesos=procesos, ronda=ronda):
                # Each file its own, and long enough for the conversions to overlap.
                paginas = [(b"<!-- %d -->\r\n" % i) + PAGINA * (200 + 50 * i)
                           for i in range(procesos)]
                rutas = [os.path.join(fuente, f"p{i}.html") for i in range(procesos)]
                for ruta, pagina in zip(rutas, paginas):
                    escribir(ruta, pagina)
                lanzados = [subprocess.Popen([CLI, ruta], env=entorno(estado),
                                             stderr=subprocess.PIPE) for ruta in rutas]
                resultados = [(p.wait(timeout=120), p.stderr.read()) for p in lanzados]
                for p in lanzados:
                    p.stderr.close()
                self.assertEqual(resultados, [(0, b"")] * procesos)
                for i, ruta in enumerate(rutas):
                    esperada = (b"<!-- %d -->\r\n" % i) + CONVERTIDA * (200 + 50 * i)
                    self.assertEqual(leer(ruta), esperada, ruta)
                self.assertEqual(sorted(os.listdir(fuente)), sorted(os.path.basename(r) for r in rutas))
                self.assertEqual(ficheros_bajo(estado), ["tildora/tildora.lock"])
            borrar(estado)
            borrar(fuente)

    def test_dos(self):
        self.rondas(2)

    def test_ocho(self):
        self.rondas(8)


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
