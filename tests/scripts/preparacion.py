"""scripts/tildora, the README's first command, on a machine with nothing installed: what it
would install, as apt itself works it out (simulated, against an empty dpkg status and this
machine's package lists), builds and runs the programs, and holds no Wine, no Chromium and no
cross compiler."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

# Halts the script where the build would begin: only the set-up before it is under test.
PARADA = 97

# What building and running the programs needs, each by the package that holds it.
NECESARIOS = (
    ("the C++ compiler", "g++"),
    ("CMake", "cmake"),
    ("Ninja", "ninja-build"),
    ("Qt 6 Widgets for the build", "qt6-base-dev"),
    ("the X11 platform plugin the window opens with", "qt6-qpa-plugins"),
    ("Qt's Spanish texts", "qt6-translations-l10n"),
    ("the face for Arial", "fonts-liberation"),
    ("the face for Comic Sans MS", "fonts-comic-neue"),
    ("xdg-open for the homepage link", "xdg-utils"),
)

# What only the tests and the Windows build use.
AJENOS = (
    ("Wine", r"^(wine|libwine|fonts-wine)"),
    ("Chromium", r"^chromium"),
    ("a cross compiler", r"mingw"),
    ("a display server", r"^xserver-|^xvfb$"),
)


def apt_config(nombre):
    return subprocess.run(["apt-config", "shell", "v", nombre], capture_output=True, text=True,
                          check=True).stdout.partition("=")[2].strip().strip("'")


class Preparacion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("apt-get") or not shutil.which("dpkg-query"):
            raise unittest.SkipTest("needs apt and dpkg (Debian)")
        cls.tmp = tempfile.mkdtemp(prefix="tildora-preparacion-")
        dpkg = os.path.join(cls.tmp, "dpkg")
        listas = os.path.join(cls.tmp, "listas")
        os.makedirs(dpkg)
        open(os.path.join(dpkg, "status"), "w").close()
        # This machine's lists spare a download; apt-get update brings them up to date.
        shutil.copytree(apt_config("Dir::State::Lists/d"), listas, symlinks=True,
                        ignore=shutil.ignore_patterns("lock", "partial"))
        os.makedirs(os.path.join(listas, "partial"), exist_ok=True)
        os.makedirs(os.path.join(cls.tmp, "cache", "archives", "partial"))
        configuracion = os.path.join(cls.tmp, "apt.conf")
        with open(configuracion, "w") as f:
            f.write(f'Dir::State::status "{dpkg}/status";\n'
                    f'Dir::State::Lists "{listas}";\n'
                    f'Dir::Cache "{cls.tmp}/cache";\n'
                    'APT::Get::Simulate "true";\n'
                    # apt's own user could not write these private folders.
                    'APT::Sandbox::User "root";\n'
                    'Debug::NoLocking "true";\n')
        # The build stops the script; sudo, for a run without root, keeps this environment.
        paso = os.path.join(cls.tmp, "paso")
        os.makedirs(paso)
        for programa, cuerpo in (("cmake", f"exit {PARADA}"), ("sudo", 'exec "$@"')):
            ruta = os.path.join(paso, programa)
            with open(ruta, "w") as f:
                f.write(f"#!/bin/sh\n{cuerpo}\n")
            os.chmod(ruta, 0o755)
        cls.entorno = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # dpkg-query and dpkg (and apt, through dpkg, for the architectures) read the empty
        # database too.
        cls.entorno.update(APT_CONFIG=configuracion, DPKG_ADMINDIR=dpkg,
                           PATH=paso + os.pathsep + os.environ["PATH"], LC_ALL="C")

        if not cls.conoce("cmake"):
            actualizado = subprocess.run(["apt-get", "update", "-q"], env=cls.entorno,
                                         capture_output=True, text=True)
            if not cls.conoce("cmake"):
                shutil.rmtree(cls.tmp)
                raise unittest.SkipTest("no package lists, and Debian's registry cannot be "
                                        "reached:\n" + actualizado.stdout + actualizado.stderr)

        cls.r = subprocess.run(["bash", os.path.join(RAIZ, "scripts", "tildora")],
                               env=cls.entorno, capture_output=True, text=True, timeout=600)
        cls.instalados = {m.group(1) for m in re.finditer(r"^Inst (\S+)", cls.r.stdout, re.M)}

    @classmethod
    def conoce(cls, paquete):
        r = subprocess.run(["apt-cache", "policy", paquete], env=cls.entorno,
                           capture_output=True, text=True)
        return re.search(r"Candidate: (?!\(none\))", r.stdout) is not None

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_la_preparacion_termina_y_sigue_la_construccion(self):
        self.assertEqual(self.r.returncode, PARADA, self.r.stdout + self.r.stderr)
        self.assertTrue(self.instalados, self.r.stdout)

    def test_instala_lo_que_construye_y_ejecuta_los_programas(self):
        for que, paquete in NECESARIOS:
            with self.subTest(que):
                self.assertIn(paquete, self.instalados)

    def test_no_instala_lo_de_las_pruebas_ni_lo_de_windows(self):
        for que, patron in AJENOS:
            with self.subTest(que):
                self.assertEqual(sorted(p for p in self.instalados if re.search(patron, p)), [])


if __name__ == "__main__":
    RAIZ = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
