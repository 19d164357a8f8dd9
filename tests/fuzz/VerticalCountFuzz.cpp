// A vertical file counted in pieces, against the plain reading of it: lines split at line feeds,
// a carriage return before one dropped, tags and empty lines skipped, the first field up to a
// tab, invalid UTF-8 replaced sequence by sequence. The counter finds short ASCII fields sixteen
// bytes at a time, reading past the field; under the sanitizers those reads must stay in the
// piece's padding. The input is counted whole, and again in two pieces cut at a line feed on two
// counters whose tables are merged.
#include <unicode/utf8.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "corpus/PieceCounter.h"

namespace {

using namespace quorsel;

struct TFigures {
  std::uint64_t Tokens = 0;
  std::uint64_t Types = 0;
  std::uint64_t Hapax = 0;
  std::uint64_t Replaced = 0;
  bool operator==(const TFigures&) const = default;
};

std::string Describe(const TFigures& f) {
  return std::to_string(f.Tokens) + " " + std::to_string(f.Types) + " " + std::to_string(f.Hapax) +
         " " + std::to_string(f.Replaced);
}

TFigures ByHand(std::string_view text) {
  std::map<std::string, int> counts;
  TFigures figures;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '<') continue;
    const std::string_view field = line.substr(0, line.find('\t'));
    if (field.empty()) continue;
    std::string type;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(field.data());
    const auto length = static_cast<std::int32_t>(field.size());
    for (std::int32_t i = 0; i < length;) {
      const std::int32_t start = i;
      UChar32 c;
      U8_NEXT(bytes, i, length, c);
      if (c < 0) {
        type += "\xEF\xBF\xBD";
        figures.Replaced += static_cast<std::uint64_t>(i - start);
      } else {
        type.append(field.data() + start, static_cast<std::size_t>(i - start));
      }
    }
    ++counts[type];
    ++figures.Tokens;
  }
  figures.Types = counts.size();
  for (const auto& entry : counts) figures.Hapax += entry.second == 1;
  return figures;
}

TPiece Piece(std::string_view bytes, std::uint64_t sequence) {
  TPiece piece;
  piece.Bytes.Resize(bytes.size());
  if (!bytes.empty()) std::memcpy(piece.Bytes.data(), bytes.data(), bytes.size());
  piece.Offset = sequence;
  return piece;
}

TFigures Counted(std::string_view text, std::size_t cut) {
  TCountSettings settings;
  settings.Format = TInputFormat::Vertical;
  TPieceCounter first(settings);
  TPieceCounter second(settings);
  QUORSEL_FUZZ_CHECK(first.Count(Piece(text.substr(0, cut), 0)) == TCountStatus::Counted, "");
  QUORSEL_FUZZ_CHECK(second.Count(Piece(text.substr(cut), 1)) == TCountStatus::Counted, "");
  const TTypeFigures types = TTypeTable::Merge({&first.Table, &second.Table}, 2);
  return {first.Tokens + second.Tokens, types.Types, types.Hapax,
          first.ReplacedBytes + second.ReplacedBytes};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TFigures expected = ByHand(text);
  const TFigures whole = Counted(text, text.size());
  QUORSEL_FUZZ_CHECK(whole == expected, Describe(whole) + " against " + Describe(expected));
  const std::size_t feed = text.find('\n', text.size() / 2);
  if (feed != std::string_view::npos) {
    const TFigures pieces = Counted(text, feed + 1);
    QUORSEL_FUZZ_CHECK(pieces == expected, Describe(pieces) + " against " + Describe(expected));
  }
  return 0;
}
