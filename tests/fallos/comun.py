"""Shared by the process-level proofs: runs tildora-cli on real files and looks at what is left."""
import os
import shutil
import subprocess
import tempfile
import unittest

PAGINA = ('<html title="ñandú">\r\n<p class="canción">Canción de ' + "áéíóú ÁÉÍÓÚ ñÑ çÇ " * 3
          + "</p>\r\n").encode("latin-1")
CONVERTIDA = (b'<html title="\xf1and\xfa">\r\n<p class="canci\xf3n">Canci&oacute;n de '
              + b"&aacute;&eacute;&iacute;&oacute;&uacute; &Aacute;&Eacute;&Iacute;&Oacute;"
              b"&Uacute; &ntilde;&Ntilde; &ccedil;&Ccedil; " * 3 + b"</p>\r\n")

MENSAJE_ORIGEN = "No se puede abrir el fichero de origen. Comprueba la ruta."
MENSAJE_DESTINO = "No se puede abrir el fichero de destino. Comprueba la ruta."
MENSAJE_REEMPLAZO = "No se puede reemplazar el fichero de origen. El fichero no se ha modificado."
MENSAJE_CONVERSION = "Error al convertir el fichero. El fichero de origen no se ha modificado."
MENSAJES = (MENSAJE_ORIGEN, MENSAJE_DESTINO, MENSAJE_REEMPLAZO, MENSAJE_CONVERSION)


def carpeta(base=None):
    """A fresh directory that anybody may pass through (unprivileged runs need that)."""
    ruta = tempfile.mkdtemp(prefix="tildora-", dir=base)
    os.chmod(ruta, 0o755)
    return ruta


def borrar(ruta):
    def abrir_y_reintentar(funcion, camino, _):
        os.chmod(os.path.dirname(camino), 0o755)
        funcion(camino)
    shutil.rmtree(ruta, onerror=abrir_y_reintentar)


def otro_sistema_de_ficheros(ruta):
    """A tmpfs folder on another filesystem than the one holding ruta, or None."""
    if not os.path.isdir("/dev/shm"):
        return None
    otra = carpeta("/dev/shm")
    if os.stat(otra).st_dev == os.stat(ruta).st_dev:
        borrar(otra)
        return None
    return otra


def entorno(estado):
    env = dict(os.environ, XDG_STATE_HOME=estado)
    # LeakSanitizer cannot work under ptrace; the other checks of a sanitizer build still run.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    return env


def ejecutar(cli, args, estado, antes=(), timeout=60):
    return subprocess.run([*antes, cli, *args], env=entorno(estado), capture_output=True,
                          timeout=timeout)


def ficheros_bajo(ruta):
    """Every file (not directory) under ruta, relative, sorted."""
    encontrados = []
    for raiz, _, nombres in os.walk(ruta):
        encontrados += [os.path.relpath(os.path.join(raiz, n), ruta) for n in nombres]
    return sorted(encontrados)


def leer(ruta):
    with open(ruta, "rb") as f:
        return f.read()


def escribir(ruta, datos, modo=0o644):
    with open(ruta, "wb") as f:
        f.write(datos)
    os.chmod(ruta, modo)


class ConCarpetas(unittest.TestCase):
    """A private folder for the class, and one on another filesystem where there is one."""

    @classmethod
    def setUpClass(cls):
        cls.base = carpeta(os.getcwd())
        cls.otro = otro_sistema_de_ficheros(cls.base)

    @classmethod
    def tearDownClass(cls):
        borrar(cls.base)
        if cls.otro:
            borrar(cls.otro)
