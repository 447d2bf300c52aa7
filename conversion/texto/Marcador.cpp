#include "Marcador.h"

#include "Utf8.h"

namespace tildora {
namespace {

constexpr std::size_t kBomVisto = sizeof kBomUtf8 + 1;  // the page's start is past it

}  // namespace

Marcador::Marcador(bool utf8, NivelSimd simd)
    : utf8_(utf8), tokenizador_(simd), bom_(utf8 ? 0 : kBomVisto) {}

void Marcador::Reiniciar() {
  tokenizador_.Reiniciar();
  bom_ = utf8_ ? 0 : kBomVisto;
  ultima_ = Forma::Referencia;
}

void Marcador::Marcar(std::string_view bloque, std::vector<Marca>& marcas) {
  const auto* const inicio = reinterpret_cast<const unsigned char*>(bloque.data());
  const auto* const fin = inicio + bloque.size();
  const unsigned char* p = inicio;
  marcas.clear();
  marcas.push_back({0, ultima_});
  // A byte order mark is no character of the page: the tokenizer never sees it.
  while (bom_ < sizeof kBomUtf8 && p < fin) {
    if (*p != kBomUtf8[bom_]) {
      if (bom_ > 0) tokenizador_.LeerOtro();  // the bytes taken for it were characters
      bom_ = kBomVisto;
      break;
    }
    ++p;
    ++bom_;
  }
  if (bom_ == sizeof kBomUtf8) bom_ = kBomVisto;

  const auto marcar = [&](const unsigned char* q, Forma e) {
    if (e == ultima_) return;
    marcas.push_back({static_cast<std::uint32_t>(q - inicio), e});
    ultima_ = e;
  };
  while (p < fin) {
    const unsigned char* q = tokenizador_.SaltarTexto(p, fin);
    if (q > p) marcar(p, Forma::Referencia);
    q = tokenizador_.LeerAscii(q, fin);
    if (q < fin) {
      // A run of bytes from 0x80 up: characters next to each other lie in the same place, and
      // the tokenizer reads each as it reads the first.
      marcar(q, FormaDe(tokenizador_.LeerOtro()));
      while (q < fin && *q >= 0x80) ++q;
    }
    p = q;
  }
}

}  // namespace tildora
