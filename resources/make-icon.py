#!/usr/bin/env python3
"""Packs the program icon: make-icon.py OUT.ico PNG...

Each PNG up to 48x48 gives a 256-colour entry (with a 1-bit mask, for old
systems and 8-bit displays) and a 32-bit entry with alpha; a 256x256 PNG is
stored as it is.
"""
import subprocess
import sys

import winicon


def rgba(png, *opciones):
    salida = subprocess.run(["convert", png, *opciones, "-depth", "8", "rgba:-"],
                            check=True, capture_output=True).stdout
    tamano = subprocess.run(["identify", "-format", "%w %h", png],
                            check=True, capture_output=True, text=True).stdout.split()
    return int(tamano[0]), int(tamano[1]), salida


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make-icon.py OUT.ico PNG...")
    paleta, color = [], []
    for png in sys.argv[2:]:
        ancho, alto, datos = rgba(png)
        if (ancho, alto) == (256, 256):
            with open(png, "rb") as f:
                color.append(winicon.png_256(f.read()))
            continue
        color.append(winicon.dib_32bit(ancho, alto, datos))
        paleta.append(winicon.dib_8bit(*rgba(png, "-channel", "A", "-threshold", "50%",
                                             "+channel", "-dither", "None", "-colors", "256")))
    with open(sys.argv[1], "wb") as f:
        f.write(winicon.contenedor(paleta + color))


if __name__ == "__main__":
    main()
