#!/usr/bin/env python3
"""Writes a deterministic benchmark page of about the given size.

  generar.py espanol-crlf|espanol-lf|ascii-utf8|ruso-koi8r|japones-sjis BYTES FILE

espanol-*: Spanish prose in HTML mark-up, Windows-1252, dense with accented letters, with CR LF
or LF line ends. ascii-utf8: mostly ASCII mark-up, English prose and code samples, with some
Spanish and a little Chinese and Japanese, in UTF-8 with LF. ruso-koi8r: Russian prose in
KOI8-R, japones-sjis: Japanese prose in Shift_JIS, both with LF.
"""

import random
import sys

ESPANOL = (
    "el la los las un una de del en y que por para con sin sobre entre desde hasta "
    "pero como cuando donde porque aunque mientras según tras durante hacia ante "
    "ciudad casa calle plaza puerto río montaña valle campo mar cielo tierra luz "
    "tiempo historia pueblo gente familia trabajo mañana tarde noche semana mes "
    "año años niño niña niños señor señora compañía España español española "
    "también además quizá todavía después allí aquí así más menos sólo está están "
    "será serán habrá había tenía podía decía sabía vivía él ésta éste aún "
    "información educación situación tradición población canción nación razón "
    "corazón opinión relación decisión atención acción estación región reunión "
    "música página público política económico histórico técnico práctico "
    "rápido último próximo único lógico fácil difícil débil árbol lápiz "
    "teléfono número método período sábado miércoles jardín camión avión "
    "país maíz raíz baúl búho oído reír leído caído tío río día vía garantía "
    "energía categoría compañero pequeño sueño otoño diseño montaña castaño "
    "cariño dueño extraño enseñanza mañanas señal añadir "
    "Barça façana plaça Lleó à la carte crème brûlée "
    "agua fuego viento piedra libro escuela hospital mercado iglesia museo "
    "camino puente torre jardines árboles flores verano invierno primavera "
    "escribió llegó salió vivió conoció encontró pensó habló miró entró "
    "construcción administración organización comunicación investigación".split()
)
MAYUSCULAS = "Ángel Élite Índice Óscar Úbeda Ñandú ÁREA NACIÓN CAMIÓN AÑO".split()

INGLES = (
    "the of and to in is that for it as with was on by be this are from at or an "
    "which have not were but all can has one their more will about there would "
    "server client request response buffer stream file line value table index "
    "build release test benchmark memory cache thread process kernel module "
    "function method class object string number return error result option "
    "configuration deployment package library version update install network "
    "performance latency throughput storage database query schema record field".split()
)
CODIGO = [
    "for (std::size_t i = 0; i &lt; n; ++i) total += valores[i];",
    "if (resultado == nullptr) return -1;",
    "const auto bloque = std::make_unique&lt;char[]&gt;(kBloque);",
    "def leer(ruta):\n    with open(ruta, 'rb') as f:\n        return f.read()",
    "SELECT id, nombre FROM clientes WHERE ciudad = 'Madrid' ORDER BY id;",
    "git commit -m \"Fix the parser for empty lines\"",
    "export PATH=/usr/local/bin:$PATH && make -j8 install",
    "while read -r linea; do echo \"$linea\"; done &lt; entrada.txt",
]
CJK = ["漢字の表示", "中文网页编码", "日本語のテキスト", "字符集转换", "東京と大阪"]


def parrafo_espanol(r, ancho):
    """Prose with inline mark-up, wrapped at about `ancho` characters per line."""
    palabras = []
    for _ in range(r.randint(25, 70)):
        w = r.choice(ESPANOL)
        if r.random() < 0.03:
            w = r.choice(MAYUSCULAS)
        marca = r.random()
        if marca < 0.04:
            w = "<strong>" + w + "</strong>"
        elif marca < 0.07:
            w = "<em>" + w + "</em>"
        elif marca < 0.09:
            w = '<a href="/articulos/%d.html" title="Más información">%s</a>' % (
                r.randint(1, 9999), w)
        palabras.append(w)
    palabras[0] = palabras[0][0].upper() + palabras[0][1:]
    return envolver(" ".join(palabras) + ".", ancho)


def envolver(texto, ancho):
    lineas, actual = [], ""
    for w in texto.split(" "):
        if actual and len(actual) + 1 + len(w) > ancho:
            lineas.append(actual)
            actual = w
        else:
            actual = w if not actual else actual + " " + w
    lineas.append(actual)
    return "\n".join(lineas)


