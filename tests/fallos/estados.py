#!/usr/bin/env python3
"""Crash states of tildora-cli: killed, or failing with EIO, ENOSPC and EXDEV, at each write,
fsync, rename and unlink that a conversion makes (strace fault injection), with the scratch file
on the source's filesystem and on another one, and with a source that carries an access list and
an attribute for the new file to take. An error is injected once, and also from that call on, as
a disk that fails stays failed. Usage: estados.py TILDORA_CLI [TEST...]"""
import collections
import os
import re
import shutil
import subprocess
import sys
import unittest

from comun import (CERROJO, ConCarpetas, CONVERTIDA, MENSAJES, PAGINA, entorno, escribir,
                   extendidos, ficheros_bajo, hay_herramientas_de_atributos, leer, marcar_acl,
                   marcar_usuario, strace_funciona)

CLI = None
# Large enough that converting and writing run on two threads, and the output goes out in
# several blocks.
VIEJA = PAGINA * 10000
NUEVA = CONVERTIDA * 10000
# The folders and the source are opened by openat; the new file takes the source's owner, mode,
# access list and attributes by fchown, fchmod, fsetxattr and fremovexattr.
LLAMADAS = ("write", "fsync", "fdatasync", "rename", "renameat", "renameat2", "unlink", "unlinkat",
            "openat", "fchown", "fchmod", "fsetxattr", "fremovexattr")
# Each with when it strikes: at the nth call alone, or at it and every one after.
FALTAS = (("signal=KILL", ""), ("error=EIO", ""), ("error=EIO", "+"), ("error=ENOSPC", ""),
          ("error=ENOSPC", "+"), ("error=EXDEV", ""), ("error=EXDEV", "+"))

LINEA = re.compile(r"^(?:(\d+) +)?(\w+)\((.*)\) += (-?\d+)(.*)$")
SIN_ACABAR = re.compile(r"^(\d+) +(.*) <unfinished \.\.\.>$")
REANUDADA = re.compile(r"^(\d+) +<\.\.\. \w+ resumed>(.*)$")
DESCRIPTOR = re.compile(r"^(\d+)<(.*?)>")
CADENA = re.compile(r'(?:(\d+)<([^>]*)>, )?"((?:[^"\\]|\\.)*)"')


def llamadas(traza):
    """(name, arguments, result, rest, thread) of each finished call in an strace -f -y log.
    A call that another thread's line cut in two, "unfinished" and "resumed", is joined again."""
    cortadas, enteras = {}, []
    for linea in traza.splitlines():
        if m := SIN_ACABAR.match(linea):
            cortadas[m.group(1)] = m.group(1) + " " + m.group(2)
            continue
        if (m := REANUDADA.match(linea)) and m.group(1) in cortadas:
            linea = cortadas.pop(m.group(1)) + m.group(2)
        enteras.append(linea)
    return [(*m.groups()[1:], m.group(1)) for m in map(LINEA.match, enteras) if m]


def fichero_de(argumentos):
    m = DESCRIPTOR.match(argumentos)
    return (int(m.group(1)), m.group(2)) if m else (None, None)


def rutas(argumentos):
    """The paths in a call's arguments; a name after a folder's descriptor is joined to it."""
    return [os.path.join(carpeta, nombre) if carpeta and not nombre.startswith("/") else nombre
            for _, carpeta, nombre in CADENA.findall(argumentos)]


def con_strace(args, estado, traza, *opciones):
    return subprocess.run(["strace", "-f", "-y", "-o", traza, "-e", "trace=" + ",".join(LLAMADAS),
                           *opciones, CLI, *args], env=entorno(estado), capture_output=True,
                          timeout=60)


class Escenario:
    """A source folder and a state folder, on one filesystem or on two."""

    def __init__(self, fuente, estado, marcas=()):
        self.fuente, self.estado, self.marcas = fuente, estado, marcas
        os.makedirs(fuente)
        self.origen = os.path.join(fuente, "pagina.html")

    def preparar(self):
        for nombre in os.listdir(self.fuente):
            os.unlink(os.path.join(self.fuente, nombre))
        shutil.rmtree(self.estado, ignore_errors=True)
        os.makedirs(self.estado)
        escribir(self.origen, VIEJA)
        for marcar in self.marcas:
            marcar(self.origen)
        # What the new content must carry too.
        self.lleva = self.lo_que_lleva()

    def lo_que_lleva(self):
        """The source's mode and extended attributes, its access list among them."""
        return (os.stat(self.origen).st_mode, extendidos(self.origen))

    def es_suya(self, llamada, argumentos):
        """Whether a traced call works on the source's or the state folder's files."""
        caminos = rutas(argumentos) if llamada.startswith(("rename", "unlink", "open")) else [
            fichero_de(argumentos)[1]]
        return any(c and c.startswith((self.fuente, self.estado)) for c in caminos)

    def junto(self):
        """What lies beside the source besides the source itself."""
        return sorted(set(os.listdir(self.fuente)) - {"pagina.html"})


