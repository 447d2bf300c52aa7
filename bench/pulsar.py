#!/usr/bin/env python3
"""Presses Return on the X display (through XTest, as a keyboard does) and prints, in
milliseconds, the time until the file at PATH is another file (the conversion replaced it).

  pulsar.py PATH

The window in front must be the confirmation box, with Sí as its default button.
"""

import ctypes
import os
import sys
import time

LIMITE_S = 30
XK_RETURN = 0xFF0D


def main():
    ruta = sys.argv[1]
    x11 = ctypes.CDLL("libX11.so.6")
    xtst = ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    pantalla = x11.XOpenDisplay(None)
    if not pantalla:
        sys.exit("no X display")
    tecla = x11.XKeysymToKeycode(pantalla, XK_RETURN)
    antes = os.stat(ruta).st_ino

    inicio = time.perf_counter()
    xtst.XTestFakeKeyEvent(pantalla, tecla, 1, 0)
    xtst.XTestFakeKeyEvent(pantalla, tecla, 0, 0)
    x11.XFlush(pantalla)
    while True:
        try:
            if os.stat(ruta).st_ino != antes:
                break
        except FileNotFoundError:
            pass
        time.sleep(0.0002)  # a core left to the program
        if time.perf_counter() - inicio > LIMITE_S:
            sys.exit(f"{ruta} was not replaced within {LIMITE_S} s")
    print(f"{(time.perf_counter() - inicio) * 1000:.1f}")


main()
