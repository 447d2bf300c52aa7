#!/usr/bin/env python3
"""Writes TablaHtml4.h: the 252 named character references of HTML 4, from the list that
Python's html.entities carries (codepoint2name, taken from the HTML 4.01 entity sets), laid
out by clang-format with the repository's style.

  TablaHtml4.py              rewrites TablaHtml4.h beside this script
  TablaHtml4.py --comprobar  exits 1 when TablaHtml4.h is not what it would write
"""
import html.entities
import pathlib
import subprocess
import sys

CABECERA = """\
// The 252 named character references of HTML 4, by code point. Written by TablaHtml4.py from
// Python's html.entities; do not edit by hand.
#pragma once

#include <array>
#include <string_view>

namespace tildora {

struct EntidadHtml4 {
  char32_t codigo;
  std::string_view referencia;
};

// Ascending by code point.
inline constexpr std::array<EntidadHtml4, @N@> TablaHtml4{{
"""
PIE = """\
}};

}  // namespace tildora
"""


def texto():
    nombres = sorted(html.entities.codepoint2name.items())
    assert len(nombres) == 252, len(nombres)
    filas = "".join(f'{{0x{codigo:04X}, "&{nombre};"}},\n' for codigo, nombre in nombres)
    crudo = CABECERA.replace("@N@", str(len(nombres))) + filas + PIE
    return subprocess.run(["clang-format", f"--assume-filename={destino}"], input=crudo,
                          capture_output=True, text=True, check=True).stdout


destino = pathlib.Path(__file__).resolve().parent / "TablaHtml4.h"
if sys.argv[1:] == ["--comprobar"]:
    if destino.read_text(encoding="ascii") != texto():
        sys.exit(f"{destino} no es lo que escribe {pathlib.Path(__file__).name}")
else:
    destino.write_text(texto(), encoding="ascii")
