// Every committed fuzz seed, engine against model, in the ordinary test run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "Apoyo.h"
#include "Diferencial.h"

namespace tildora {
namespace {

namespace fs = std::filesystem;

// Read while gtest registers the tests, one for each file; a missing directory makes the iterator
// throw.
std::vector<std::string> Semillas() {
  std::vector<std::string> nombres;
  for (const auto& entrada : fs::directory_iterator(TILDORA_SEMILLAS)) {
    if (entrada.is_regular_file()) nombres.push_back(entrada.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the order of the tests steady.
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

class Semilla : public testing::TestWithParam<std::string> {};

TEST_P(Semilla, MotorIgualAlModelo) {
  const std::string entrada = prueba::Leer(std::string(TILDORA_SEMILLAS) + "/" + GetParam());
  // An empty result means no difference; otherwise the failure shows the description.
  EXPECT_EQ(Comparar(entrada), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, Semilla, testing::ValuesIn(Semillas()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string nombre = info.param;
                           // gtest takes only letters, digits and underscores, so "a-1.html"
                           // becomes "a_1_html". Seeds that differ only in punctuation would
                           // clash.
                           std::replace_if(
                               nombre.begin(), nombre.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                               '_');
                           return nombre;
                         });

}  // namespace
}  // namespace tildora
