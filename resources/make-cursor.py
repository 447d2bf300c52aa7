#!/usr/bin/env python3
"""Writes the link's pointing-hand cursor: mano.cur (Windows) and mano.png (Qt).

Both are 32x32 with the hot spot at the fingertip, (6, 0): the Qt side must pass
that point to QCursor itself, since a PNG carries no hot spot.
"""
import os
import struct
import sys
import zlib

import winicon

HOT_SPOT = (6, 0)

# '#' black outline, '.' white fill, ' ' transparent. Rows shorter than 32 are
# padded with transparency; missing rows below are transparent too.
MANO = """
      ##
     #..#
     #..#
     #..#
     #..#
     #..###
     #..#..###
     #..#..#..###
     #..#..#..#..#
 ### #..#..#..#..#
#...##..#..#..#..#
#....#..........#
 #...#..........#
  #.............#
  #.............#
   #............#
   #...........#
    #..........#
    #..........#
     #........#
     #........#
     ##########
"""

TAMANO = 32


def filas():
    lineas = MANO.strip("\n").split("\n")
    if len(lineas) > TAMANO or any(len(l) > TAMANO for l in lineas):
        sys.exit("the hand does not fit in 32x32")
    if any(set(l) - set("#. ") for l in lineas):
        sys.exit("the hand uses an unknown character")
    lineas = [l.ljust(TAMANO) for l in lineas]
    return lineas + [" " * TAMANO] * (TAMANO - len(lineas))


def cur(mapa):
    tinta = {"#": "negro", ".": "blanco", " ": None}
    return winicon.contenedor([winicon.dib_1bit([[tinta[c] for c in f] for f in mapa])],
                              cursor=HOT_SPOT)


def png(mapa):
    colores = {"#": b"\x00\x00\x00\xff", ".": b"\xff\xff\xff\xff", " ": b"\x00\x00\x00\x00"}
    crudo = b"".join(b"\x00" + b"".join(colores[c] for c in f) for f in mapa)

    def trozo(tipo, datos):
        return (struct.pack(">I", len(datos)) + tipo + datos +
                struct.pack(">I", zlib.crc32(tipo + datos)))

    ihdr = struct.pack(">IIBBBBB", TAMANO, TAMANO, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + trozo(b"IHDR", ihdr) +
            trozo(b"IDAT", zlib.compress(crudo, 9)) + trozo(b"IEND", b""))


def main():
    destino = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    mapa = filas()
    if mapa[HOT_SPOT[1]][HOT_SPOT[0]] != "#":
        sys.exit("the hot spot is not on the fingertip")
    with open(os.path.join(destino, "mano.cur"), "wb") as f:
        f.write(cur(mapa))
    with open(os.path.join(destino, "mano.png"), "wb") as f:
        f.write(png(mapa))


if __name__ == "__main__":
    main()
