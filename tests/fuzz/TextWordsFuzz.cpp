// Running text's words found with the fast path for simple runs, against ICU's break iterator
// alone: the same words in the same order and the same invalid bytes, and the same figures when
// counted with case folding and normalisation as the first byte chooses ("0" neither, "1" folding,
// "2" normalising, "3" both).
#include <unicode/ustring.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "corpus/PieceCounter.h"
#include "corpus/TextWords.h"

namespace {

using namespace quorsel;

struct TWords {
  std::string Text;  // each word in brackets
  std::vector<std::pair<std::size_t, std::size_t>> Invalid;

  void Word(std::string_view word) { Text.append("[").append(word).append("]"); }
  void Word16(const char16_t* word, std::int32_t length) {
    std::string utf8(static_cast<std::size_t>(length) * 3, '\0');
    std::int32_t bytes = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<std::int32_t>(utf8.size()), &bytes, word, length, &status);
    QUORSEL_FUZZ_CHECK(U_SUCCESS(status), u_errorName(status));
    utf8.resize(static_cast<std::size_t>(bytes));
    Word(utf8);
  }
  void Replaced(std::size_t at, std::size_t bytes) { Invalid.emplace_back(at, bytes); }
};

TWords Words(std::string_view text, TTextWords::TPath path) {
  static TTextWords fast(TTextWords::TPath::Fast);
  static TTextWords icu(TTextWords::TPath::IcuOnly);
  TWords words;
  (path == TTextWords::TPath::Fast ? fast : icu).Find(text, words);
  return words;
}

std::string Figures(std::string_view text, TCountSettings settings) {
  TPieceCounter counter(settings);
  TPiece piece;
  piece.Bytes.Resize(text.size());
  if (!text.empty()) std::memcpy(piece.Bytes.data(), text.data(), text.size());
  QUORSEL_FUZZ_CHECK(counter.Count(piece) == TCountStatus::Counted, "");
  const TTypeFigures types = TTypeTable::Merge({&counter.Table}, 1);
  return std::to_string(counter.Tokens) + " " + std::to_string(types.Types) + " " +
         std::to_string(types.Hapax) + " " + std::to_string(counter.ReplacedBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TInputReader input(data, size);
  const std::size_t choice = input.Choice(4);
  const std::string_view text = input.Rest();

  const TWords fast = Words(text, TTextWords::TPath::Fast);
  const TWords icu = Words(text, TTextWords::TPath::IcuOnly);
  QUORSEL_FUZZ_CHECK(fast.Text == icu.Text, fast.Text + " against " + icu.Text);
  QUORSEL_FUZZ_CHECK(fast.Invalid == icu.Invalid, "invalid bytes differ");

  TCountSettings settings;
  settings.FoldCase = (choice & 1) != 0;
  settings.Normalize = (choice & 2) != 0;
  const std::string counted = Figures(text, settings);
  settings.IcuOnly = true;
  const std::string reference = Figures(text, settings);
  QUORSEL_FUZZ_CHECK(counted == reference, counted + " against " + reference);
  return 0;
}
