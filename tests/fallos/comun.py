"""Shared by the process-level proofs: runs tildora-cli on real files and looks at what is left."""
import ast
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

PAGINA = ('<html title="ñandú">\r\n<p class="canción">Canción de ' + "áéíóú ÁÉÍÓÚ ñÑ çÇ " * 3
          + "</p>\r\n").encode("latin-1")
CONVERTIDA = (b'<html title="\xf1and\xfa">\r\n<p class="canci\xf3n">Canci&oacute;n de '
              + b"&aacute;&eacute;&iacute;&oacute;&uacute; &Aacute;&Eacute;&Iacute;&Oacute;"
              b"&Uacute; &ntilde;&Ntilde; &ccedil;&Ccedil; " * 3 + b"</p>\r\n")


def _mensajes():
    """The tool's texts by their names in cli/Mensajes.h, where it takes them from."""
    raiz = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    with open(os.path.join(raiz, "cli", "Mensajes.h"), encoding="utf-8") as f:
        fuente = f.read()
    literal = r'"(?:[^"\\]|\\.)*"'
    return {nombre: "".join(ast.literal_eval(trozo) for trozo in re.findall(literal, valor))
            for nombre, valor in re.findall(rf"\b(kMensaje\w+) =\s*((?:{literal}\s*)+);", fuente)}


_MENSAJES = _mensajes()
MENSAJE_ORIGEN = _MENSAJES["kMensajeOrigen"]
MENSAJE_DESTINO = _MENSAJES["kMensajeDestino"]
MENSAJE_REEMPLAZO = _MENSAJES["kMensajeReemplazo"]
MENSAJE_CONVERSION = _MENSAJES["kMensajeConversion"]
MENSAJES = (MENSAJE_ORIGEN, MENSAJE_DESTINO, MENSAJE_REEMPLAZO, MENSAJE_CONVERSION)
MENSAJE_CAMBIADO = _MENSAJES["kMensajeCambiado"]
MENSAJE_SIN_CASA = _MENSAJES["kMensajeSinCasa"]


def mensaje_inseguro(ruta):
    return _MENSAJES["kMensajeInseguraAntes"] + ruta + _MENSAJES["kMensajeInseguraDespues"]


# What a state folder holds after any run: the lock file of the turns, nothing else.
CERROJO = "tildora/tildora.lock"
TEMPORAL = "tildora/WINDOWS/TEMP/temp.web"
NADIE = 65534


def como(uid):
    """The start of a command line that runs what follows as the user uid, with no groups."""
    return ("setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "--")


COMO_NADIE = como(NADIE)
ES_ROOT = os.geteuid() == 0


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


def ejecutar(cli, args, estado, antes=(), timeout=60, env=None, **opciones):
    return subprocess.run([*antes, cli, *args], env=env or entorno(estado), capture_output=True,
                          timeout=timeout, **opciones)


def strace_funciona():
    try:
        return subprocess.run(["strace", "-o", os.devnull, "true"], capture_output=True,
                              timeout=30).returncode == 0
    except OSError:
        return False


def lento(cli, args, estado, traza=os.devnull):
    """tildora-cli started under strace with each write from the third on held back a fifth of a
    second, so that a large page takes seconds to convert."""
    return subprocess.Popen(["strace", "-f", "-o", traza, "-e", "trace=write", "-e",
                             "inject=write:delay_exit=200000:when=3+", cli, *args],
                            env=entorno(estado), stderr=subprocess.PIPE)


def esperar_escritura(proceso, ruta):
    """Waits until the slow run has written to ruta (its first blocks go out at full speed, the
    next one is being held back), plus a clock tick, so that what the caller changes next is
    seen as later than the open."""
    while not (os.path.exists(ruta) and os.path.getsize(ruta) > 0):
        if proceso.poll() is not None:
            raise AssertionError(f"the run ended before writing {ruta}: {proceso.stderr.read()}")
        time.sleep(0.005)
    time.sleep(0.05)


def terminar(proceso):
    """The end of a run started with Popen, as subprocess.run gives it."""
    _, error = proceso.communicate(timeout=120)
    return subprocess.CompletedProcess(proceso.args, proceso.returncode, None, error)


def extendidos(ruta):
    """Every extended attribute of a file, its access list among them, by name."""
    return {n: os.getxattr(ruta, n) for n in sorted(os.listxattr(ruta))}


def hay_herramientas_de_atributos():
    return all(shutil.which(h) for h in ("setfacl", "setfattr"))


def marcar_acl(ruta):
    """Gives nobody write access and takes it from the owning group (acl's setfacl)."""
    os.chmod(ruta, 0o640)
    subprocess.run(["setfacl", "-m", "u:nobody:rw,g::r,m::rw", ruta], check=True)


def marcar_usuario(ruta):
    subprocess.run(["setfattr", "-n", "user.origen", "-v", "hola", ruta], check=True)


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


def cli_publico(cli, test):
    """A copy of the program, and a folder for it, that an unprivileged user may reach (the
    build folder may be out of its reach; the system's temporary folder is not)."""
    publica = carpeta(tempfile.gettempdir())
    test.addCleanup(borrar, publica)
    return shutil.copy(cli, publica), publica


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

    def lugares(self):
        """(name, root of the state folder): the scratch file on the source's filesystem, and on
        another filesystem when there is one."""
        return [("mismo", self.base)] + ([("otro", self.otro)] if self.otro else [])

    def preparar(self, raiz_estado, dueno=None, raiz_fuente=None):
        """A fresh source folder and state folder, removed after the test."""
        fuente, estado = carpeta(raiz_fuente or self.base), carpeta(raiz_estado)
        if dueno is not None:
            os.chown(estado, dueno, dueno)
        self.addCleanup(borrar, fuente)
        self.addCleanup(borrar, estado)
        return fuente, estado

    def sin_restos(self, fuente, estado, nombres):
        self.assertEqual(sorted(os.listdir(fuente)), sorted(nombres), "files beside the source")
        self.assertEqual(ficheros_bajo(estado), [CERROJO])

    def comprobar_silencio(self, r):
        self.assertEqual((r.returncode, r.stderr), (0, b""))

    def comprobar_fallo(self, r, ruta, mensaje):
        self.assertEqual((r.returncode, r.stderr.decode()), (1, f"{ruta}: {mensaje}\n"))