@unittest.skipUnless(strace_funciona(), "strace cannot trace processes here")
class EstadosDeFallo(ConCarpetas):
    def escenario(self, nombre, otro_sistema, marcas=()):
        if otro_sistema and not self.otro:
            self.skipTest("needs /dev/shm on another filesystem than the build folder")
        if marcas and not hay_herramientas_de_atributos():
            self.skipTest("needs setfacl and setfattr (acl, attr)")
        raiz = self.otro if otro_sistema else self.base
        return Escenario(os.path.join(self.base, nombre), os.path.join(raiz, nombre + "-estado"),
                         marcas)

    def traza_limpia(self, esc):
        esc.preparar()
        traza = os.path.join(self.base, "traza")
        r = con_strace([esc.origen], esc.estado, traza)
        self.assertEqual((r.returncode, r.stderr, leer(esc.origen)), (0, b"", NUEVA))
        with open(traza) as f:
            return llamadas(f.read())

    def comprobar_orden(self, trazadas, esc, nombre_temporal):
        """The new content is flushed before it is renamed over the source, and the directory
        after; the source itself is never removed or opened for writing."""
        origen = os.path.realpath(esc.origen)
        carpeta_origen = os.path.dirname(origen)
        renombres = [i for i, (n, a, r, *_) in enumerate(trazadas)
                     if n.startswith("rename") and r == "0" and rutas(a)[-1] == origen]
        self.assertEqual(len(renombres), 1, "one rename over the source")
        i = renombres[0]
        nuevo = rutas(trazadas[i][1])[0]
        self.assertTrue(nuevo.endswith(nombre_temporal), nuevo)
        escrituras = [j for j, (n, a, *_) in enumerate(trazadas[:i])
                      if n == "write" and fichero_de(a)[1] == nuevo]
        self.assertTrue(escrituras, "the new content is written")
        flushes = [j for j, (n, a, *_) in enumerate(trazadas[:i])
                   if n in ("fsync", "fdatasync") and fichero_de(a)[1] == nuevo]
        self.assertTrue(flushes and flushes[-1] > escrituras[-1],
                        "the new content is flushed after its last write and before the rename")
        self.assertTrue(any(n == "fsync" and fichero_de(a)[1] == carpeta_origen
                            for n, a, *_ in trazadas[i + 1:]),
                        "the directory is flushed after the rename")
        for n, a, *_ in trazadas:
            self.assertFalse(n.startswith("unlink") and origen in rutas(a), "source removed")
            self.assertFalse(n == "write" and fichero_de(a)[1] == origen, "source written")

    def comprobar_fallos(self, esc, trazadas, llamadas_probadas=LLAMADAS):
        traza = os.path.join(self.base, "traza")
        for llamada in llamadas_probadas:
            # Injection counts the calls of a kind in each thread apart, and faults the nth of
            # every thread. Only those on the conversion's own files are tried, not those a
            # sanitizer's runtime makes for itself.
            vistas = collections.Counter()
            propias = []
            for t in trazadas:
                if t[0] == llamada:
                    vistas[t[4]] += 1
                    if esc.es_suya(*t[:2]):
                        propias.append(vistas[t[4]])
            if propias:
                print(f"\n  {os.path.basename(esc.fuente)}: {llamada} {propias}", end="")
            for n in propias:
                for falta, despues in FALTAS:
                    with self.subTest(llamada=llamada, n=f"{n}{despues}", falta=falta):
                        esc.preparar()
                        r = con_strace([esc.origen], esc.estado, traza, "-e",
                                       f"inject={llamada}:{falta}:when={n}{despues}")
                        with open(traza) as f:
                            texto = f.read()
                        self.comprobar_caso(esc, r, texto)

    def comprobar_caso(self, esc, r, texto):
        matado = "+++ killed by SIGKILL +++" in texto
        inyectadas = [t for t in llamadas(texto) if "(INJECTED)" in t[3]]
        self.assertTrue(matado or inyectadas, "the fault was not injected")
        ahora = leer(esc.origen)
        self.assertIn(ahora, (VIEJA, NUEVA), "the source holds neither the old nor the new text")
        self.assertEqual(esc.lo_que_lleva(), esc.lleva, "the mode, access list or attributes")
        if not matado:
            # Removals that were made to fail.
            borrados = {rutas(argumentos)[0] for nombre, argumentos, *_ in inyectadas
                        if nombre.startswith("unlink")}
            if ahora == NUEVA:
                self.assertEqual(r.returncode, 0, r.stderr)
            else:
                self.assertEqual(r.returncode, 1, "a failure is reported")
                error = r.stderr.decode()
                if error or not any(n == "write" and fichero_de(a)[0] == 2
                                    for n, a, *_ in inyectadas):
                    self.assertTrue(error.startswith(esc.origen + ": "), error)
                    self.assertIn(error[len(esc.origen) + 2:].rstrip("\n"), MENSAJES)
                # else the writes that keep failing were the report's own, to standard error
            # Only a file whose removal was itself made to fail may stay behind.
            junto = {os.path.join(esc.fuente, n) for n in esc.junto()}
            self.assertLessEqual(junto, borrados, "a failed run left files beside the source")
            sobrantes = {os.path.join(esc.estado, s) for s in ficheros_bajo(esc.estado)} - {
                os.path.join(esc.estado, CERROJO)}
            self.assertLessEqual(sobrantes, borrados, f"a failed run left {sobrantes}")
        # The next run cleans up whatever is left and converts.
        r = subprocess.run([CLI, esc.origen], env=entorno(esc.estado), capture_output=True,
                           timeout=60)
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(leer(esc.origen), NUEVA)
        self.assertEqual(esc.lo_que_lleva(), esc.lleva, "the mode, access list or attributes")
        self.assertEqual(esc.junto(), [], "the next run left files beside the source")
        self.assertEqual(ficheros_bajo(esc.estado), [CERROJO])

    def test_mismo_sistema_de_ficheros(self):
        esc = self.escenario("mismo", otro_sistema=False)
        trazadas = self.traza_limpia(esc)
        self.comprobar_orden(trazadas, esc, "/WINDOWS/TEMP/temp.web")
        self.comprobar_fallos(esc, trazadas)

    def test_otro_sistema_de_ficheros(self):
        esc = self.escenario("otro", otro_sistema=True)
        trazadas = self.traza_limpia(esc)
        self.comprobar_orden(trazadas, esc, "/.pagina.html.tildora~")
        self.comprobar_fallos(esc, trazadas)

    def con_marcas(self, nombre, otro_sistema, nombre_temporal):
        """The source carries an access list and a user attribute: each is set on the new file
        by its own fsetxattr, which is faulted in turn like the calls around it. The writes and
        opens are those of a plain source, tried above."""
        esc = self.escenario(nombre, otro_sistema, marcas=(marcar_acl, marcar_usuario))
        trazadas = self.traza_limpia(esc)
        self.assertEqual(esc.lo_que_lleva(), esc.lleva)
        self.assertGreaterEqual(
            sum(1 for n, a, *_ in trazadas if n == "fsetxattr" and esc.es_suya(n, a)), 2)
        self.comprobar_orden(trazadas, esc, nombre_temporal)
        self.comprobar_fallos(esc, trazadas, [n for n in LLAMADAS if n not in ("write", "openat")])

    def test_mismo_sistema_de_ficheros_con_acl_y_atributo(self):
        self.con_marcas("mismo-marcas", False, "/WINDOWS/TEMP/temp.web")

    def test_otro_sistema_de_ficheros_con_acl_y_atributo(self):
        self.con_marcas("otro-marcas", True, "/.pagina.html.tildora~")

    def test_copia_abandonada_se_borra_tambien_al_renombrar(self):
        # A killed run that copied beside the source leaves its copy; the next one removes it
        # even when it can rename the scratch file itself.
        esc = self.escenario("abandonada", otro_sistema=False)
        esc.preparar()
        escribir(os.path.join(esc.fuente, ".pagina.html.tildora~"), NUEVA[:1000])
        r = subprocess.run([CLI, esc.origen], env=entorno(esc.estado), capture_output=True,
                           timeout=60)
        self.assertEqual((r.returncode, r.stderr, leer(esc.origen)), (0, b"", NUEVA))
        self.assertEqual(esc.junto(), [])


if __name__ == "__main__":
    CLI = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)
