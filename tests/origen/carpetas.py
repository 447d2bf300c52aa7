#!/usr/bin/env python3
"""The scratch folders are the user's alone: tildora-cli makes nothing in folders that others
may change, or reach through a link that leads past one; without a home it never falls back to a
shared place and never makes the missing home; the folders it makes are private.
Usage: carpetas.py TILDORA_CLI"""
import os
import pwd
import re
import shutil
import stat
import subprocess
import sys
import unittest

from comun import (CERROJO, COMO_NADIE, CONVERTIDA, ES_ROOT, MENSAJE_SIN_CASA, NADIE, PAGINA,
                   ConCarpetas, carpeta, cli_publico, como, ejecutar, entorno, escribir, leer,
                   mensaje_inseguro, strace_funciona)

CLI = None


def sin_entrada():
    """A user id that has no entry in the user database."""
    uid = 4242
    while True:
        try:
            pwd.getpwuid(uid)
        except KeyError:
            return uid
        uid += 1


def arbol(ruta):
    """Every folder, file and link under ruta, relative; links are not followed."""
    hallados = set()
    for raiz, carpetas, ficheros in os.walk(ruta):
        hallados.update(os.path.relpath(os.path.join(raiz, n), ruta) for n in carpetas + ficheros)
    return hallados


def hacer(ruta, modo):
    os.mkdir(ruta)
    os.chmod(ruta, modo)  # whatever the umask
    return ruta


# Each case makes its folders in a fresh state root and gives XDG_STATE_HOME and the folder that
# the message must name (None where the conversion must go ahead).

def temp_de_otro_usuario(raiz):
    """Another user made the scratch file's folder first, open to all, while it could."""
    unidad = hacer(os.path.join(hacer(os.path.join(raiz, "state"), 0o755), "tildora"), 0o755)
    sistema = hacer(os.path.join(unidad, "WINDOWS"), 0o777)
    subprocess.run([*COMO_NADIE, "mkdir", "-m", "0777", os.path.join(sistema, "TEMP")],
                   check=True)
    os.chmod(sistema, 0o700)
    os.chmod(unidad, 0o700)
    return os.path.join(raiz, "state"), os.path.join(sistema, "TEMP")


def unidad(modo, dueno=None, sistema=None):
    def preparar(raiz):
        estado = hacer(os.path.join(raiz, "state"), 0o755)
        carpeta_unidad = hacer(os.path.join(estado, "tildora"), modo)
        if dueno is not None:
            os.chown(carpeta_unidad, dueno, dueno)
        if sistema is None:
            return estado, carpeta_unidad
        return estado, hacer(os.path.join(carpeta_unidad, "WINDOWS"), sistema)
    return preparar


def enlazada(*partes):
    """The last of the folders below the state folder is a link to a private folder elsewhere."""
    def preparar(raiz):
        estado = hacer(os.path.join(raiz, "state"), 0o755)
        dentro = estado
        for parte in partes[:-1]:
            dentro = hacer(os.path.join(dentro, parte), 0o700)
        os.symlink(hacer(os.path.join(raiz, "otra"), 0o700), os.path.join(dentro, partes[-1]))
        return estado, os.path.join(dentro, partes[-1])
    return preparar


def inseguro(modo):
    return modo & 0o022 and not modo & stat.S_ISVTX


def bajo(modo_padre, modo_estado=0o755):
    """XDG_STATE_HOME in a folder of the given mode, the state folder itself made or not."""
    def preparar(raiz):
        padre = hacer(os.path.join(raiz, "pub"), modo_padre)
        if modo_estado is not None:
            hacer(os.path.join(padre, "state"), modo_estado)
        estado = os.path.join(padre, "state")
        if inseguro(modo_padre):
            return estado, padre
        return estado, estado if modo_estado and inseguro(modo_estado) else None
    return preparar


