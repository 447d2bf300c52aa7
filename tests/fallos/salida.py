#!/usr/bin/env python3
"""Standard output that cannot take what tildora-cli prints (a full device): the failure is
reported, never silent. Usage: salida.py TILDORA_CLI"""
import os
import subprocess
import sys
import unittest

from comun import MENSAJE_CONVERSION, PAGINA, borrar, carpeta, entorno, escribir, leer

CLI = None
SALIDA_LLENA = "tildora-cli: no se puede escribir en la salida estándar\n"


@unittest.skipUnless(os.path.exists("/dev/full"), "needs /dev/full")
class SalidaLlena(unittest.TestCase):
    def test_salida_llena(self):
        base = carpeta(os.getcwd())
        self.addCleanup(borrar, base)
        ruta = os.path.join(base, "p.html")
        escribir(ruta, PAGINA)
        casos = ((["--version"], SALIDA_LLENA), (["--help"], SALIDA_LLENA),
                 (["--check", ruta], SALIDA_LLENA),
                 (["--stdout", ruta], f"{ruta}: {MENSAJE_CONVERSION}\n"))
        for args, mensaje in casos:
            with self.subTest(args=args), open("/dev/full", "wb") as llena:
                r = subprocess.run([CLI, *args], stdout=llena, stderr=subprocess.PIPE,
                                   env=entorno(base), timeout=60)
                self.assertEqual((r.returncode, r.stderr.decode()), (1, mensaje))
                self.assertEqual(leer(ruta), PAGINA)


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
