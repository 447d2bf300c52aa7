#!/usr/bin/env python3
"""What a file carries when it is converted in place: access lists, extended attributes and hard
links, with the scratch file on the source's filesystem and on another one.
Usage: atributos.py TILDORA_CLI"""
import os
import shutil
import stat
import subprocess
import sys
import unittest

from comun import (CONVERTIDA, ES_ROOT, NADIE, PAGINA, ConCarpetas, cli_publico, como, ejecutar,
                   escribir, extendidos, hay_herramientas_de_atributos, leer, marcar_acl,
                   marcar_usuario)

CLI = None
# Pages that need no change.
HOLA = b"<p>Hola</p>\r\n"
VACIA = b""


def acl(ruta):
    return subprocess.run(["getfacl", "--omit-header", "--absolute-names", ruta], check=True,
                          capture_output=True, text=True).stdout


def marcar_trusted(ruta):
    subprocess.run(["setfattr", "-n", "trusted.origen", "-v", "de confianza", ruta], check=True)


def marcar_todo(ruta):
    marcar_acl(ruta)
    marcar_usuario(ruta)


def marcar_todo_y_trusted(ruta):
    marcar_todo(ruta)
    marcar_trusted(ruta)


@unittest.skipUnless(hay_herramientas_de_atributos() and shutil.which("getfacl"),
                     "needs setfacl, getfacl and setfattr (acl, attr)")
class LoQueLlevaElFichero(ConCarpetas):
    def test_listas_de_acceso_y_atributos(self):
        """As root, and as the file's unprivileged owner, who may set its access list and user
        attributes but not trusted ones."""
        casos = (("acl", PAGINA, marcar_acl), ("acl_sin_cambio", HOLA, marcar_acl),
                 ("usuario", PAGINA, marcar_usuario), ("usuario_sin_cambio", HOLA, marcar_usuario),
                 ("trusted", PAGINA, marcar_trusted), ("todo", PAGINA, marcar_todo),
                 ("todo_vacio", VACIA, marcar_todo),
                 ("todo_y_trusted", PAGINA, marcar_todo_y_trusted))
        quienes = [("root" if ES_ROOT else "usuario", None)]
        if ES_ROOT and shutil.which("setpriv"):
            quienes.append(("dueno_sin_privilegios", NADIE))
        for quien, uid in quienes:
            cli, publica = (CLI, None) if uid is None else cli_publico(CLI, self)
            lugares = self.lugares() if uid is None else [("mismo", publica)] + [
                lugar for lugar in self.lugares() if lugar[0] == "otro"]
            for lugar, raiz in lugares:
                for caso, pagina, marcar in casos:
                    with self.subTest(quien=quien, lugar=lugar, caso=caso):
                        trusted = marcar in (marcar_trusted, marcar_todo_y_trusted)
                        if trusted and (uid is not None or not ES_ROOT):
                            self.skipTest("trusted attributes are root's")
                        self.comprobar_marcas(cli, raiz, publica, uid, pagina, marcar)

    def comprobar_marcas(self, cli, raiz, publica, uid, pagina, marcar):
        fuente, estado = self.preparar(raiz, dueno=uid, raiz_fuente=publica)
        ruta = os.path.join(fuente, "p.html")
        escribir(ruta, pagina)
        if uid is not None:
            os.chown(fuente, uid, uid)
            os.chown(ruta, uid, uid)
        try:
            marcar(ruta)
        except subprocess.CalledProcessError as e:
            self.skipTest(f"the filesystem refuses them: {e}")
        antes, lista, atributos = os.stat(ruta), acl(ruta), extendidos(ruta)
        if marcar in (marcar_acl, marcar_todo, marcar_todo_y_trusted):
            for entrada in ("user::rw-", "user:nobody:rw-", "group::r--", "mask::rw-"):
                self.assertIn(entrada, lista.splitlines())
        self.comprobar_silencio(
            ejecutar(cli, [ruta], estado, antes=() if uid is None else como(uid)))
        cambia = pagina == PAGINA
        self.assertEqual(leer(ruta), CONVERTIDA if cambia else pagina)
        despues = os.stat(ruta)
        self.assertEqual((oct(despues.st_mode), despues.st_uid, despues.st_gid),
                         (oct(antes.st_mode), antes.st_uid, antes.st_gid))
        self.assertEqual(acl(ruta), lista)
        self.assertEqual(extendidos(ruta), atributos)
        # One that needs no change is left alone: the same inode and times.
        self.assertEqual(despues.st_ino != antes.st_ino, cambia)
        if not cambia:
            self.assertEqual((despues.st_mtime_ns, despues.st_ctime_ns),
                             (antes.st_mtime_ns, antes.st_ctime_ns))
        self.sin_restos(fuente, estado, ["p.html"])

    def test_enlaces_duros(self):
        """A file that needs no change keeps its inode, times and links; one that changes gets
        its new content under the converted name only, as with sed -i."""
        for lugar, raiz in self.lugares():
            for caso, pagina in (("hola_crlf", HOLA), ("vacia", VACIA), ("cambia", PAGINA)):
                with self.subTest(lugar=lugar, caso=caso):
                    fuente, estado = self.preparar(raiz)
                    ruta, otro = os.path.join(fuente, "p.html"), os.path.join(fuente, "otro.html")
                    escribir(ruta, pagina)
                    os.link(ruta, otro)
                    antes = os.stat(ruta)
                    self.comprobar_silencio(ejecutar(CLI, [ruta], estado))
                    despues = os.stat(ruta)
                    if pagina == PAGINA:
                        self.assertEqual(leer(ruta), CONVERTIDA)
                        self.assertEqual(leer(otro), PAGINA)
                        self.assertNotEqual(despues.st_ino, antes.st_ino)
                        self.assertEqual((despues.st_nlink, os.stat(otro).st_nlink), (1, 1))
                        self.assertEqual(os.stat(otro).st_ino, antes.st_ino)
                    else:
                        self.assertEqual((leer(ruta), leer(otro)), (pagina, pagina))
                        self.assertEqual(
                            (despues.st_ino, despues.st_nlink, despues.st_mtime_ns,
                             despues.st_ctime_ns),
                            (antes.st_ino, 2, antes.st_mtime_ns, antes.st_ctime_ns))
                    self.assertEqual(oct(stat.S_IMODE(despues.st_mode)), "0o644")
                    self.sin_restos(fuente, estado, ["otro.html", "p.html"])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
