// The fast path for running text against ICU's break iterator alone: the same words, in the same
// order, and the same invalid bytes.
#include <gtest/gtest.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VectorUnits.h"
#include "corpus/IcuWordBreak.h"
#include "corpus/TextWords.h"

namespace quorsel {
namespace {

// Every word as UTF-8, and every invalid sequence, in the order they came.
struct TCollected {
  std::vector<std::string> Words;
  std::vector<std::pair<std::size_t, std::size_t>> Invalid;
  std::size_t FoundFast = 0;  // words that did not come through ICU

  void Word(std::string_view word) {
    Words.emplace_back(word);
    ++FoundFast;
  }
  void Word16(const char16_t* word, std::int32_t length) {
    std::string utf8(static_cast<std::size_t>(length) * 3, '\0');
    std::int32_t bytes = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<std::int32_t>(utf8.size()), &bytes, word, length, &status);
    utf8.resize(static_cast<std::size_t>(bytes));
    Words.push_back(utf8);
  }
  void Replaced(std::size_t at, std::size_t bytes) { Invalid.emplace_back(at, bytes); }
};

std::string Utf8(UChar32 c) {
  char bytes[4];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  return {bytes, static_cast<std::size_t>(length)};
}

std::string Join(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += "[" + word + "]";
  return joined;
}

class TextWordsTest : public ::testing::Test {
 protected:
  TCollected Fast(std::string_view text) {
    TCollected collected;
    fast_.Find(text, collected);
    return collected;
  }
  TCollected Icu(std::string_view text) {
    TCollected collected;
    icu_.Find(text, collected);
    return collected;
  }

  TTextWords fast_{TTextWords::TPath::Fast};
  TTextWords icu_{TTextWords::TPath::IcuOnly};
};

// Contexts for each character, where each rule of the word boundaries could apply: letters,
// digits, its own kind, spaces, joiners and a combining mark, Hebrew, a zero width joiner and
// Japanese.
const std::vector<std::pair<std::string, std::string>>& Contexts() {
  static const std::vector<std::pair<std::string, std::string>> contexts = {
      {"a", "b"},
      {"1", "2"},
      {"a", "1"},
      {"", " x"},
      {"x ", ""},
      {"ab", "ab"},
      {"a.", "b"},
      {"a", ".b"},
      {"1,", "2"},
      {"1", ",2"},
      {"a'", "b"},
      {"\xD0\xB4", "\xD0\xB4"},
      {"\xC3\xA9", "1"},
      {"a ", "\xCC\x81z"},
      {"", ""},
      {"\xD7\x90", "\xD7\x90"},
      {"a\xE2\x80\x8D", "b"},
      {"\xE3\x81\x82", "\xE4\xB8\x80"}};
  return contexts;
}

// The tests of every character in every context: some 4 seconds of processor time in a Release
// build and minutes under the sanitizers, hence slow tests, which a sanitizer run leaves out.
class SlowTextWordsTest : public TextWordsTest {};

// Each character of the first 65,536 in every context, the character once and twice, as a text
// of its own: short enough for the scalar code alone.
TEST_F(SlowTextWordsTest, EveryCharacterInEveryContextGivesIcusWords) {
  std::size_t checked = 0;
  for (UChar32 c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string middle = Utf8(c);
    for (const auto& [before, after] : Contexts()) {
      for (const std::string& text : {before + middle + after, before + middle + middle + after}) {
        const TCollected fast = Fast(text);
        const TCollected icu = Icu(text);
        ASSERT_EQ(Join(fast.Words), Join(icu.Words)) << "U+" << std::hex << c << " in " << text;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 1000000u);
}

// The vector code marks the ASCII letters and digits of whole blocks of 16, 32 or 64 bytes; the
// bytes past the last whole block, and every text shorter than a block, are marked one at a time.
// The texts below are 256 bytes long, a whole number of blocks of every unit, with what is tested
// placed in the second and third 64 bytes, away from the text's ends.
constexpr std::size_t kVectorText = 256;
constexpr std::size_t kFirstBlock = 64;

// Every byte value between two letters, at each of the 128 positions after the first 64 bytes:
// every lane of every unit's block, with the letters before and after it in the block before or
// after where it stands in a block's first or last lane. A byte taken for a letter or digit that
// is none joins the letters on either side into one word.
TEST_F(TextWordsTest, EveryByteInEveryLaneOfTheVectorCodeGivesIcusWords) {
  struct TPlaced {
    std::string Text;
    std::size_t At;     // of the byte
    std::string Words;  // as ICU finds them
    std::vector<std::pair<std::size_t, std::size_t>> Invalid;
  };
  std::vector<TPlaced> placed;
  for (int byte = 1; byte < 0x100; ++byte) {
    for (std::size_t at = kFirstBlock; at < 3 * kFirstBlock; ++at) {
      std::string text(kVectorText, ' ');
      text[at - 1] = 'a';
      text[at] = static_cast<char>(byte);
      text[at + 1] = 'b';
      const TCollected icu = Icu(text);
      placed.push_back({text, at, Join(icu.Words), icu.Invalid});
    }
  }
  const std::vector<std::string> units = test::ForEachVectorUnit(TTextWords::VectorUnitName, [&] {
    for (const TPlaced& p : placed) {
      const TCollected fast = Fast(p.Text);
      const auto byte = static_cast<unsigned char>(p.Text[p.At]);
      ASSERT_EQ(Join(fast.Words), p.Words)
          << "byte 0x" << std::hex << unsigned{byte} << std::dec << " at " << p.At;
      ASSERT_EQ(fast.Invalid, p.Invalid) << "byte 0x" << std::hex << unsigned{byte};
    }
  });
  // The unit the processor runs when none is forced among them.
  EXPECT_NE(std::find(units.begin(), units.end(), TTextWords::VectorUnitName()), units.end());
}

// Every character in every context again, each text placed past the first 64 bytes of a longer
// one, so that the vector code marks it, at a position that moves with the character and the
// context. On each vector unit in turn: some 20 seconds of processor time in a Release build, four
// times the test of the short texts.

TEST_F(SlowTextWordsTest, EveryCharacterInEveryContextInsideVectorBlocksGivesIcusWords) {
  // A chunk of characters at a time, whose texts ICU reads once for all the units.
  constexpr UChar32 kChunk = 0x1000;
  for (UChar32 first = 1; first < 0x10000; first += kChunk) {
    std::vector<std::string> texts;
    std::vector<std::string> expected;  // ICU's words
    std::vector<std::string> shown;     // what a failure names
    for (UChar32 c = first; c < first + kChunk; ++c) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const std::string middle = Utf8(c);
      const auto& contexts = Contexts();
      for (std::size_t k = 0; k < contexts.size(); ++k) {
        const auto& [before, after] = contexts[k];
        const std::size_t at = kFirstBlock + (static_cast<std::size_t>(c) + k) % kFirstBlock;
        for (const std::string& piece :
             {before + middle + after, before + middle + middle + after}) {
          std::string text(kVectorText, ' ');
          text.replace(at, piece.size(), piece);
          expected.push_back(Join(Icu(text).Words));
          texts.push_back(std::move(text));
          std::ostringstream name;
          name << "U+" << std::hex << c << std::dec << " in \"" << piece << "\" at " << at;
          shown.push_back(name.str());
        }
      }
    }
    test::ForEachVectorUnit(TTextWords::VectorUnitName, [&] {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(Join(Fast(texts[i]).Words), expected[i]) << shown[i];
      }
    });
    if (HasFailure()) return;
  }
}

struct TTextCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Words;
  bool AllFast;  // no word needs ICU
};