def estado_enlazado(modo_padre):
    """XDG_STATE_HOME is a link to a state folder in a folder of the given mode."""
    def preparar(raiz):
        padre = hacer(os.path.join(raiz, "pub"), modo_padre)
        hacer(os.path.join(padre, "state"), 0o755)
        casa = hacer(os.path.join(raiz, "casa"), 0o755)
        os.symlink("../pub/state", os.path.join(casa, "state"))
        return os.path.join(casa, "state"), padre if inseguro(modo_padre) else None
    return preparar


def real(ruta):
    """A path as the program names it: the folder's links resolved, the last name kept."""
    return os.path.join(os.path.realpath(os.path.dirname(ruta)), os.path.basename(ruta))


def sin_casa(**poner):
    """An environment with neither HOME nor XDG_STATE_HOME, but what is given."""
    env = entorno("")
    del env["XDG_STATE_HOME"]
    env.pop("HOME", None)
    env.update(poner)
    return env


class CarpetasDeTrabajo(ConCarpetas):
    def setUp(self):
        if not ES_ROOT or not shutil.which("setpriv"):
            self.skipTest("needs root and setpriv for other users' folders")
        self.cli, self.publica = cli_publico(CLI, self)

    def pagina(self):
        ruta = os.path.join(carpeta(self.publica), "p.html")
        escribir(ruta, PAGINA)
        return ruta, os.stat(ruta)

    def sin_tocar(self, ruta, antes):
        despues = os.stat(ruta)
        self.assertEqual(leer(ruta), PAGINA)
        self.assertEqual((despues.st_ino, despues.st_mtime_ns), (antes.st_ino, antes.st_mtime_ns))

    def test_carpetas_que_otros_pueden_cambiar(self):
        casos = (("temp_de_otro_usuario", temp_de_otro_usuario),
                 ("unidad_escribible_por_el_grupo", unidad(0o770)),
                 ("unidad_escribible_por_todos", unidad(0o757)),
                 ("unidad_de_otro_usuario", unidad(0o700, dueno=NADIE)),
                 ("unidad_enlazada", enlazada("tildora")),
                 ("windows_enlazada", enlazada("tildora", "WINDOWS")),
                 ("temp_enlazada", enlazada("tildora", "WINDOWS", "TEMP")),
                 ("windows_escribible_por_el_grupo", unidad(0o700, sistema=0o770)),
                 ("padre_escribible_sin_sticky", bajo(0o777, modo_estado=None)),
                 ("estado_escribible_sin_sticky", bajo(0o755, modo_estado=0o777)),
                 ("estado_enlazado_bajo_carpeta_escribible", estado_enlazado(0o777)),
                 # What others may not change is fine, shared or reached through a link.
                 ("padre_con_sticky", bajo(0o1777, modo_estado=None)),
                 ("estado_con_sticky", bajo(0o755, modo_estado=0o1777)),
                 ("estado_enlazado_bajo_carpeta_propia", estado_enlazado(0o755)))
        for caso, preparar in casos:
            with self.subTest(caso=caso):
                raiz = carpeta(self.publica)
                xdg, malo = preparar(raiz)
                ruta, antes = self.pagina()
                previo = arbol(raiz)
                r = ejecutar(CLI, [ruta], xdg)
                nuevos = arbol(raiz) - previo
                cerrojo = os.path.relpath(os.path.join(os.path.realpath(xdg), CERROJO), raiz)
                self.assertLessEqual(previo, arbol(raiz), "something was removed")
                if malo:
                    self.comprobar_fallo(r, ruta, mensaje_inseguro(real(malo)))
                    self.sin_tocar(ruta, antes)
                    self.assertLessEqual(nuevos, {cerrojo}, "made in an unsafe place")
                else:
                    self.comprobar_silencio(r)
                    self.assertEqual(leer(ruta), CONVERTIDA)
                    self.assertIn(cerrojo, nuevos)
                    for hecho in nuevos - {cerrojo}:
                        modo = stat.S_IMODE(os.lstat(os.path.join(raiz, hecho)).st_mode)
                        self.assertEqual(oct(modo), "0o700", hecho)

    def test_sin_carpeta_personal(self):
        """No home, a home that is missing or relative: nothing is made, not even in /tmp."""
        otro = sin_entrada()
        nadie = pwd.getpwuid(NADIE).pw_dir if NADIE in {u.pw_uid for u in pwd.getpwall()} else None
        casos = (("sin_entrada_ni_home", como(otro), {}, "/tmp/.local"),
                 ("nadie_sin_home", COMO_NADIE, {}, nadie),
                 ("home_inexistente", (), {"HOME": "/nonexistent"}, "/nonexistent"),
                 ("home_propio_inexistente", (), {"HOME": "{raiz}/casa"}, "{raiz}/casa"),
                 ("home_relativo", (), {"HOME": "casa"}, "{raiz}/casa"),
                 ("estado_relativo", como(otro), {"XDG_STATE_HOME": "state"}, "{raiz}/state"))
        for caso, usuario, poner, ausente in casos:
            with self.subTest(caso=caso):
                raiz = hacer(os.path.join(carpeta(self.publica), "dentro"), 0o777)
                ausente = ausente and ausente.format(raiz=raiz)
                if not ausente or os.path.lexists(ausente):
                    self.skipTest(f"{ausente} exists already")
                for vigilada in (ausente, "/tmp/.local"):
                    if not os.path.lexists(vigilada):  # what a faulty run makes goes again
                        self.addCleanup(shutil.rmtree, vigilada, ignore_errors=True)
                compartida = arbol("/tmp/.local")
                ruta, antes = self.pagina()
                previo = arbol(raiz)
                r = ejecutar(self.cli, [ruta], None, antes=usuario, cwd=raiz,
                             env=sin_casa(**{k: v.format(raiz=raiz) for k, v in poner.items()}))
                self.comprobar_fallo(r, ruta, MENSAJE_SIN_CASA)
                self.sin_tocar(ruta, antes)
                self.assertFalse(os.path.lexists(ausente), f"{ausente} was made")
                self.assertEqual(arbol("/tmp/.local"), compartida, "made under /tmp")
                self.assertEqual(arbol(raiz), previo)

    @unittest.skipUnless(strace_funciona(), "strace cannot trace processes here")
    def test_carpetas_nuevas_son_privadas(self):
        """Every folder the program makes is 0700, whatever the umask, the scratch file's own
        folders too, which it removes again at the end."""
        casos = (("estado_nuevo", {"XDG_STATE_HOME": "{raiz}/state"},
                  ["state", "tildora", "WINDOWS", "TEMP"], ["state", "state/tildora"]),
                 ("casa_sin_local", {"HOME": "{raiz}"},
                  [".local", "state", "tildora", "WINDOWS", "TEMP"],
                  [".local", ".local/state", ".local/state/tildora"]))
        for caso, poner, hechas, quedan in casos:
            with self.subTest(caso=caso):
                raiz = carpeta(self.publica)
                traza = os.path.join(self.publica, "traza")
                ruta, _ = self.pagina()
                r = ejecutar(self.cli, [ruta], None,
                             antes=("strace", "-f", "-o", traza, "-e", "trace=mkdir,mkdirat"),
                             env=sin_casa(**{k: v.format(raiz=raiz) for k, v in poner.items()}),
                             preexec_fn=lambda: os.umask(0))
                self.comprobar_silencio(r)
                self.assertEqual(leer(ruta), CONVERTIDA)
                with open(traza) as f:
                    llamadas = re.findall(r'mkdir(?:at)?\((?:[^,]*, )?"([^"]*)", (\d+)\) += 0',
                                          f.read())
                self.assertEqual([os.path.basename(n) for n, _ in llamadas], hechas)
                self.assertEqual({m for _, m in llamadas}, {"0700"})
                self.assertEqual(sorted(arbol(raiz)),
                                 sorted(quedan + [quedan[-1] + "/tildora.lock"]))
                for hecha in quedan:
                    self.assertEqual(oct(stat.S_IMODE(os.stat(os.path.join(raiz, hecha)).st_mode)),
                                     "0o700", hecha)


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
