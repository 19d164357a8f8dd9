/*
 * Builds each CSV table by appending a line per element to a header, so an empty input gives the
 * header alone. Doubles go through ShortestText and whole counts through std::to_string.
 */
#include "command/Tables.h"

#include <charconv>
#include <system_error>

namespace quorsel {

std::string ShortestText(double value) {
  char text[32];
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // 32 always suffice and the error code is not checked.
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

std::string PathTable(const TGrowthPath& path) {
  std::string table = path.HasSelected ? "tokens,types,hapax,selected\n" : "tokens,types,hapax\n";
  for (const TPathPoint& point : path.Points) {
    table += ShortestText(point.Tokens) + ',' + ShortestText(point.Types) + ',' +
             ShortestText(point.Hapax);
    // Must test the same flag as the header, or the columns would not match.
    if (path.HasSelected) table += ',' + ShortestText(point.Selected);
    table += '\n';
  }
  return table;
}

std::string CountCurveTable(const std::vector<TCorpusFigures>& curve) {
  std::string table = "tokens,types,hapax\n";
  for (const TCorpusFigures& point : curve) {
    table += std::to_string(point.Tokens) + ',' + std::to_string(point.Types) + ',' +
             std::to_string(point.Hapax) + '\n';
  }
  return table;
}

std::string SpectrumTable(const std::vector<TSpectrumRow>& spectrum) {
  std::string table = "times,exactly,or-less,or-more\n";
  for (std::size_t k = 1; k <= spectrum.size(); ++k) {
    const TSpectrumRow& row = spectrum[k - 1];
    table += std::to_string(k) + ',' + ShortestText(row.Exactly) + ',' + ShortestText(row.OrLess) +
             ',' + ShortestText(row.OrMore) + '\n';
  }
  return table;
}

}  // namespace quorsel