class TextWordsCaseTest : public TextWordsTest, public ::testing::WithParamInterface<TTextCase> {};

// The words themselves, worked out by hand, and which path found them.
TEST_P(TextWordsCaseTest, WordsAreIcusAndSimpleTextNeedsNoIcu) {
  const TTextCase& c = GetParam();
  const TCollected fast = Fast(c.Text);
  EXPECT_EQ(Join(fast.Words), Join(c.Words));
  EXPECT_EQ(Join(Icu(c.Text).Words), Join(c.Words));
  if (c.AllFast) {
    EXPECT_EQ(fast.FoundFast, fast.Words.size());
  } else {
    EXPECT_LT(fast.FoundFast, fast.Words.size());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextWordsCaseTest,
    ::testing::Values(
        TTextCase{"Sentence",
                  "Don't stop: it's 3.14, isn't it? U.S.A. 1,000,000 e-mail a@b",
                  {"Don't", "stop", "it's", "3.14", "isn't", "it", "U.S.A", "1,000,000", "e",
                   "mail", "a@b"},
                  true},
        TTextCase{"LettersDigitsMixed",
                  "a1b2 1a.b 1.a a.1 1..2 a..b x1,5 'tis end'",
                  {"a1b2", "1a.b", "1", "a", "a", "1", "1", "2", "a", "b", "x1,5", "tis", "end"},
                  true},
        TTextCase{
            "CrLfAndQuotes", "\"Quoted\"\r\nline\r\n\"x\"y", {"Quoted", "line", "x", "y"}, true},
        TTextCase{"Cyrillic",
                  "\xD0\x9C\xD0\xB8\xD1\x80, \xD0\xB4\xD0\xBE\xD0\xBC.",
                  {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xB4\xD0\xBE\xD0\xBC"},
                  true},
        TTextCase{
            "CombiningAccent", "cafe\xCC\x81 caf\xC3\xA9", {"cafe\xCC\x81", "caf\xC3\xA9"}, false},
        TTextCase{"Underscore", "snake_case x", {"snake_case", "x"}, false},
        TTextCase{
            "Japanese", "\xE6\x97\xA5\xE6\x9C\xAC abc", {"\xE6\x97\xA5\xE6\x9C\xAC", "abc"}, false},
        TTextCase{"InvalidByte",
                  "ab\xFF"
                  "cd ef",
                  {"ab", "cd", "ef"},
                  false}),
    [](const ::testing::TestParamInfo<TTextCase>& test) { return std::string(test.param.Name); });

TEST_F(TextWordsTest, InvalidSequencesAreReportedWhereTheyStand) {
  const std::string text = "ok \xE2\x82 x \xC3 \xF0\x9F\x98\x80 \xFF\xFEz";
  const TCollected fast = Fast(text);
  const TCollected icu = Icu(text);
  EXPECT_EQ(fast.Invalid, icu.Invalid);
  const std::vector<std::pair<std::size_t, std::size_t>> expected = {
      {3, 2}, {8, 1}, {15, 1}, {16, 1}};
  EXPECT_EQ(fast.Invalid, expected);
  EXPECT_EQ(Join(fast.Words), Join(icu.Words));
}

// A text of a whole number of 64-byte words of the bitmap whose last ASCII word ends at its last
// byte: the word's end is read from the bit past the text, which only a bitmap one word longer
// than the text holds. Each text is found by a finder of its own, whose bitmap has never been
// longer, so that the sanitizers see a read past it.
struct TEdgeCase {
  const char* Name;
  std::string Text;  // 64 * k bytes
  std::string LastWord;
};

class TextWordsEdgeTest : public TextWordsTest, public ::testing::WithParamInterface<TEdgeCase> {};

TEST_P(TextWordsEdgeTest, LastWordEndingAtAMultipleOf64BytesIsWhole) {
  const TEdgeCase& c = GetParam();
  ASSERT_EQ(c.Text.size() % 64, 0u);
  const std::string expected = Join(Icu(c.Text).Words);
  test::ForEachVectorUnit(TTextWords::VectorUnitName, [&] {
    TTextWords fresh(TTextWords::TPath::Fast);
    TCollected fast;
    fresh.Find(c.Text, fast);
    EXPECT_EQ(Join(fast.Words), expected);
    ASSERT_FALSE(fast.Words.empty());
    EXPECT_EQ(fast.Words.back(), c.LastWord);
    EXPECT_EQ(fast.FoundFast, fast.Words.size());
  });
}

// A sentence of words and spaces cut to `bytes`, its last byte a letter.
std::string WordsOfLength(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) text += "word" + std::to_string(i) + ' ';
  text.resize(bytes);
  if (text.back() == ' ') text.back() = 'x';
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, TextWordsEdgeTest,
    ::testing::Values(TEdgeCase{"OneWordOf64Letters", std::string(64, 'a'), std::string(64, 'a')},
                      TEdgeCase{"LettersAndDigitsOf64", std::string(32, 'Z') + std::string(32, '7'),
                                std::string(32, 'Z') + std::string(32, '7')},
                      TEdgeCase{"OneLetterAtTheEndOf128", std::string(127, ' ') + 'x', "x"},
                      TEdgeCase{"WordAcrossTheSeamOf128",
                                std::string(60, ' ') + std::string(68, 'b'), std::string(68, 'b')},
                      TEdgeCase{"SentenceOf64", WordsOfLength(64), "word"},
                      TEdgeCase{"SentenceOf128", WordsOfLength(128), "word1"},
                      TEdgeCase{"SentenceOf320", WordsOfLength(320), "w"},
                      TEdgeCase{"LastBlockOneWordOf64",
                                std::string(256, ' ') + std::string(64, 'q'),
                                std::string(64, 'q')}),
    [](const ::testing::TestParamInfo<TEdgeCase>& test) { return std::string(test.param.Name); });

struct TBoundaryCase {
  const char* Name;
  std::string Text;
  std::vector<std::size_t> Boundaries;  // byte offsets, worked out by hand
};

class IcuWordBreakTest : public ::testing::TestWithParam<TBoundaryCase> {};

// ICU reads UTF-16; the boundaries come back as offsets in the bytes whatever the width of the
// characters before them: 1 to 4 bytes against 1 or 2 units, and an invalid byte as U+FFFD.
TEST_P(IcuWordBreakTest, InnerBoundariesAreByteOffsets) {
  const TBoundaryCase& c = GetParam();
  TIcuWordBreak words;
  words.SetText(c.Text);
  std::vector<std::size_t> found;
  words.ForEachInnerBoundary([&](std::size_t at) { found.push_back(at); });
  EXPECT_EQ(found, c.Boundaries);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, IcuWordBreakTest,
    ::testing::Values(
        TBoundaryCase{"Ascii", "ab, cd", {2, 3, 4}},
        // é, the emoji (two units), x, the bad byte, y, space, z
        TBoundaryCase{"EveryWidth", "\xC3\xA9\xF0\x9F\x98\x80x\xFFy z", {2, 6, 7, 8, 9, 10}},
        // 日本 is one dictionary word, then a space and a Thai word
        TBoundaryCase{
            "Dictionary", "\xE6\x97\xA5\xE6\x9C\xAC \xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", {6, 7}},
        TBoundaryCase{"OneWord", "word", {}}),
    [](const ::testing::TestParamInfo<TBoundaryCase>& test) {
      return std::string(test.param.Name);
    });

}  // namespace
}  // namespace quorsel
