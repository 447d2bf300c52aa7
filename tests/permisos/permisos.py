#!/usr/bin/env python3
"""Modes, owners and odd sources: what the replacement keeps and what it refuses, as root and as
an unprivileged user, with the scratch file on the source's filesystem and on another one.
Usage: permisos.py TILDORA_CLI"""
import os
import shutil
import stat
import subprocess
import sys
import unittest

from comun import (COMO_NADIE, CERROJO, ConCarpetas, CONVERTIDA, ES_ROOT, MENSAJE_ORIGEN,
                   MENSAJE_REEMPLAZO, NADIE, PAGINA, cli_publico, ejecutar, escribir,
                   ficheros_bajo, leer)

CLI = None


def carpeta_honda(fuente, hondura):
    """Folders nested in fuente until their path is more than hondura bytes long, each made in
    the one before through its descriptor: the innermost one open, and its path from fuente."""
    nombre = "carpeta-" + "ñ" * 120
    fd, partes = os.open(fuente, os.O_RDONLY | os.O_DIRECTORY), []
    while len(os.fsencode(os.path.join(fuente, *partes))) <= hondura:
        os.mkdir(nombre, dir_fd=fd)
        dentro = os.open(nombre, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = dentro
        partes.append(nombre)
    return fd, os.path.join(*partes)


def escribir_en(carpeta_fd, nombre, datos):
    fd = os.open(nombre, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644, dir_fd=carpeta_fd)
    with open(fd, "wb") as f:
        f.write(datos)


def leer_en(carpeta_fd, nombre):
    with open(os.open(nombre, os.O_RDONLY, dir_fd=carpeta_fd), "rb") as f:
        return f.read()


class Permisos(ConCarpetas):
    def test_conserva_modo_y_propietario(self):
        modos = (0o644, 0o600, 0o640, 0o664, 0o755, 0o604, 0o2775, 0o4755)
        duenos = ((0, 0), (NADIE, NADIE), (1234, 4321)) if ES_ROOT else ((None, None),)
        for lugar, raiz in self.lugares():
            for modo in modos:
                for uid, gid in duenos:
                    with self.subTest(lugar=lugar, modo=oct(modo), dueno=(uid, gid)):
                        fuente, estado = self.preparar(raiz)
                        ruta = os.path.join(fuente, "p.html")
                        escribir(ruta, PAGINA)
                        if uid is not None:
                            os.chown(ruta, uid, gid)
                        os.chmod(ruta, modo)  # after chown, which clears set-id bits
                        antes = os.stat(ruta)
                        self.comprobar_silencio(ejecutar(CLI, [ruta], estado))
                        self.assertEqual(leer(ruta), CONVERTIDA)
                        despues = os.stat(ruta)
                        self.assertEqual(oct(stat.S_IMODE(despues.st_mode)), oct(modo))
                        self.assertEqual((despues.st_uid, despues.st_gid),
                                         (antes.st_uid, antes.st_gid))
                        self.sin_restos(fuente, estado, ["p.html"])

    def comprobar_rechazo(self, r, ruta, mensaje, contenido):
        self.comprobar_fallo(r, ruta, mensaje)
        self.assertEqual(leer(ruta), contenido)

    def test_solo_lectura_se_rechaza_aun_siendo_root(self):
        # Root may read a file without any permission bit, and must still leave it alone.
        modos = (0o444, 0o400, 0o440, 0o555) + ((0o000,) if ES_ROOT else ())
        for lugar, raiz in self.lugares():
            for modo in modos:
                with self.subTest(lugar=lugar, modo=oct(modo)):
                    fuente, estado = self.preparar(raiz)
                    ruta = os.path.join(fuente, "p.html")
                    escribir(ruta, PAGINA, modo)
                    self.comprobar_rechazo(ejecutar(CLI, [ruta], estado), ruta,
                                           MENSAJE_REEMPLAZO, PAGINA)
                    self.assertEqual(oct(stat.S_IMODE(os.stat(ruta).st_mode)), oct(modo))
                    self.sin_restos(fuente, estado, ["p.html"])

    def test_sin_privilegios(self):
        """As an unprivileged user: a read-only source, and a writable source in a directory
        that the user cannot write, are both refused with the replacement message."""
        if not ES_ROOT or not shutil.which("setpriv"):
            self.skipTest("needs root and setpriv to run as an unprivileged user")
        cli, publica = cli_publico(CLI, self)
        r = subprocess.run([*COMO_NADIE, cli, "--version"], capture_output=True, timeout=30)
        self.assertEqual(r.returncode, 0, r.stderr)
        lugares = [("mismo", publica)] + ([("otro", self.otro)] if self.otro else [])
        casos = (("fichero_de_solo_lectura", 0o444, NADIE), ("directorio_ajeno", 0o644, 0))
        for lugar, raiz in lugares:
            for nombre, modo, dueno_directorio in casos:
                with self.subTest(lugar=lugar, caso=nombre):
                    fuente, estado = self.preparar(raiz, dueno=NADIE, raiz_fuente=publica)
                    os.chown(fuente, dueno_directorio, dueno_directorio)
                    ruta = os.path.join(fuente, "p.html")
                    escribir(ruta, PAGINA, modo)
                    os.chown(ruta, NADIE, NADIE)
                    r = ejecutar(cli, [ruta], estado, antes=COMO_NADIE)
                    self.comprobar_rechazo(r, ruta, MENSAJE_REEMPLAZO, PAGINA)
                    self.sin_restos(fuente, estado, ["p.html"])

    def test_directorio_o_fifo_como_origen(self):
        for tipo, crear, es in (("directorio", os.mkdir, stat.S_ISDIR),
                                ("fifo", os.mkfifo, stat.S_ISFIFO)):
            for opciones in ([], ["--stdout"], ["--check"]):
                with self.subTest(tipo=tipo, opciones=opciones):
                    fuente, estado = self.preparar(self.base)
                    ruta = os.path.join(fuente, "p.html")
                    crear(ruta)
                    # A FIFO with no writer must not hang the program.
                    r = ejecutar(CLI, [*opciones, ruta], estado, timeout=20)
                    self.assertEqual((r.returncode, r.stdout), (1, b""))
                    self.assertEqual(r.stderr.decode(), f"{ruta}: {MENSAJE_ORIGEN}\n")
                    self.assertTrue(es(os.lstat(ruta).st_mode))
                    self.assertEqual(os.listdir(fuente), ["p.html"])
                    if tipo == "directorio":
                        self.assertEqual(os.listdir(ruta), [])

    def test_rutas_largas(self):
        """A path of 300 characters, accented ones among them, and a name as long as the
        filesystem allows, convert like any other, leaving nothing beside them."""
        for lugar, raiz in self.lugares():
            for caso in ("ruta_de_300", "nombre_de_255_bytes"):
                with self.subTest(lugar=lugar, caso=caso):
                    fuente, estado = self.preparar(raiz)
                    carpetas = fuente
                    if caso == "ruta_de_300":
                        while 300 - len(carpetas) > 110:
                            carpetas = os.path.join(carpetas, "canción-" + "ñ" * 92)
                        nombre = "é" * (300 - len(carpetas) - 1 - len(".html")) + ".html"
                    else:
                        nombre = "a" * 250 + ".html"
                    os.makedirs(carpetas, exist_ok=True)
                    ruta = os.path.join(carpetas, nombre)
                    if caso == "ruta_de_300":
                        self.assertEqual(len(ruta), 300)
                    escribir(ruta, PAGINA)
                    r = ejecutar(CLI, [ruta], estado)
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    self.assertEqual(leer(ruta), CONVERTIDA)
                    self.assertEqual(os.listdir(carpetas), [nombre])
                    self.assertEqual(ficheros_bajo(estado), [CERROJO])

    def test_mas_hondo_que_path_max(self):
        """Where the working folder lies more than PATH_MAX bytes deep, a name in it, a path
        below it and a link convert as sed -i changes them; a path argument itself longer than
        the system takes fails for both and the file stays as it was."""
        casos = (("nombre", True, "p.html", "q.html"),
                 ("carpeta_debajo", True, "sub/p.html", "sub/q.html"),
                 ("enlace", True, "enlace-p.html", "enlace-q.html"),
                 ("argumento_largo", False, "p.html", "q.html"))
        for lugar, raiz in self.lugares():
            for caso, desde_dentro, nombre, gemelo in casos:
                with self.subTest(lugar=lugar, caso=caso):
                    fuente, estado = self.preparar(raiz)
                    hondo, camino = carpeta_honda(fuente, 4200)
                    self.addCleanup(os.close, hondo)
                    os.mkdir("sub", dir_fd=hondo)
                    for n in ("p.html", "q.html"):
                        escribir_en(hondo, n, PAGINA)
                        escribir_en(hondo, "sub/" + n, PAGINA)
                        os.symlink(n, "enlace-" + n, dir_fd=hondo)
                    destino = nombre.replace("enlace-", "")
                    if not desde_dentro:
                        nombre, gemelo = camino + "/" + nombre, camino + "/" + gemelo
                    # As a program started there: the folder is entered through its descriptor.
                    dentro = {"preexec_fn": lambda: os.fchdir(hondo)} if desde_dentro else {
                        "cwd": fuente}
                    sed = subprocess.run(["sed", "-i", "--follow-symlinks", "s/^//", gemelo],
                                         capture_output=True, timeout=30, **dentro)
                    r = ejecutar(CLI, [nombre], estado, **dentro)
                    if sed.returncode == 0:
                        self.comprobar_silencio(r)
                        self.assertEqual(leer_en(hondo, destino), CONVERTIDA)
                    else:
                        self.comprobar_fallo(r, nombre, MENSAJE_ORIGEN)
                        self.assertEqual(leer_en(hondo, destino), PAGINA)
                    self.assertEqual(sed.returncode == 0, desde_dentro, sed.stderr)
                    self.assertEqual(os.readlink("enlace-p.html", dir_fd=hondo), "p.html")
                    self.assertEqual(sorted(os.listdir(hondo)),
                                     ["enlace-p.html", "enlace-q.html", "p.html", "q.html", "sub"])
                    sub = os.open("sub", os.O_RDONLY | os.O_DIRECTORY, dir_fd=hondo)
                    self.addCleanup(os.close, sub)
                    self.assertEqual(sorted(os.listdir(sub)), ["p.html", "q.html"])
                    # A source that cannot be opened touches nothing, the state folder included.
                    self.assertEqual(ficheros_bajo(estado), [CERROJO] if desde_dentro else [])

    def test_enlace_simbolico(self):
        for lugar, raiz in self.lugares():
            with self.subTest(lugar=lugar):
                fuente, estado = self.preparar(raiz)
                destino = os.path.join(fuente, "real.html")
                escribir(destino, PAGINA, 0o640)
                enlace = os.path.join(fuente, "enlace.html")
                os.symlink("real.html", enlace)
                r = ejecutar(CLI, [enlace], estado)
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertEqual(os.readlink(enlace), "real.html")
                self.assertEqual(leer(destino), CONVERTIDA)
                self.assertEqual(stat.S_IMODE(os.stat(destino).st_mode), 0o640)
                self.sin_restos(fuente, estado, ["enlace.html", "real.html"])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
