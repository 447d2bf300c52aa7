#!/usr/bin/env python3
"""Append-only and immutable files and folders (chattr) on a small loop-mounted ext4, as root:
a replacement is refused before any copy is made beside the source, with the scratch file on
that filesystem and on another one. Usage: protegidos.py TILDORA_CLI"""
import os
import shutil
import subprocess
import sys
import unittest

from comun import (CONVERTIDA, ES_ROOT, MENSAJE_REEMPLAZO, PAGINA, ConCarpetas, borrar, carpeta,
                   ejecutar, escribir, leer)

CLI = None
HOLA = b"<p>Hola</p>\r\n"  # needs no change


def banderas(ruta):
    """The file attributes as lsattr shows them, without the name."""
    return subprocess.run(["lsattr", "-d", ruta], check=True, capture_output=True,
                          text=True).stdout.split()[0]


def quitar_banderas(*rutas):
    for ruta in rutas:
        subprocess.run(["chattr", "-a", "-i", ruta], capture_output=True)


class Protegidos(ConCarpetas):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not ES_ROOT:
            raise unittest.SkipTest("needs root to mount a filesystem and set its flags")
        faltan = [h for h in ("mkfs.ext4", "mount", "umount", "chattr", "lsattr")
                  if not shutil.which(h)]
        if faltan:
            raise unittest.SkipTest(f"needs {', '.join(faltan)} (e2fsprogs, mount)")
        disco = carpeta(os.getcwd())
        cls.addClassCleanup(borrar, disco)
        imagen, cls.montaje = os.path.join(disco, "ext4.img"), os.path.join(disco, "montaje")
        with open(imagen, "wb") as f:
            f.truncate(32 << 20)
        subprocess.run(["mkfs.ext4", "-q", "-F", imagen], check=True, capture_output=True)
        os.mkdir(cls.montaje)
        r = subprocess.run(["mount", "-o", "loop", imagen, cls.montaje], capture_output=True,
                           text=True)
        if r.returncode != 0:
            raise unittest.SkipTest(f"cannot mount a loop device here: {r.stderr.strip()}")
        cls.addClassCleanup(subprocess.run, ["umount", cls.montaje], check=True)

    def test_protegidos_se_rechazan(self):
        # (case, what is marked, the flag, the page, the message or None for silence)
        casos = (("carpeta_solo_anadir", "carpeta", "+a", PAGINA, MENSAJE_REEMPLAZO),
                 ("carpeta_inmutable", "carpeta", "+i", PAGINA, MENSAJE_REEMPLAZO),
                 ("fichero_inmutable", "fichero", "+i", PAGINA, MENSAJE_REEMPLAZO),
                 ("fichero_solo_anadir", "fichero", "+a", PAGINA, MENSAJE_REEMPLAZO),
                 # Nothing to replace, nothing refused.
                 ("carpeta_solo_anadir_sin_cambio", "carpeta", "+a", HOLA, None),
                 ("fichero_inmutable_sin_cambio", "fichero", "+i", HOLA, None))
        lugares = (("mismo", self.montaje), ("otro", self.base))
        for lugar, raiz in lugares:
            for caso, marcado, bandera, pagina, mensaje in casos:
                with self.subTest(lugar=lugar, caso=caso):
                    fuente, estado = self.preparar(raiz, raiz_fuente=self.montaje)
                    ruta = os.path.join(fuente, "p.html")
                    escribir(ruta, pagina)
                    self.addCleanup(quitar_banderas, fuente, ruta)
                    objetivo = fuente if marcado == "carpeta" else ruta
                    subprocess.run(["chattr", bandera, objetivo], check=True)
                    antes = os.stat(ruta)
                    r = ejecutar(CLI, [ruta], estado)
                    if mensaje:
                        self.comprobar_fallo(r, ruta, mensaje)
                    else:
                        self.comprobar_silencio(r)
                    self.assertEqual(leer(ruta), pagina)
                    self.assertEqual(os.stat(ruta).st_ino, antes.st_ino)
                    self.assertIn(bandera[1], banderas(objetivo))
                    self.sin_restos(fuente, estado, ["p.html"])
                    # Once the flag is gone the same file converts.
                    quitar_banderas(objetivo)
                    self.comprobar_silencio(ejecutar(CLI, [ruta], estado))
                    self.assertEqual(leer(ruta), CONVERTIDA if pagina == PAGINA else pagina)
                    self.sin_restos(fuente, estado, ["p.html"])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
