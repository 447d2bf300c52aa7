// One input through the streaming engine and through the model, compared.
#pragma once

#include <string>
#include <string_view>

namespace tildora {

// The input is a small header that says how to drive the engine, then the text:
//   byte 0  bits 0-1: 0 the encoding the text declares (its byte order mark, a meta or the
//                     XML declaration), else the one detected over the blocks; 1 Windows-1252;
//                     2 UTF-8; 3 a real file through ConvertirFichero, which finds it
//           bit 2: feed whole lines (ConvertirLinea) instead of blocks, but in UTF-16 and
//                  ISO-2022-JP, whose line ends are not bytes
//           bit 3: repeat the text (byte 1 + 2) times, to reach long lines and deep tags
//           bit 4: the output refuses writes beyond (byte 3 * 256) bytes
//           bit 5: convert the first half, Reiniciar, then convert the second half
//           bit 6: the whole page (Alcance::Todo) instead of the letters
//           bit 7: every line end kept as it is (ConservarFinesDeLinea)
//   byte 2  k % 16 block sizes follow byte 3, one byte each, used in turn (0 is an empty block)
// Returns the empty string when engine and model agree, otherwise what differs.
std::string Comparar(std::string_view entrada);

}  // namespace tildora
