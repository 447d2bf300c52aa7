// Tag-aware conversion: table characters (or, for the whole page, every character beyond
// ASCII) outside mark-up become character references.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Alcance.h"
#include "Codificaciones.h"
#include "Descodificador.h"
#include "Destino.h"
#include "Marcador.h"
#include "NivelSimd.h"
#include "Paginas.h"

namespace tildora {

enum class Iso : std::uint8_t;

// Streams text to a Destino, buffered. Lines end at CR or CR LF and are written with CR LF; a
// lone LF is an ordinary character. Text may be fed line by line or in blocks cut anywhere, with
// the same result. Characters, tags and line ends are those of the given encoding, and what is
// written in their place is written in it too (UTF-16 in its units). Each call returns false
// once a write has failed, Nivel would leave the 16-bit range or (with DetenerEnNulo) a NUL byte
// came; from then on nothing more is written.
class Conversor {
 public:
  // Why the conversion stopped.
  enum class Fallo {
    Ninguno,
    Escritura,  // the destination refused a write
    Nivel,      // Nivel would leave the 16-bit range
    Nulo,       // a NUL byte, with DetenerEnNulo
  };

  // Output is written in blocks of about `bloqueSalida` bytes. The whole page of a multi-byte
  // encoding takes its characters' code points from `descodificador`; without one they stay as
  // they are.
  static constexpr std::size_t kBloqueSalida = 64 * 1024;
  Conversor(Codificacion codificacion, Destino& salida, std::size_t bloqueSalida = kBloqueSalida,
            Alcance alcance = Alcance::Letras, Descodificador* descodificador = nullptr);
  ~Conversor();
  Conversor(const Conversor&) = delete;
  Conversor& operator=(const Conversor&) = delete;

  // Starts a new file: Nivel back to 0, no line open.
  void Reiniciar();

  // Converts one line (without its terminator) and writes it with CR LF.
  bool ConvertirLinea(std::string_view linea);

  // Converts the next block of a file's bytes, terminators included.
  bool ConvertirBloque(std::string_view bloque);

  // Ends the file: a last line without terminator gets its CR LF, and the buffer is written.
  bool Terminar();

  // Unmatched "<" so far; outside a tag means Nivel() <= 0.
  std::int16_t Nivel() const { return nivel_; }

  // Why the conversion stopped, once a call has returned false.
  Fallo MotivoFallo() const { return fallo_; }

  // A NUL byte (outside UTF-16, where text has none) makes the conversion fail there: the bytes
  // are not a text page.
  void DetenerEnNulo() { detenerEnNulo_ = true; }

  // The whole page is an XML document (an .xhtml file): its references are all numeric, as an
  // XML declaration at its start makes them too.
  void DocumentoXml() { xml_ = true; }

  // The letters keep every line end as it is (CR, LF, CR LF, none at the end), as the whole
  // page always does. Before the first block.
  void ConservarFinesDeLinea();

  // The whole page of UTF-8 or a single-byte charset, with the marks a Marcador made of the same
  // block, on another thread say; `xml` when it found an XML declaration.
  bool ConvertirBloqueMarcado(std::string_view bloque, const std::vector<Marca>& marcas, bool xml);

  // The whole page: characters beyond ASCII left as they are, where nothing carries them
  // (raw text that is neither script nor style, names in tags, controls, noncharacters, bytes
  // that make no character).
  std::uint64_t Quedan() const { return quedan_; }

  // What the converter keeps for single-byte encodings and for those it reads a character at a
  // time (ConversorCaracteres.h).
  struct TablasPropias;
  struct EstadoCaracteres;