def bloque_espanol(r):
    tipo = r.random()
    if tipo < 0.08:
        return '<h2 id="seccion-%d" class="titulo">%s</h2>' % (
            r.randint(1, 99999), " ".join(r.choice(ESPANOL) for _ in range(5)).capitalize())
    if tipo < 0.14:
        filas = "\n".join(
            '  <tr><td class="celda">%s</td><td>%d</td><td>%s</td></tr>' %
            (r.choice(ESPANOL), r.randint(1, 5000), r.choice(ESPANOL)) for _ in range(4))
        return '<table class="datos" summary="Población por región">\n%s\n</table>' % filas
    if tipo < 0.20:
        elementos = "\n".join("  <li>%s</li>" % parrafo_espanol(r, 200) for _ in range(3))
        return '<ul class="lista">\n%s\n</ul>' % elementos
    return '<p class="texto">%s</p>' % parrafo_espanol(r, r.randint(60, 90))


def bloque_ascii(r):
    tipo = r.random()
    if tipo < 0.25:
        codigo = r.choice(CODIGO)
        return '<pre class="code"><code class="language-cpp">%s</code></pre>' % codigo
    if tipo < 0.31:
        return '<p lang="es">%s</p>' % parrafo_espanol(r, 100)
    if tipo < 0.33:
        return '<p lang="zh">%s</p>' % "".join(r.choice(CJK) for _ in range(3))
    if tipo < 0.43:
        return '<div class="nav-item"><a href="/docs/%s/%d.html" class="link">%s</a></div>' % (
            r.choice(INGLES), r.randint(1, 9999), r.choice(INGLES))
    palabras = " ".join(r.choice(INGLES) for _ in range(r.randint(20, 60)))
    return '<p class="body-text">%s.</p>' % envolver(palabras.capitalize(), 100)


RUSO = ("руководство сервер модуль запрос файл каталог настройка директива адрес имя порт "
        "доступ пользователь страница документ язык кодировка время версия система").split()


def bloque_ruso(r):
    palabras = " ".join(r.choice(RUSO) for _ in range(r.randint(20, 60)))
    return '<p class="texto">%s.</p>' % envolver(palabras.capitalize(), 100)


JAPONES = ("サーバー モジュール リクエスト ファイル ディレクトリ 設定 指令 住所 名前 "
           "接続 利用者 頁 文書 言語 文字 時間 版 仕組み 日本語 説明").split()


def bloque_japones(r):
    palabras = "、 ".join(r.choice(JAPONES) for _ in range(r.randint(20, 60)))
    return '<p class="texto">%s。</p>' % envolver(palabras, 100)


def main():
    tipo, tamano, ruta = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    r = random.Random(20010)
    if tipo.startswith("espanol"):
        codificacion, generar = "cp1252", bloque_espanol
        cabeza = ('<!DOCTYPE html>\n<html lang="es">\n<head>\n<meta charset="windows-1252">\n'
                  "<title>Crónica de la región</title>\n</head>\n<body>")
    elif tipo == "ascii-utf8":
        codificacion, generar = "utf-8", bloque_ascii
        cabeza = ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
                  "<title>Developer notes</title>\n</head>\n<body>")
    elif tipo == "ruso-koi8r":
        codificacion, generar = "koi8_r", bloque_ruso
        cabeza = ('<!DOCTYPE html>\n<html lang="ru">\n<head>\n<meta charset="koi8-r">\n'
                  "<title>Руководство</title>\n</head>\n<body>")
    elif tipo == "japones-sjis":
        codificacion, generar = "shift_jis", bloque_japones
        cabeza = ('<!DOCTYPE html>\n<html lang="ja">\n<head>\n<meta charset="shift_jis">\n'
                  "<title>説明書</title>\n</head>\n<body>")
    else:
        sys.exit("tipo desconocido: " + tipo)
    fin_linea = "\r\n" if tipo == "espanol-crlf" else "\n"
    pie = "</body>\n</html>\n"

    # A pool of distinct blocks, drawn from at random: the page does not repeat in any short
    # period, yet writing it takes seconds.
    fondo = [(generar(r) + "\n").replace("\n", fin_linea).encode(codificacion)
             for _ in range(4000)]
    with open(ruta, "wb") as f:
        escritos = f.write((cabeza + "\n").replace("\n", fin_linea).encode(codificacion))
        final = pie.replace("\n", fin_linea).encode(codificacion)
        trozos = []
        while True:
            b = fondo[r.randrange(len(fondo))]
            if escritos + len(b) + len(final) > tamano:
                break
            trozos.append(b)
            escritos += len(b)
            if len(trozos) == 4096:
                f.write(b"".join(trozos))
                trozos = []
        f.write(b"".join(trozos))
        f.write(final)


if __name__ == "__main__":
    main()
