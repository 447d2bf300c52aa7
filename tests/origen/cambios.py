#!/usr/bin/env python3
"""A source changed by someone else while tildora-cli converts it slowly (its writes held back
by strace): cut short, edited in place, replaced by an editor's save, or its folder's link
pointed elsewhere. The conversion replaces only the file it read, and only as it read it.
Usage: cambios.py TILDORA_CLI"""
import os
import sys
import unittest

from comun import (CERROJO, CONVERTIDA, MENSAJE_CAMBIADO, PAGINA, TEMPORAL, ConCarpetas,
                   escribir, esperar_escritura, ficheros_bajo, leer, lento, strace_funciona,
                   terminar)

CLI = None
# Large enough for the output to go out in many blocks, each held back.
VIEJA = PAGINA * 10000
NUEVA = CONVERTIDA * 10000
EDICION = b"<p>editado</p>\r\n"
OTRA = b"<!-- r43 -->\r\n" + VIEJA


def resumen(contenido):
    """A short name for a page in a failure's report."""
    conocidos = {VIEJA: "the old page", NUEVA: "the converted page", OTRA: "r43's page"}
    return conocidos.get(contenido) or (contenido if len(contenido) < 100 else
                                        f"{len(contenido)} other bytes {hash(contenido)}")


def recortar(fuente):
    os.truncate(os.path.join(fuente, "pagina.html"), 10)
    return {"pagina.html": VIEJA[:10]}


def editar(fuente):
    """The same size, new bytes in the middle."""
    with open(os.path.join(fuente, "pagina.html"), "r+b") as f:
        f.seek(len(VIEJA) // 2)
        f.write(EDICION)
    mitad = len(VIEJA) // 2
    return {"pagina.html": VIEJA[:mitad] + EDICION + VIEJA[mitad + len(EDICION):]}


def guardar_como_un_editor(fuente):
    """A new file written beside and renamed over the source."""
    nuevo = os.path.join(fuente, ".pagina.html.swp")
    escribir(nuevo, EDICION)
    os.rename(nuevo, os.path.join(fuente, "pagina.html"))
    return {"pagina.html": EDICION}


def en_pagina(fuente):
    escribir(os.path.join(fuente, "pagina.html"), VIEJA)
    return os.path.join(fuente, "pagina.html")


def en_revision(fuente):
    """sl/current -> r42, as a site deployed by releases."""
    for revision, contenido in (("r42", VIEJA), ("r43", OTRA)):
        os.makedirs(os.path.join(fuente, "sl", revision))
        escribir(os.path.join(fuente, "sl", revision, "index.html"), contenido)
    os.symlink("r42", os.path.join(fuente, "sl", "current"))
    return os.path.join(fuente, "sl", "current", "index.html")


def publicar_r43(fuente):
    """The next release goes live: the link is swapped in one rename."""
    nuevo = os.path.join(fuente, "sl", "current.nuevo")
    os.symlink("r43", nuevo)
    os.rename(nuevo, os.path.join(fuente, "sl", "current"))
    return {"sl/r42/index.html": NUEVA, "sl/r43/index.html": OTRA}


@unittest.skipUnless(strace_funciona(), "strace cannot trace processes here")
class CambiosDuranteLaConversion(ConCarpetas):
    def test_cambios_a_medias(self):
        # (case, what is converted, the change made midway and what it leaves, the message)
        casos = (("recortado", en_pagina, recortar, MENSAJE_CAMBIADO),
                 ("editado", en_pagina, editar, MENSAJE_CAMBIADO),
                 ("guardado_por_un_editor", en_pagina, guardar_como_un_editor, MENSAJE_CAMBIADO),
                 ("enlace_de_carpeta_cambiado", en_revision, publicar_r43, None))
        for lugar, raiz in self.lugares():
            for caso, preparar, cambiar, mensaje in casos:
                with self.subTest(lugar=lugar, caso=caso):
                    fuente, estado = self.preparar(raiz)
                    ruta = preparar(fuente)
                    proceso = lento(CLI, [ruta], estado)
                    esperar_escritura(proceso, os.path.join(estado, TEMPORAL))
                    esperado = cambiar(fuente)
                    r = terminar(proceso)
                    if mensaje:
                        self.comprobar_fallo(r, ruta, mensaje)
                    else:
                        self.comprobar_silencio(r)
                    self.assertEqual({n: resumen(leer(os.path.join(fuente, n))) for n in esperado},
                                     {n: resumen(c) for n, c in esperado.items()})
                    self.assertEqual(ficheros_bajo(fuente), sorted(esperado), "files left")
                    self.assertEqual(ficheros_bajo(estado), [CERROJO])
                    if caso == "enlace_de_carpeta_cambiado":
                        self.assertEqual(os.readlink(os.path.join(fuente, "sl", "current")), "r43")


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