 private:
  void Procesar(const unsigned char* p, const unsigned char* fin);
  template <NivelSimd kSimd>
  void ProcesarEn(const unsigned char* p, const unsigned char* fin);
  void IniciarCaracteres();
  // The bytes of a character that the page ended in, as they are.
  void SoltarCortado();
  // UTF-16: a last byte that makes no unit, after the line end, which keeps to the units.
  void SoltarImpar();
  // The whole page of UTF-8 and the single-byte charsets (ConversorPagina.cpp).
  struct EstadoPagina;
  void IniciarPagina();
  void ProcesarPagina(const unsigned char* p, const unsigned char* fin);
  void ConvertirMarcado(const unsigned char* p, const unsigned char* fin,
                        const std::vector<Marca>& marcas);
  // The bytes from p up to `hasta`, all of one stretch, in a block that ends at fin. Returns
  // where the next stretch starts: past `hasta` when a character runs beyond it.
  const unsigned char* ConvertirTramo(const unsigned char* p, const unsigned char* hasta,
                                      const unsigned char* fin, Forma escritura,
                                      const unsigned char* inicio);
  void EscribirCaracter(char32_t codigo, const unsigned char* bytes, std::size_t largo,
                        Forma escritura, bool trasBarra);
  // References from p while a window of 64 bytes fits before `hasta`; returns where it stopped.
  const unsigned char* ReferenciasEnVentanas(const unsigned char* p, const unsigned char* hasta,
                                             const unsigned char* fin);
  // The bytes of a character that the page ended in, as they are.
  void SoltarPagina();
  // Encodings read a character at a time (ConversorCaracteres.cpp).
  void ProcesarCaracteres(const unsigned char* p, const unsigned char* fin);
  // A multi-byte encoding's characters from p that stay as they are, whole: where they end.
  const unsigned char* Corrida(const unsigned char* p, const unsigned char* fin) const;
  // The same in UTF-16, whose code points are its own.
  const unsigned char* CorridaUtf16(const unsigned char* p, const unsigned char* fin) const;
  // A line end in the encoding's own form.
  void EmitirFinDeLinea();
  // Bytes of the page as they are; ISO-2022-JP's in the state they were read in.
  void EmitirEn(const unsigned char* bytes, std::size_t n, Iso estado);
  // Text of ASCII characters (a reference, a line end); ISO-2022-JP's in a state that has them.
  void EmitirAscii(const char* texto, std::size_t n);
  // ISO-2022-JP: the output's state switched where it must be (or, `separar`, written again).
  void CambiarSalida(Iso estado, bool separar = false);
  void Fallar(Fallo fallo) {
    if (correcto_) fallo_ = fallo;
    correcto_ = false;
  }
  // The loop for one way of reading bytes (kVia: see Conversor.cpp) and level: from Sse2 it
  // converts 64 bytes at a time, at Avx2 it also copies runs of plain windows and is built for
  // AVX2.
  template <int kVia, NivelSimd kSimd>
  void Procesar(const unsigned char* p, const unsigned char* fin);
  // Ends the UTF-8 letter whose lead the last block ended in with the byte at p. Returns where
  // the block's own characters start.
  const unsigned char* Completar(const unsigned char* p);
  // The whole page: a character that a line or the file ended inside is one left as it is.
  void ContarCortado();
  // The bytes of a cut character, unchanged: a line or the file ended inside it.
  void SoltarPendiente();
  // A few bytes at most (a reference, a line end, a lead byte): they always fit an emptied buffer.
  void Emitir(const void* datos, std::size_t n);
  // Writes the buffer out; unless `todo`, only its whole pages, the rest moving to its start, so
  // that every write begins on a page both of memory and of the output.
  void Vaciar(bool todo = false);
  char* Buffer() const { return buffer_.Datos(); }

  // With less room than this the buffer is written out before converting more.
  static constexpr std::size_t kHolgura = 8 * 1024;

  const Codificacion codificacion_;
  const Familia familia_;
  const NivelSimd simd_;
  const Alcance alcance_;
  Destino& salida_;
  Descodificador* const descodificador_;
  int via_ = 0;  // how the byte loop reads (Conversor.cpp)
  std::int16_t nivel_ = 0;
  bool correcto_ = true;
  Fallo fallo_ = Fallo::Ninguno;
  bool detenerEnNulo_ = false;
  // Single-byte encodings but Windows-1252: what each byte becomes, made for this encoding.
  std::unique_ptr<TablasPropias> propias_;
  // Encodings read a character at a time: where the reader is.
  std::unique_ptr<EstadoCaracteres> caracteres_;
  // The whole page of the others.
  std::unique_ptr<EstadoPagina> pagina_;
  bool xml_ = false;
  bool finesDeLinea_ = false;
  std::uint64_t quedan_ = 0;
  bool trasCR_ = false;        // a CR, written as CR LF, ended the last block
  bool lineaAbierta_ = false;  // the current line has characters but no terminator yet
  bool principio_ = true;      // no byte of the file yet
  // UTF-8: the 0xC3 lead byte of a letter outside a tag that the last block cut.
  struct Pendiente {
    unsigned char bytes[1];
    std::uint8_t n = 0;
  } pendiente_;
  const Paginas buffer_;
  const std::size_t capacidad_;
  std::size_t usado_ = 0;
};

}  // namespace tildora
