/*
 * Turns an arbitrary byte string into a conversion case, runs it through the engine and through a
 * simpler model, and describes the first disagreement. The leading bytes choose the mode, the way
 * the text is cut, the scope and a limit on the output; the rest is the text. The engine is then
 * fed by blocks, by lines or from a real file, into a memory destination that can refuse writes.
 * Beyond equal output, it checks that a failure sticks, that what was written before it is a
 * correct beginning, and that a reset engine carries nothing into the next file.
 */
#include "Diferencial.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "Codificacion.h"
#include "ConversionFichero.h"
#include "Conversor.h"
#include "Ficheros.h"
#include "Modelo.h"

namespace tildora {
namespace {

// Control bits, repeat count, number of block sizes and output limit, one byte each.
constexpr std::size_t kCabecera = 4;
// Enough for a tag depth past its range, and for a block larger than the engine's whole buffer.
constexpr std::size_t kMaximoRepetido = 80 * 1024;

// The order matters: the two low bits of the control byte are cast to this type, and its four
// values cover 0 to 3.
enum class Modo { DetectarEnBloques, Windows1252, Utf8, Fichero };

struct Caso {
  Modo modo = Modo::DetectarEnBloques;
  bool porLineas = false;
  bool reiniciar = false;
  Alcance alcance = Alcance::Letras;
  // Empty means no limit; zero refuses the first write that holds any byte.
  std::optional<std::size_t> limite;
  std::vector<std::size_t> tamanos;
  std::string texto;
};

// Reading past the end gives zero, so the shortest input, even an empty one, is still a complete
// case.
unsigned char Byte(std::string_view s, std::size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

// With a control byte of 0x1A (2 + 8 + 16) the mode is Utf8, the text is repeated and the output
// limited. A second byte of 3 then gives five copies, and a fourth byte of 2 a limit of 512 bytes.
Caso Leer(std::string_view entrada) {
  Caso caso;
  const unsigned char control = Byte(entrada, 0);
  caso.modo = static_cast<Modo>(control & 3);
  caso.porLineas = control & 4;
  caso.reiniciar = control & 32;
  if (control & 64) caso.alcance = Alcance::Todo;
  if (control & 16) caso.limite = std::size_t{Byte(entrada, 3)} * 256;
  // From 0 to 15 sizes follow the header, fewer if the input ends first.
  const std::size_t k = Byte(entrada, 2) % 16;
  std::size_t i = kCabecera;
  for (std::size_t j = 0; j < k && i < entrada.size(); ++j)
    caso.tamanos.push_back(Byte(entrada, i++));
  // substr throws for a start past the end, which an input shorter than the header would give.
  const std::string_view texto = entrada.substr(std::min(i, entrada.size()));
  // From 2 to 257 copies when the bit is set. The cap below lowers that for long texts: one of
  // 1000 bytes gets at most 81920 / 1000 = 81 copies, and one larger than the cap still gets one.
  std::size_t veces = control & 8 ? Byte(entrada, 1) + 2u : 1u;
  if (!texto.empty())
    veces = std::min(veces, std::max<std::size_t>(1, kMaximoRepetido / texto.size()));
  for (std::size_t v = 0; v < veces; ++v) caso.texto += texto;
  return caso;
}

// The text cut into blocks of the given sizes in turn; zero sizes give empty blocks.
std::vector<std::string_view> Bloques(std::string_view texto,
                                      const std::vector<std::size_t>& tamanos) {
  const bool alguno =
      std::any_of(tamanos.begin(), tamanos.end(), [](std::size_t t) { return t > 0; });
  // With no size above zero the loop below would never advance, and with no sizes at all it would
  // take a remainder by zero.
  if (!alguno) return {texto};
  std::vector<std::string_view> bloques;
  // Sizes 3, 0, 2 cut seven bytes into blocks of 3, 0, 2 and 2. The sizes start over when they run
  // out, and the step uses the block's real length because the last one may be clipped.
  for (std::size_t i = 0, j = 0; i < texto.size(); j = (j + 1) % tamanos.size()) {
    bloques.push_back(texto.substr(i, tamanos[j]));
    i += bloques.back().size();
  }
  return bloques;
}

// Keeps what the engine writes, refuses writes past a limit and notes writes after a refusal.
class Memoria final : public Destino {
 public:
  explicit Memoria(std::optional<std::size_t> limite) : limite_(limite) {}
  bool Escribir(const char* datos, std::size_t n) override {
    if (rehusado_) escritoTrasFallo = true;
    // A write that doesn't fit is refused whole, and from then on so is every other, even one that
    // would fit.
    if (rehusado_ || (limite_ && texto.size() + n > *limite_)) {
      rehusado_ = true;
      return false;
    }
    texto.append(datos, n);
    return true;
  }
  std::string texto;
  bool escritoTrasFallo = false;

 private:
  std::optional<std::size_t> limite_;
  bool rehusado_ = false;
};

struct Salida {
  std::string texto;
  bool correcto = true;
  // Stays empty when the engine is run through ConvertirFichero, and then isn't compared.
  std::optional<int> nivel;
  bool escritoTrasFallo = false;
  bool recuperado = false;  // a call succeeded after an earlier one had failed
};

std::string Hex(std::string_view s, std::size_t desde) {
  std::string hex;
  // A space, two hex digits and the terminator.
  char byte[4];
  for (std::size_t i = desde; i < s.size() && i < desde + 24; ++i) {
    std::snprintf(byte, sizeof byte, " %02X", static_cast<unsigned char>(s[i]));
    hex += byte;
  }
  return hex;
}

std::string Diferencia(std::string_view motor, std::string_view modelo) {
  // This form of mismatch takes both ends, so texts of different length can be compared; if one is
  // the start of the other, the index is the shorter one's length.
  const auto par = std::mismatch(motor.begin(), motor.end(), modelo.begin(), modelo.end());
  const auto i = static_cast<std::size_t>(par.first - motor.begin());
  // Shows up to 8 bytes before the difference: for byte 20 the dump runs from 12 to 35, and for
  // byte 3 it starts at 0.
  const std::size_t desde = i < 8 ? 0 : i - 8;
  return "outputs differ at byte " + std::to_string(i) + " (engine " +
         std::to_string(motor.size()) + " bytes, model " + std::to_string(modelo.size()) +
         ")\n  engine from " + std::to_string(desde) + ":" + Hex(motor, desde) +
         "\n  model  from " + std::to_string(desde) + ":" + Hex(modelo, desde);
}

// Returns an empty string when both agree. The rules on behaviour after a failure come first,
// since they hold whatever the result.
std::string Verificar(const Salida& motor, const modelo::Resultado& modelo,
                      std::optional<std::size_t> limite) {
  // If the right output is 600 bytes and the limit 512, the engine is expected to fail even though
  // the model succeeds.
  const bool cabe = !limite || modelo.texto.size() <= *limite;
  const bool esperado = modelo.correcto && cabe;
  if (motor.escritoTrasFallo) return "the engine wrote again after a failed write";
  if (motor.recuperado) return "the engine reported success again after a failure";
  if (motor.correcto != esperado) {
    return std::string("the engine ") + (motor.correcto ? "succeeded" : "failed") + ", the model " +
           (modelo.correcto ? "succeeded" : "failed") +
           (cabe ? "" : " with more output than the destination takes");
  }
  if (esperado) {
    if (motor.texto != modelo.texto) return Diferencia(motor.texto, modelo.texto);
    if (motor.nivel && *motor.nivel != modelo.nivel) {
      return "Nivel " + std::to_string(*motor.nivel) + " in the engine, " +
             std::to_string(modelo.nivel) + " in the model";
    }
  } else if (modelo.texto.compare(0, motor.texto.size(), motor.texto) != 0) {
    // The engine may have stopped anywhere, so it may have written less, but each byte it did
    // write must match the model from the start.
    return "after a failure, what the engine wrote is not the start of the right output: " +
           Diferencia(motor.texto, modelo.texto);
  }
  return {};
}

// The encoding found over the blocks, as ConvertirFichero looks for it; more bytes after the
// detector has decided must not change its mind.
std::optional<Codificacion> DetectarEnBloques(const std::vector<std::string_view>& bloques,
                                              std::string& diferencia) {
  DetectorCodificacion detector;
  std::optional<Codificacion> decidido;
  for (std::string_view bloque : bloques) {
    detector.Alimentar(bloque);
    // Keeps the first decision while the detector goes on being fed, so a later change can be
    // seen.
    if (!decidido && detector.Decidido()) decidido = detector.Resultado();
  }
  if (decidido && *decidido != detector.Resultado()) {
    diferencia = "the detector changed its mind after deciding";
    // No value means the check itself failed, with the reason left in diferencia.
    return std::nullopt;
  }
  return detector.Resultado();
}

// Feeds the text to an engine already made, by blocks or by lines, and ends the file.
void Alimentar(Conversor& conversor, const Caso& caso, std::string_view texto, Salida& salida) {
  // The engine is called on purpose after a failure: each later call must fail too, and the
  // destination notes whether any of them writes.
  bool correcto = true;
  const auto paso = [&](bool bien) {
    if (!correcto && bien) salida.recuperado = true;  // a failure must stick
    correcto = correcto && bien;
  };
  if (caso.porLineas) {
    for (std::string_view linea : modelo::Lineas(texto)) paso(conversor.ConvertirLinea(linea));
  } else {
    for (std::string_view bloque : Bloques(texto, caso.tamanos))
      paso(conversor.ConvertirBloque(bloque));
  }
  // Ends the file even after a failure, and before the level is read.
  paso(conversor.Terminar());
  salida.correcto = correcto;
  salida.nivel = conversor.Nivel();
}

// ConvertirFichero on a real file holding the text.
Salida ConvertirFicheroReal(const Caso& caso) {
  Salida salida;
  // A file that lives in memory, so each case gets a real descriptor without touching the disk.
  const int fd = memfd_create("tildora-fuzz", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, caso.texto.data(), caso.texto.size()) !=
                    static_cast<ssize_t>(caso.texto.size())) {
    std::perror("memfd");
    // A failure here, a short write included, belongs to the system and not to the engine, so it
    // stops the run instead of counting as a difference.
    std::abort();
  }
  FicheroLectura origen;
  // Opening the path again gives a descriptor with its own position at the start, while fd was
  // left at the end by the write. A true result means that it could not be opened.
  if (origen.Abrir("/proc/self/fd/" + std::to_string(fd))) std::abort();
  Memoria memoria(caso.limite);
  // The result is true on an error, hence the negation. No encoding is passed, so it has to be
  // found in the file, as the model does.
  salida.correcto = !ConvertirFichero(origen, std::nullopt, memoria, caso.alcance);
  salida.texto = memoria.texto;
  salida.escritoTrasFallo = memoria.escritoTrasFallo;
  ::close(fd);
  return salida;
}

}  // namespace

// An empty string means agreement; any other describes the difference.
std::string Comparar(std::string_view entrada) {
  const Caso caso = Leer(entrada);
  const Codificacion detectada = modelo::Detectar(caso.texto);
  if (caso.modo == Modo::Fichero) {
    return Verificar(ConvertirFicheroReal(caso),
                     modelo::Convertir(caso.texto, detectada, caso.alcance), caso.limite);
  }

  std::string diferencia;
  Codificacion codificacion =
      caso.modo == Modo::Utf8 ? Codificacion::Utf8 : Codificacion::Windows1252;
  const auto bloques = Bloques(caso.texto, caso.tamanos);
  const auto porBloques = DetectarEnBloques(bloques, diferencia);
  if (!porBloques) return diferencia;
  // Checked even in the modes that fix the encoding, so every case fed by blocks or lines also
  // tests detection.
  if (*porBloques != detectada) return "the detector and the model disagree on the encoding";
  if (caso.modo == Modo::DetectarEnBloques) codificacion = *porBloques;

  if (!caso.reiniciar) {
    Memoria memoria(caso.limite);
    Conversor conversor(codificacion, memoria, Conversor::kBloqueSalida, caso.alcance);
    Salida salida;
    Alimentar(conversor, caso, caso.texto, salida);
    salida.texto = memoria.texto;
    salida.escritoTrasFallo = salida.escritoTrasFallo || memoria.escritoTrasFallo;
    return Verificar(salida, modelo::Convertir(caso.texto, codificacion, caso.alcance),
                     caso.limite);
  }

  // One engine for two files in turn: nothing of the first may reach the second.
  const std::string_view texto = caso.texto;
  // The cut may fall inside a character or a tag; each half is judged as a whole file of its own.
  const std::string_view partes[] = {texto.substr(0, texto.size() / 2),
                                     texto.substr(texto.size() / 2)};
  // No limit here: a refusal would stay set in the destination and make the second file fail as
  // well.
  Memoria memoria(std::nullopt);
  Conversor conversor(codificacion, memoria, Conversor::kBloqueSalida, caso.alcance);
  for (int i = 0; i < 2; ++i) {
    const std::string_view parte = partes[i];
    // The destination is shared by both files, so what the first one wrote is dropped before
    // comparing the second.
    memoria.texto.clear();
    Salida salida;
    Alimentar(conversor, caso, parte, salida);
    salida.texto = memoria.texto;
    diferencia =
        Verificar(salida, modelo::Convertir(parte, codificacion, caso.alcance), std::nullopt);
    if (!diferencia.empty()) return (i == 0 ? "first file: " : "second file: ") + diferencia;
    conversor.Reiniciar();
  }
  return {};
}

}  // namespace tildora
