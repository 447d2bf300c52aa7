#!/usr/bin/env python3
"""Writes the fuzz seeds into semillas/. Each seed is the header that Diferencial.h describes
(control, repetitions, number of block sizes, output limit, the block sizes) and the text."""
import pathlib

AUTO, W1252, UTF8, FICHERO = 0, 1, 2, 3
LINEAS, REPETIR, LIMITE, REINICIAR, TODO = 4, 8, 16, 32, 64


def semilla(control, texto, tamanos=(), repeticiones=0, limite=0):
    return bytes([control, repeticiones, len(tamanos), limite, *tamanos]) + texto


def l1(texto):
    return texto.encode("latin-1")


def u8(texto):
    return texto.encode("utf-8")


SEMILLAS = {
    "etiquetas_en_varias_lineas": semilla(
        AUTO, l1('<p class="x\r\ny">canción</p>\r\n<a\r\nhref=\'á\'>ñ</a>'), (3, 1, 7)),
    "menor_y_mayor_sueltos": semilla(
        W1252, l1("1 < 2 y á\r\né > ó\r\n> á <b>é</b> <<i>>Ñ\r\n"), (2,)),
    "crlf_partido": semilla(W1252, l1("á\r\né\r\rí\n\r\nó\r"), (2, 1, 0, 3)),
    "utf8_partido": semilla(UTF8, u8("canción ñandú Àé <b title='ç'>Ç</b>"), (1,)),
    "utf8_partido_detectado": semilla(AUTO, u8("año\r\n€ 中文 niño"), (1, 2)),
    "utf8_invalido": semilla(AUTO, b"caf\xc3\xa9 \xc3 \xe9\xc3(\xed\xa0\x80", (4,)),
    "utf8_invalido_forzado": semilla(UTF8, b"\xc3\r\n\xc3\xa1\xc3\xc3\xa9\xc3", (1,)),
    "utf8_recortado": semilla(AUTO, u8("señal") + b"\xe2\x82", (5,)),
    "bom": semilla(AUTO, b"\xef\xbb\xbf" + u8("<p>ñ</p>"), (1, 2)),
    "bom_y_1252": semilla(AUTO, b"\xef\xbb\xbf" + l1("<p>ñ</p>"), (2,)),
    "bom_a_medias": semilla(AUTO, b"\xef\xbb" + l1("ñ"), (1,)),
    "fichero": semilla(FICHERO, u8("<html>\r\n<body>Él está aquí</body>\r\n")),
    "fichero_1252": semilla(FICHERO, l1("<html>\r\n<body>Él está aquí</body>\n")),
    "por_lineas": semilla(LINEAS | W1252, l1("á\nb\r\n<é\r>í\r\n")),
    "nulos_y_controles": semilla(W1252, b"\x00\x80\x9f\xe1\x00<\x00>\xe9", (3,)),
    "nivel_maximo": semilla(REPETIR | W1252, b"<" * 151, (), 215),
    "nivel_desbordado": semilla(REPETIR | W1252, b"<" * 128, (200, 100), 254),
    "nivel_minimo": semilla(REPETIR | UTF8, b">" * 128, (), 254),
    "nivel_desbordado_por_abajo": semilla(REPETIR | W1252, b">" * 331, (), 97),
    "linea_larga": semilla(REPETIR | W1252, l1("texto sin fin á é <b>ñ</b> " * 20), (255, 17), 255),
    "bloque_mayor_que_el_buffer": semilla(REPETIR | AUTO, b"sin nada especial " * 17, (), 255),
    "destino_lleno": semilla(REPETIR | LIMITE | W1252, l1("á" * 100 + "\r\n"), (255,), 200, 100),
    "destino_justo": semilla(LIMITE | UTF8, u8("ñ" * 63 + "abcdef"), (), 0, 2),
    "reiniciar": semilla(REINICIAR | AUTO, l1("<a\r\nb>á\r"), (1,)),
    "reiniciar_utf8": semilla(REINICIAR | UTF8, u8("x<") + b"\xc3\xa1" + u8("é"), (1,)),
    "todo_1252": semilla(TODO | W1252, bytes(range(0x80, 0x100)) + l1('<a title="«»">¿Sí?'), (5, 3)),
    "todo_utf8_partido": semilla(TODO | UTF8, u8("«ñ» € — 😀 ϑ <b title='€'>中</b>"), (1, 2, 3)),
    "todo_utf8_invalido": semilla(TODO | UTF8, b"\xe2\x82\r\n\xac\xf0\x9f\x98 \xed\xa0\x80 \xc0\xaf", (1,)),
    "todo_bom": semilla(TODO | AUTO, b"\xef\xbb\xbf" + u8("«é»\xef\xbb\xbf"), (1, 1, 4)),
    "todo_fichero": semilla(TODO | FICHERO, u8("<html>\r\n<body>«Él» está aquí — 5 €</body>\r\n")),
    "todo_linea_larga": semilla(REPETIR | TODO | UTF8, u8("sin fin 😀 ϑ € <b>ñ</b> « ") * 10, (255, 17), 255),
    "todo_destino_lleno": semilla(REPETIR | LIMITE | TODO | UTF8, u8("😀" * 60 + "\r\n"), (255,), 20, 40),
    "todo_por_lineas": semilla(LINEAS | TODO | UTF8, b"\xe2\x82\r\xac" + u8("«\n»\r\n")),
}

carpeta = pathlib.Path(__file__).resolve().parent / "semillas"
carpeta.mkdir(exist_ok=True)
for nombre, datos in SEMILLAS.items():
    (carpeta / nombre).write_bytes(datos)
