// Where each character of a page lies, as a browser's HTML tokenizer finds it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NivelSimd.h"

namespace tildora {

// What a character beyond ASCII is part of, and so how it can be written in ASCII.
enum class Contexto : std::uint8_t {
  Texto,           // text: a reference
  Atributo,        // an attribute's value: a reference
  Rcdata,          // <title>, <textarea>: a reference
  Cdata,           // a CDATA section in <svg> or <math>: closed around a reference
  Guion,           // a <script> of JavaScript or JSON: a \u escape
  Estilo,          // a <style>: a CSS escape
  AtributoEstilo,  // a style attribute's value: a CSS escape
  Crudo,           // other raw text (template scripts, xmp, iframe, noembed, noframes, plaintext)
  Comentario,      // a comment, also one HTML makes of a stray "<!" or "</"
  Doctype,
  Instruccion,  // a processing instruction, "<?...>"
  Etiqueta,     // a tag's own mark-up: its name, its attributes' names
};

// A streaming state machine over a page's characters, in constant memory, that follows the HTML
// standard's tokenization: "<" opens a tag only before an ASCII letter, "/", "!" or "?"; quoted
// attribute values may hold "<" and ">"; a comment ends at "-->"; script, style and the other
// raw text elements end only at their own end tag. It keeps no tree: foreign content (<svg>,
// <math>, where CDATA sections exist and script and style are ordinary text) is followed by its
// roots, its HTML integration points and the tags that break out of it.
//
// It reads code units: bytes of any charset whose bytes below 0x80 are always ASCII characters,
// UTF-16 code units, or code points. Units from 0x80 up are never mark-up; the caller reads each
// character they make with LeerOtro. The text may come in blocks cut anywhere.
class Tokenizador {
 public:
  explicit Tokenizador(NivelSimd simd = NivelSimdActual()) : simd_(simd) {}

  // Starts a new page.
  void Reiniciar();

  // Reads units from p up to the first one from 0x80 up, which it returns, or to fin.
  const unsigned char* LeerAscii(const unsigned char* p, const unsigned char* fin);
  const char16_t* LeerAscii(const char16_t* p, const char16_t* fin);
  const char32_t* LeerAscii(const char32_t* p, const char32_t* fin);

  // Reads one character beyond ASCII, of however many units, where LeerAscii stopped, and
  // returns where it lies.
  Contexto LeerOtro();

  // In text, bytes of a charset whose multi-byte characters are all bytes from 0x80 up: reads
  // from p over text and over tags that open nothing (their attribute values take references as
  // text does), and returns where that ends, never within a character. Every character beyond
  // ASCII up to there is written as a reference. p itself when the tokenizer is not in text or
  // the vector levels are off.
  const unsigned char* SaltarTexto(const unsigned char* p, const unsigned char* fin);

  // The character LeerOtro read follows an odd run of backslashes, so that in a script or a
  // style the backslash before it is its escape's own.
  bool TrasBarra() const { return trasBarra_; }

  // The page starts with an XML declaration ("<?xml" and a space).
  bool Xml() const { return xml_ == kXmlSi; }

  // Names of elements and attributes the tokenizer tells apart (internal).
  enum class Elemento : std::uint8_t;
  enum class Clase : std::uint8_t;

 private:
  enum class Estado : std::uint8_t;

  template <typename Unidad>
  const Unidad* Leer(const Unidad* p, const Unidad* fin);
  // One ASCII character in the current state; false when it must be read again in the state
  // it moved to.
  bool Paso(unsigned char c);
  // What the state makes of a character beyond ASCII, moving as it must.
  Contexto Otro();
  void EmpezarEtiqueta(bool cierre);
  void EmpezarAtributo();
  void TerminarNombre();
  void TerminarNombreAtributo();
  // The tag just read ends: the element it opens or closes decides the next state.
  void EmitirEtiqueta();
  void AbrirCrudo(Estado estado, Contexto contexto, Elemento elemento);
  Contexto TipoDeGuion() const;
  bool EnForaneo() const;
  // The current node may be a foreign element, where "<![CDATA[" opens a CDATA section.
  bool ConCdata() const;
  void SalirDeForaneo();
  void NotarXml(unsigned char c);

  // A name or a short value, lowercased, kept up to its first kLargo characters.
  struct Nombre {
    static constexpr std::size_t kLargo = 48;
    char texto[kLargo];
    std::uint8_t largo = 0;
    bool desbordado = false;  // longer, or holding a character beyond ASCII
    void Vaciar() { largo = 0, desbordado = false; }
    void Anadir(unsigned char c);
    bool Es(const char* otro) const;
  };

  // A script's type as the HTML standard reads it: white space around it left out, and what
  // comes after a ";", which only a JSON type may have.
  struct Tipo {
    Nombre esencia;
    std::uint8_t espacios = 0;  // white space that is inside the type if more follows
    bool vacio = true;          // the attribute's value is empty
    bool parametros = false;    // a ";" came
    void Vaciar() { *this = Tipo(); }
    void Anadir(unsigned char c);
  };

  // Foreign content and the HTML integration points within it: an element whose inside is
  // foreign or HTML again, and how many of the same name it holds open.
  struct Ambito {
    bool foraneo;
    Elemento elemento;
    std::uint32_t anidados;
    bool vacio;  // an integration point where no tag has opened an HTML element yet
  };
  static constexpr std::size_t kAmbitos = 16;  // deeper ones are not followed

  NivelSimd simd_;
  Estado estado_{};
  Contexto crudo_ = Contexto::Crudo;       // the raw text element's context
  Contexto falso_ = Contexto::Comentario;  // a bogus comment's: a comment or an instruction
  Elemento fin_{};                         // the element whose end tag ends the raw text
  std::uint8_t coincide_ = 0;              // characters of a name matched so far
  bool coincidiendo_ = false;              // the name read so far matches
  char declaracion_ = 0;                   // after "<!": '-', 'D' or '[' once chosen
  // The tag being read.
  Nombre nombre_;
  Elemento elemento_{};
  bool cierre_ = false, autocierre_ = false;
  Nombre atributo_;
  Clase clase_{};        // the current attribute's
  bool fuente_ = false;  // color, face or size: a <font> that breaks out of foreign content
  bool conTipo_ = false, conLenguaje_ = false, conCodificacion_ = false;
  Tipo tipo_;
  Nombre lenguaje_, codificacion_;
  Ambito ambitos_[kAmbitos];
  std::size_t nAmbitos_ = 0;
  // Backslashes right before the next unit, and whether the last character beyond ASCII
  // followed an odd run of them.
  std::size_t barras_ = 0;
  bool trasBarra_ = false;
  static constexpr std::uint8_t kXmlSi = 0xFE, kXmlNo = 0xFF;
  std::uint8_t xml_ = 0;  // characters of "<?xml " seen, or kXmlSi, kXmlNo
};

}  // namespace tildora
