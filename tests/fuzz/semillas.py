#!/usr/bin/env python3
"""Writes the fuzz seeds into semillas/. Each seed is the header that Diferencial.h describes
(control, repetitions, number of block sizes, output limit, the block sizes) and the text."""
import pathlib

AUTO, W1252, UTF8, FICHERO = 0, 1, 2, 3
LINEAS, REPETIR, LIMITE, REINICIAR, TODO, FINES = 4, 8, 16, 32, 64, 128


def semilla(control, texto, tamanos=(), repeticiones=0, limite=0):
    return bytes([control, repeticiones, len(tamanos), limite, *tamanos]) + texto


def l1(texto):
    return texto.encode("latin-1")


def u8(texto):
    return texto.encode("utf-8")


def declarada(etiqueta, texto, codec=None):
    """A page that declares its charset, then text in it."""
    return b"<meta charset=" + etiqueta.encode() + b">" + (
        texto.encode(codec or etiqueta) if isinstance(texto, str) else texto)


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
    # Where a page's characters lie: attributes, scripts, styles, comments, CDATA, raw text.
    "todo_lugares": semilla(TODO | UTF8, u8(
        '<!DOCTYPE html><title>Año</title><p title="Más <-" style="content:\'é\'">«1 < 2»</p>'
        '<!-- ñ --><script>var ñ = "😀\\é"; /* — */</script><style>p::before{content:"ñ"}</style>'
        '<svg><![CDATA[Campeón]]><desc>é</desc></svg><script type=text/template>ñ</script>'
        '<textarea>é</textarea><?xml ñ?><xmp>é</xmp><script><!--<script>é</script>ñ--></script>'
        '<form action=x <label>é'), (7, 64, 1, 130)),
    "todo_lugares_1252": semilla(TODO | W1252, l1(
        '<a href=x title=\'«»\'>¿Sí?</a><script type="application/ld+json">{"a":"ñ"}</script>'
        '<style>a{content:"\\é"}</style><p style=é>é<!-- é --!>é<math><![CDATA[ñ]]></math>')
        + b"\x80\x81\x9f\r\n", (3, 1, 200)),
    # A lone surrogate cut by the page's end, in a bogus comment: it stays, untold.
    "todo_utf16_cortado_en_comentario": semilla(
        TODO | AUTO, "\ufeff«😀»<b>€</\r\u0a3eb".encode("utf-16-be") + b"\xdc\x00" + b"}" * 32
        + b"\xd8\x3d\x00", (1, 3)),
    # A last byte of UTF-16 that makes no unit is no character left.
    "todo_utf16_byte_impar": semilla(TODO | AUTO, "\ufeff\u6200>€</".encode("utf-16-be") + b"\x00",
                                     (1, 3)),
    # The letters with every line end kept.
    "fines_1252": semilla(FINES | W1252, l1("á\r\né\rí\nó\n\r<b\r>ú\r"), (1, 2)),
    "fines_utf8_partido": semilla(FINES | UTF8, b"\xc3\r\xa1\xc3\xa1\r\n" + u8("ñ\n"), (1,)),
    "fines_por_lineas": semilla(FINES | LINEAS | W1252, l1("á\nb\r\né\r")),
    "fines_euc_kr": semilla(FINES | AUTO, declarada("euc-kr", b"\xa8\xa2\r\xc7\xd1\n"), (2,)),
    "todo_xml": semilla(TODO | UTF8, u8('<?xml version="1.0"?><p a="é">ñ<![CDATA[é]]></p>\r'), (2,)),
    "todo_lugares_largos": semilla(REPETIR | TODO | UTF8, u8(
        '<p>texto «sin» fin <a href="/x/1.html" title="Más información">aquí</a> <em>ñ</em> '
        '<b title=é>é</b><!-- é --> 1 < 2 ') * 3, (255, 97, 13), 60),
    # Every other encoding, by its declaration or byte order mark.
    "koi8_r": semilla(AUTO, declarada("koi8-r", "<p title='Ж'>Руководство</p>\r\n"), (3, 1)),
    "todo_koi8_u": semilla(TODO | AUTO, declarada("koi8-u", "Її ґ\r<b>Є</b>"), (2,)),
    "iso_8859_2": semilla(AUTO, declarada("iso-8859-2", "Začínáme <i>čí</i>\r\n"), (5, 2)),
    "todo_iso_8859_7": semilla(TODO | AUTO, declarada("greek", "ευ αβγ λ", "iso-8859-7"), (1,)),
    "todo_windows_1258": semilla(TODO | AUTO, declarada("windows-1258", b"\x80\xc3\xd2\xde\xfe\xec"), (2,)),
    "gbk_pinyin": semilla(AUTO, declarada("gbk", b"\xa8\xa2\xb0\xa8\xa2<b>\xa8\xa6</b>\x81\x30\x86\x38"), (1, 3)),
    "todo_gb18030": semilla(TODO | AUTO, declarada("gb18030", b"\xd6\xd0\x80\x81\x30\x87\x37\xff\x81\x30\x81\x81\x30"), (1, 2, 3)),
    "big5_hkscs": semilla(AUTO, declarada("big5", b"\x88\x68\xa4\xa4\x88\x62\xa4<p>\x88\x6a"), (1,)),
    # A line that ends inside a character: one left as it is, like the end of a file.
    "todo_linea_cortada_euc_jp": semilla(LINEAS | TODO | AUTO, declarada("euc-jp", b"\xcb\nb\xa4")),
    "todo_big5": semilla(TODO | AUTO, declarada("big5", b"\xa4\xa4\xa4\xe5 \x88\x62 \xa4\r\n"), (2, 1)),
    "euc_jp": semilla(AUTO, declarada("euc-jp", b"\x8f\xab\xa1\xc6\xfc\x8e\xb1\x8f\xab<b>"), (1, 2)),
    "todo_euc_jp": semilla(TODO | AUTO, declarada("euc-jp", b"\xc6\xfc\xcb\xdc\x8e\xb1\x8f\xab\xa1\x8f"), (3,)),
    "todo_shift_jis": semilla(TODO | AUTO, declarada("shift_jis", b"\x93\xfa\x5c\xb1\x81<\x81\x7e\xf0\x40\x80\xa0"), (1, 1, 2)),
    "euc_kr": semilla(AUTO, declarada("euc-kr", b"\xc7\xd1\xb1\xdb \xe1\xe8<b>\xc7</b>\r\n"), (1,)),
    "todo_euc_kr": semilla(TODO | AUTO, declarada("euc-kr", b"\xc7\xd1\xb1\xdb\xc7<\xa1\x41"), (2,)),
    "iso_2022_jp": semilla(AUTO, declarada("iso-2022-jp", b"\x1b$B<<CB\x1b(B<b>\r\x1b(J\\~\r\n\x1b(I1\x1b(B"), (1, 2, 4)),
    "todo_iso_2022_jp": semilla(TODO | AUTO, declarada("iso-2022-jp", b"\x1b$BF|\x1b(B<b t=\"\x1b$BF|\x1b(B\">\x1b(J\\a\x1b(I1\r\n"), (1, 2, 3)),
    "todo_iso_2022_jp_escapes_seguidos": semilla(TODO | AUTO, declarada("iso-2022-jp", b"a\x1b$B\x1b(Bb\x1b(J\x1b(I\x1b$B\x1b$BF|\x1b(\x1b$"), (1,)),
    "todo_iso_2022_jp_escape_al_final": semilla(TODO | AUTO, declarada("iso-2022-jp", b"\x1b(I1\r\x1b$"), (1,)),
    "todo_iso_2022_jp_lider_suelto": semilla(TODO | AUTO, b"\x1b$B<meta charset=iso-2022-jp>2\x1b$BF", (60,)),
    "todo_iso_2022_jp_escape_suelto": semilla(TODO | AUTO, declarada("iso-2022-jp", b"\x1b\x1b(B$B$"), (1,)),
    "utf16le": semilla(AUTO, "\ufeff<p a='é'>Canción\r\nñ</p>\r".encode("utf-16-le"), (1, 2, 3)),
    "todo_utf16be": semilla(TODO | AUTO, "\ufeff«😀»<b>€</b>\r\n".encode("utf-16-be") + b"\xdc\x00\xd8\x3d\x00", (1, 3)),
    "fichero_koi8_r": semilla(FICHERO, declarada("koi8-r", "<p>Руководство</p>\n")),
    "todo_fichero_euc_kr": semilla(TODO | FICHERO, declarada("euc-kr", b"\xc7\xd1\xb1\xdb\r\n")),
    "fichero_utf16le": semilla(FICHERO, "\ufeff<p>ñ</p>\r\n".encode("utf-16-le")),
    "fichero_reemplazo": semilla(FICHERO, b"<meta charset=iso-2022-kr>\xe1"),
    "fichero_nulo": semilla(REPETIR | FICHERO, b"texto \xe1 " * 8 + b"\0", (), 20),
    "fichero_nulo_en_jis": semilla(REPETIR | FICHERO, declarada("iso-2022-jp", b"\x1b$B" + b"F|" * 300 + b"F\0"), (), 3),
}

carpeta = pathlib.Path(__file__).resolve().parent / "semillas"
carpeta.mkdir(exist_ok=True)
for nombre, datos in SEMILLAS.items():
    (carpeta / nombre).write_bytes(datos)
