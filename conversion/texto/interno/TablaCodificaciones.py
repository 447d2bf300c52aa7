#!/usr/bin/env python3
"""Writes TablaCodificaciones.h from the Encoding Standard's labels and indexes as Debian's
libjs-text-encoding carries them (/usr/share/javascript/text-encoding): every label and the
encoding it names, the code point of every byte from 0x80 of each single-byte encoding, and the
byte sequences that stand for the 24 letters in each multi-byte one. Laid out by clang-format
with the repository's style.

  TablaCodificaciones.py              rewrites TablaCodificaciones.h beside this script
  TablaCodificaciones.py --comprobar  exits 1 when TablaCodificaciones.h is not what it would write
"""
import json
import pathlib
import re
import subprocess
import sys

FUENTE = pathlib.Path("/usr/share/javascript/text-encoding")

# The Encoding Standard's names and the enumerators of Codificaciones.h.
ENUMERADORES = {
    "utf-8": "Utf8", "ibm866": "Ibm866", "iso-8859-2": "Iso8859_2", "iso-8859-3": "Iso8859_3",
    "iso-8859-4": "Iso8859_4", "iso-8859-5": "Iso8859_5", "iso-8859-6": "Iso8859_6",
    "iso-8859-7": "Iso8859_7", "iso-8859-8": "Iso8859_8", "iso-8859-8-i": "Iso8859_8i",
    "iso-8859-10": "Iso8859_10", "iso-8859-13": "Iso8859_13", "iso-8859-14": "Iso8859_14",
    "iso-8859-15": "Iso8859_15", "iso-8859-16": "Iso8859_16", "koi8-r": "Koi8r", "koi8-u": "Koi8u",
    "macintosh": "Macintosh", "windows-874": "Windows874", "windows-1250": "Windows1250",
    "windows-1251": "Windows1251", "windows-1252": "Windows1252", "windows-1253": "Windows1253",
    "windows-1254": "Windows1254", "windows-1255": "Windows1255", "windows-1256": "Windows1256",
    "windows-1257": "Windows1257", "windows-1258": "Windows1258", "x-mac-cyrillic": "XMacCyrillic",
    "gbk": "Gbk", "gb18030": "Gb18030", "big5": "Big5", "euc-jp": "EucJp",
    "iso-2022-jp": "Iso2022Jp", "shift_jis": "ShiftJis", "euc-kr": "EucKr",
    "utf-16be": "Utf16be", "utf-16le": "Utf16le", "x-user-defined": "XUserDefined",
}
# Windows-1252 keeps the converter's own mapping; ISO-8859-8-I reads as ISO-8859-8.
UN_BYTE = [n for n in ENUMERADORES if n in (
    "ibm866", "koi8-r", "koi8-u", "macintosh", "windows-874", "x-mac-cyrillic")
    or n.startswith("iso-8859-") and n != "iso-8859-8-i"
    or re.fullmatch(r"windows-125[013-8]", n)]
# The 24 letters, by code point.
LETRAS = [ord(c) for c in "áéíóúÁÉÍÓÚàèìòùÀÈÌÒÙçÇñÑ"]

CABECERA = """\
// The Encoding Standard's labels, single-byte encodings and the byte sequences of the 24 letters
// in the multi-byte ones. Written by TablaCodificaciones.py from Debian's libjs-text-encoding; do
// not edit by hand.
#pragma once

#include <array>
#include <string_view>

#include "Codificaciones.h"

namespace tildora {

struct EtiquetaCodificacion {
  std::string_view etiqueta;
  Codificacion codificacion;
};

// Every label of an encoding the converter reads, in ascending order.
inline constexpr std::array<EtiquetaCodificacion, @NE@> kEtiquetas{{
@ETIQUETAS@}};

// The labels of the replacement encoding, which stands for encodings that cannot be read.
inline constexpr std::array<std::string_view, @NR@> kEtiquetasReemplazo{{
@REEMPLAZO@}};

struct TablaUnByte {
  Codificacion codificacion;
  // The code point of each byte from 0x80; 0 where the encoding has none.
  std::array<char16_t, 128> altos;
};

inline constexpr std::array<TablaUnByte, @NU@> kTablasUnByte{{
@UNBYTE@}};

// A byte sequence that a multi-byte encoding decodes to one of the 24 letters.
struct LetraMultibyte {
  Codificacion codificacion;
  std::string_view bytes;
  char16_t letra;
};

inline constexpr std::array<LetraMultibyte, @NL@> kLetrasMultibyte{{
@LETRAS@}};

}  // namespace tildora
"""


def leer_fuente():
    etiquetas = json.loads(re.search(r"var encodings = (\[.*?\n  \]);",
                                     (FUENTE / "encoding.js").read_text(), re.S).group(1))
    texto = (FUENTE / "encoding-indexes.js").read_text()
    inicio = texto.index('global["encoding-indexes"] =') + len('global["encoding-indexes"] =')
    indices = json.loads(texto[inicio:texto.index("\n}", inicio) + 2])
    return etiquetas, indices


