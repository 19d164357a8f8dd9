// The fast path for running text against ICU's break iterator alone: the same words, in the same
// order, and the same invalid bytes.
#include <gtest/gtest.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Each character of the first 65,536 next to letters, digits, its own kind, spaces, joiners and
// a combining mark, Hebrew, a zero width joiner and Japanese, where each rule of the word
// boundaries could apply.
TEST_F(TextWordsTest, EveryCharacterInEveryContextGivesIcusWords) {
  const std::vector<std::pair<std::string, std::string>> contexts = {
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
  std::size_t checked = 0;
  for (UChar32 c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string middle = Utf8(c);
    for (const auto& [before, after] : contexts) {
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

}  // namespace
}  // namespace quorsel
