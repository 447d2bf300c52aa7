"""Writes Windows .ico and .cur files: a directory of device-independent bitmaps.

ImageMagick writes every icon entry with alpha as 32 bits and cannot place a
cursor's hot spot, so both containers are packed here.
"""
import struct


def _fila_bits(valores):
    """One scan line of 1-bit values, padded to a multiple of 32 bits."""
    datos = bytearray((len(valores) + 31) // 32 * 4)
    for x, v in enumerate(valores):
        if v:
            datos[x // 8] |= 0x80 >> (x % 8)
    return bytes(datos)


def _dib(ancho, alto, bpp, paleta, filas_color, filas_mascara):
    """BITMAPINFOHEADER (height doubled for the mask), palette, XOR bitmap, AND mask.

    Rows are given top-down and stored bottom-up, as the format wants. Palettes are
    always full (2 or 256 entries): some icon loaders ignore a shorter count.
    """
    color = b"".join(reversed(filas_color))
    mascara = b"".join(_fila_bits(f) for f in reversed(filas_mascara))
    cabecera = struct.pack("<IiiHHIIiiII", 40, ancho, 2 * alto, 1, bpp, 0,
                           len(color) + len(mascara), 0, 0, 0, 0)
    return cabecera + b"".join(bytes([b, g, r, 0]) for r, g, b in paleta) + color + mascara


def dib_1bit(filas):
    """Monochrome entry from rows of 'negro', 'blanco' or None (transparent)."""
    ancho, alto = len(filas[0]), len(filas)
    color = [_fila_bits([p == "blanco" for p in f]) for f in filas]
    mascara = [[p is None for p in f] for f in filas]
    return ancho, alto, 2, _dib(ancho, alto, 1, [(0, 0, 0), (255, 255, 255)], color, mascara)


def dib_8bit(ancho, alto, rgba):
    """256-colour entry from RGBA bytes; alpha below 128 is transparent."""
    pixeles = [tuple(rgba[i:i + 4]) for i in range(0, len(rgba), 4)]
    paleta = sorted({p[:3] for p in pixeles if p[3] >= 128})
    if len(paleta) > 256:
        raise ValueError("more than 256 colours: quantize first")
    indice = {c: i for i, c in enumerate(paleta)}
    paleta += [(0, 0, 0)] * (256 - len(paleta))
    color, mascara = [], []
    for y in range(alto):
        fila = pixeles[y * ancho:(y + 1) * ancho]
        datos = bytes(indice[p[:3]] if p[3] >= 128 else 0 for p in fila)
        color.append(datos + bytes(-len(datos) % 4))
        mascara.append([p[3] < 128 for p in fila])
    return ancho, alto, 0, _dib(ancho, alto, 8, paleta, color, mascara)


def dib_32bit(ancho, alto, rgba):
    """True-colour entry with alpha from RGBA bytes."""
    color, mascara = [], []
    for y in range(alto):
        fila = rgba[y * ancho * 4:(y + 1) * ancho * 4]
        color.append(b"".join(bytes([fila[i + 2], fila[i + 1], fila[i], fila[i + 3]])
                              for i in range(0, len(fila), 4)))
        mascara.append([fila[i + 3] == 0 for i in range(0, len(fila), 4)])
    return ancho, alto, 0, _dib(ancho, alto, 32, [], color, mascara)


def png_256(datos):
    """A 256x256 entry stored as the PNG file itself."""
    return 256, 256, 0, datos


def contenedor(entradas, cursor=None):
    """The file: an icon (cursor None) or a cursor with cursor = (hot_x, hot_y).

    Each entry is (width, height, colour count or 0, data) as built above.
    """
    tipo = 2 if cursor else 1
    salida = struct.pack("<HHH", 0, tipo, len(entradas))
    desplazamiento = 6 + 16 * len(entradas)
    for ancho, alto, colores, datos in entradas:
        if cursor:
            campo1, campo2 = cursor  # the hot spot
        else:
            campo1, campo2 = 1, 32 if datos[:4] == b"\x89PNG" else _bpp(datos)  # planes, bpp
        salida += struct.pack("<BBBBHHII", ancho % 256, alto % 256, colores, 0,
                              campo1, campo2, len(datos), desplazamiento)
        desplazamiento += len(datos)
    return salida + b"".join(e[3] for e in entradas)


def _bpp(dib):
    return struct.unpack_from("<H", dib, 14)[0]