def cadena(bytes_):
    return '"' + "".join(f"\\x{b:02X}" for b in bytes_) + '"'


def letras_multibyte(indices):
    """(encoding, bytes, letter) for each sequence the encoding's decoder reads as a letter."""
    filas = []
    gb = indices["gb18030"]
    for puntero, codigo in enumerate(gb):
        if codigo in LETRAS:
            desfase = puntero % 190
            secuencia = [puntero // 190 + 0x81, desfase + (0x40 if desfase < 0x3F else 0x41)]
            filas += [(n, secuencia, codigo) for n in ("gbk", "gb18030")]
    # The four-byte sequences of the letters that the two-byte index lacks.
    rangos = indices["gb18030-ranges"]
    for codigo in LETRAS:
        if codigo in gb:
            continue
        base_puntero, base_codigo = max((r for r in rangos if r[1] <= codigo), key=lambda r: r[1])
        p = base_puntero + codigo - base_codigo
        secuencia = [p // 12600 + 0x81, p // 1260 % 10 + 0x30, p // 10 % 126 + 0x81, p % 10 + 0x30]
        filas += [(n, secuencia, codigo) for n in ("gbk", "gb18030")]
    for puntero, codigo in enumerate(indices["big5"]):
        if codigo in LETRAS:
            desfase = puntero % 157
            filas.append(("big5", [puntero // 157 + 0x81,
                                   desfase + (0x40 if desfase < 0x3F else 0x62)], codigo))
    for nombre, prefijo in (("jis0208", []), ("jis0212", [0x8F])):
        for puntero, codigo in enumerate(indices[nombre]):
            if codigo in LETRAS:
                filas.append(("euc-jp", prefijo + [puntero // 94 + 0xA1, puntero % 94 + 0xA1],
                              codigo))
    for puntero, codigo in enumerate(indices["jis0208"]):
        if codigo in LETRAS and not 8272 <= puntero <= 8835:
            lider, resto = puntero // 188, puntero % 188
            filas.append(("shift_jis", [lider + (0x81 if lider < 0x1F else 0xC1),
                                        resto + (0x40 if resto < 0x3F else 0x41)], codigo))
            filas.append(("iso-2022-jp", [puntero // 94 + 0x21, puntero % 94 + 0x21], codigo))
    for puntero, codigo in enumerate(indices["euc-kr"]):
        if codigo in LETRAS:
            filas.append(("euc-kr", [puntero // 190 + 0x81, puntero % 190 + 0x41], codigo))
    orden = list(ENUMERADORES)
    return sorted(filas, key=lambda f: (orden.index(f[0]), f[1]))


def texto():
    etiquetas, indices = leer_fuente()
    soportadas, reemplazo = [], []
    for grupo in etiquetas:
        for codificacion in grupo["encodings"]:
            nombre = codificacion["name"].lower()
            if nombre == "replacement":
                reemplazo += codificacion["labels"]
            else:
                soportadas += [(e, ENUMERADORES[nombre]) for e in codificacion["labels"]]
    filas_etiquetas = "".join(f'{{"{e}", Codificacion::{n}}},\n' for e, n in sorted(soportadas))
    filas_reemplazo = "".join(f'"{e}",\n' for e in sorted(reemplazo))
    filas_un_byte = ""
    for nombre in UN_BYTE:
        altos = ", ".join(f"0x{c or 0:04X}" for c in indices[nombre])
        filas_un_byte += f"{{Codificacion::{ENUMERADORES[nombre]}, {{{altos}}}}},\n"
    letras = letras_multibyte(indices)
    filas_letras = "".join(f"{{Codificacion::{ENUMERADORES[n]}, {cadena(b)}, 0x{c:04X}}},\n"
                           for n, b, c in letras)
    crudo = (CABECERA.replace("@NE@", str(len(soportadas))).replace("@ETIQUETAS@", filas_etiquetas)
             .replace("@NR@", str(len(reemplazo))).replace("@REEMPLAZO@", filas_reemplazo)
             .replace("@NU@", str(len(UN_BYTE))).replace("@UNBYTE@", filas_un_byte)
             .replace("@NL@", str(len(letras))).replace("@LETRAS@", filas_letras))
    return subprocess.run(["clang-format", f"--assume-filename={destino}"], input=crudo,
                          capture_output=True, text=True, check=True).stdout


destino = pathlib.Path(__file__).resolve().parent / "TablaCodificaciones.h"
if sys.argv[1:] == ["--comprobar"]:
    if destino.read_text(encoding="ascii") != texto():
        sys.exit(f"{destino} no es lo que escribe {pathlib.Path(__file__).name}")
else:
    destino.write_text(texto(), encoding="ascii")
