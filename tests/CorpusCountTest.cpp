// The counting library itself: a corpus cut into many small pieces, counted on one thread or on
// several, gives the figures, fault lines and replacement offsets of the corpus read whole; input
// that keeps the count waiting (a FIFO without a writer, a writer that writes nothing, a device
// without end) is cancelled, and a FIFO whose writer comes late is counted whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "Fifo.h"
#endif
#ifdef __linux__
#include <absl/container/flat_hash_set.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#endif

#include "TestSupport.h"
#include "TimeLimit.h"

#include "corpus/CorpusCount.h"
#include "corpus/Occurrences.h"
#include "corpus/PieceCounter.h"
#include "corpus/TypeBatch.h"
#include "corpus/TypeTable.h"

namespace quorsel {
namespace {

struct TFixture {
  TFixture() {
    char path[] = "/tmp/quorsel-corpus-test-XXXXXX";
    folder = mkdtemp(path);
  }
  ~TFixture() { std::filesystem::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path folder;
};

// Words of several scripts, some differing only in case, joined by spaces, punctuation and
// line breaks (LF or CR LF), or for vertical files one a line.
std::string Corpus(TInputFormat format, bool lineBreaks, std::size_t words) {
  const char* const kWords[] = {"The",
                                "the",
                                "dog",
                                "Dog.",
                                "3.14",
                                "\u017elu\u0165ou\u010dk\u00fd",
                                "\u03bb\u03cc\u03b3\u03bf\u03c2",
                                "\u79c1\u306f\u5b66\u751f",
                                "a_b",
                                "x\xFFy",
                                "w"};
  std::mt19937 random(7);
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < words; ++i) {
    std::string word = kWords[random() % std::size(kWords)];
    if (random() % 3 == 0) word += std::to_string(random() % 500);
    text += word;
    if (format != TInputFormat::Text) {
      text += random() % 5 == 0 ? "\tX\r\n" : "\n";
    } else if (lineBreaks && random() % 7 == 0) {
      text += random() % 2 ? "\r\n" : "\n";
    } else {
      text += random() % 4 ? " " : ", ";
    }
  }
  return text;
}

class TNoObserver : public TCountObserver {};

TCountResult Count(const std::vector<std::string>& files, TInputFormat format, bool fold,
                   unsigned threads, std::size_t chunk, bool normalize = false) {
  TNoObserver observer;
  TCountSettings settings;
  settings.Format = format;
  settings.FoldCase = fold;
  settings.Normalize = normalize;
  settings.Threads = threads;
  settings.PieceSize = chunk;
  return CountCorpus(files, settings, observer);
}

struct TSplitCase {
  const char* name;
  TInputFormat format;
  bool lineBreaks;
};

class ChunkSplitTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(ChunkSplitTest, SmallPiecesGiveTheFiguresOfOnePiece) {
  const TSplitCase& c = GetParam();
  TFixture fixture;
  const std::vector<std::string> files = {fixture.Write("a", Corpus(c.format, c.lineBreaks, 20000)),
                                          fixture.Write("b", Corpus(c.format, c.lineBreaks, 3000))};
  for (const bool fold : {false, true}) {
    const TCountResult whole = Count(files, c.format, fold, 1, std::size_t{1} << 24);
    ASSERT_EQ(whole.Status, TCountStatus::Counted);
    EXPECT_GT(whole.Types, 100u);
    EXPECT_GT(whole.ReplacedBytes, 0u);
    EXPECT_EQ(whole.FirstReplacedFile, 0u);
    for (const auto& [threads, chunk] : {std::pair{1u, 7}, {2u, 7}, {2u, 100}, {3u, 4096}}) {
      const TCountResult pieces = Count(files, c.format, fold, threads, chunk);
      ASSERT_EQ(pieces.Status, TCountStatus::Counted);
      EXPECT_EQ(pieces.Tokens, whole.Tokens) << threads << " " << chunk;
      EXPECT_EQ(pieces.Types, whole.Types) << threads << " " << chunk;
      EXPECT_EQ(pieces.Hapax, whole.Hapax) << threads << " " << chunk;
      EXPECT_EQ(pieces.ReplacedBytes, whole.ReplacedBytes);
      EXPECT_EQ(pieces.FirstReplacedOffset, whole.FirstReplacedOffset);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ChunkSplitTest,
                         ::testing::Values(TSplitCase{"Text", TInputFormat::Text, true},
                                           TSplitCase{"TextWithoutLineBreaks", TInputFormat::Text,
                                                      false},
                                           TSplitCase{"Vertical", TInputFormat::Vertical, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ChunkSplitTest, MalformedLineNumberCountsEveryEarlierPiece) {
  TFixture fixture;
  std::string list;
  for (int i = 1; i <= 5000; ++i) {
    list += i % 2 ? 'w' : 'W';
    list += std::to_string(i);
    list += "\t1\r\n";
  }
  const std::string good = fixture.Write("good", list);
  list += "w\t1\nbad line\nw\t0\n";  // lines 5002 and 5003 are malformed
  const std::string bad = fixture.Write("bad", list);
  for (const auto& [threads, chunk] : {std::pair{1u, 1 << 20}, {2u, 64}, {2u, 3}, {8u, 64}}) {
    const TCountResult result = Count({good, bad}, TInputFormat::FrequencyList, false, threads,
                                      static_cast<std::size_t>(chunk));
    EXPECT_EQ(result.Status, TCountStatus::MalformedLine);
    EXPECT_EQ(result.File, 1u);
    EXPECT_EQ(result.Line, 5002u) << threads << " " << chunk;
  }
  const TCountResult folded = Count({good}, TInputFormat::FrequencyList, true, 2, 64);
  EXPECT_EQ(folded.Tokens, 5000u);
  EXPECT_EQ(folded.Types, 5000u);
}

// Pieces larger than the bytes at their end where a place to cut them is sought, with lines and
// words longer than those bytes: such a piece ends at a line break or a space further on, and a
// word that long is never cut in two.
TEST(ChunkSplitTest, LinesLongerThanWhereAPieceEndIsSoughtGiveTheFiguresOfOnePiece) {
  std::mt19937 random(23);
  const auto word = [&](std::size_t length) {
    std::string letters;
    for (std::size_t i = 0; i < length; ++i) letters += static_cast<char>('a' + random() % 3);
    return letters;
  };
  for (const TInputFormat format : {TInputFormat::Vertical, TInputFormat::Text}) {
    std::string text;
    for (int line = 0; line < 40; ++line) {
      // Every third line is longer than the 64 KB sought at a piece's end, some of them longer
      // than the piece.
      if (line % 3 == 0) {
        const std::size_t length = 70000 + random() % 400000;
        text += format == TInputFormat::Vertical ? word(3) + "\t" + word(length) : word(length);
      } else {
        for (std::size_t n = 1 + random() % 30; n > 0; --n) {
          text += word(1 + random() % 5);
          text += format == TInputFormat::Vertical ? "\n" : " ";
        }
      }
      text += "\n";
    }
    TFixture fixture;
    const std::vector<std::string> files = {fixture.Write("a", text),
                                            fixture.Write("b", "\xEF\xBB\xBF" + text)};
    const TCountResult whole = Count(files, format, false, 1, std::size_t{1} << 24);
    ASSERT_EQ(whole.Status, TCountStatus::Counted);
    ASSERT_GT(whole.Types, 100u);
    for (const auto& [threads, chunk] : {std::pair{1u, 1 << 17}, {3u, 1 << 18}, {8u, 100000}}) {
      const TCountResult pieces =
          Count(files, format, false, threads, static_cast<std::size_t>(chunk));
      ASSERT_EQ(pieces.Status, TCountStatus::Counted);
      EXPECT_EQ(pieces.Tokens, whole.Tokens) << threads << " " << chunk;
      EXPECT_EQ(pieces.Types, whole.Types) << threads << " " << chunk;
      EXPECT_EQ(pieces.Hapax, whole.Hapax) << threads << " " << chunk;
    }
  }
}

TEST(ChunkSplitTest, ByteOrderMarkAfterTheFirstLineIsText) {
  TFixture fixture;
  const std::string file = fixture.Write("vert",
                                         "b\n\xEF\xBB\xBF"
                                         "b\n");
  for (const std::size_t chunk : {1, 2, 3, 1 << 20}) {
    const TCountResult result = Count({file}, TInputFormat::Vertical, false, 2, chunk);
    EXPECT_EQ(result.Tokens, 2u) << chunk;
    EXPECT_EQ(result.Types, 2u) << chunk;
    EXPECT_EQ(result.Hapax, 2u) << chunk;
  }
}

// One line of running text in a script: its words, and what comes between them.
struct TScriptCase {
  const char* name;
  std::vector<const char*> words;
  std::vector<const char*> between;
};

// The words of `c` in a random order, with what comes between them drawn at random too, after
// a byte-order mark: about `bytes` bytes, with no line break unless `c` puts one in.
std::string OneLine(const TScriptCase& c, std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string text = "\xEF\xBB\xBF";
  while (text.size() < bytes) {
    text += c.words[random() % c.words.size()];
    if (random() % 4 == 0) text += std::to_string(random() % 300);
    text += c.between[random() % c.between.size()];
  }
  return text;
}

class ScriptSplitTest : public ::testing::TestWithParam<TScriptCase> {};

// Cut wherever the reader chooses, at white space of any kind, at punctuation or at a word
// boundary of a script written without spaces, text gives the words it gives read whole.
TEST_P(ScriptSplitTest, OneLineCutIntoSmallPiecesGivesTheFiguresOfOnePiece) {
  const TScriptCase& c = GetParam();
  TFixture fixture;
  // The second file has its byte-order mark too, and holds a line break or two only by chance.
  const std::vector<std::string> files = {fixture.Write("a", OneLine(c, 60000, 1)),
                                          fixture.Write("b", OneLine(c, 9000, 2))};
  for (const bool fold : {false, true}) {
    const TCountResult whole = Count(files, TInputFormat::Text, fold, 1, std::size_t{1} << 24);
    ASSERT_EQ(whole.Status, TCountStatus::Counted);
    EXPECT_GT(whole.Types, 50u);
    EXPECT_GT(whole.Hapax, 0u);
    for (const auto& [threads, chunk] :
         {std::pair{2u, 7}, {2u, 64}, {1u, 100}, {2u, 1000}, {3u, 4096}}) {
      const TCountResult pieces = Count(files, TInputFormat::Text, fold, threads, chunk);
      ASSERT_EQ(pieces.Status, TCountStatus::Counted);
      EXPECT_EQ(pieces.Tokens, whole.Tokens) << threads << " " << chunk << " " << fold;
      EXPECT_EQ(pieces.Types, whole.Types) << threads << " " << chunk << " " << fold;
      EXPECT_EQ(pieces.Hapax, whole.Hapax) << threads << " " << chunk << " " << fold;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptSplitTest,
    ::testing::Values(
        TScriptCase{"Russian",
                    {"\u0421\u043b\u043e\u0432\u043e", "\u0441\u043b\u043e\u0432\u043e",
                     "\u0434\u043e\u043c", "\u0414\u043e\u043c\u0430", "\u0451\u0436\u0438\u043a",
                     "\u0447\u0442\u043e-\u0442\u043e"},
                    {" ", ", ", ". ", " \u2014 ", "\u00a0", "\t", "  "}},
        TScriptCase{"Greek",
                    {"\u03bb\u03cc\u03b3\u03bf\u03c2", "\u039b\u03cc\u03b3\u03bf\u03c2",
                     "\u03ba\u03b1\u03b9", "\u03b1\u03bd\u03b8\u03c1\u03c9\u03c0\u03bf\u03c2"},
                    {" ", "\u00a0", "; ", "\u037e ", "\u2009", "\u0085", "\u2028"}},
        // Japanese with its punctuation, and a long run of it without any.
        TScriptCase{"Japanese",
                    {"\u79c1\u306f\u5b66\u751f\u3067\u3059", "\u6771\u4eac\u90fd",
                     "\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf", "\u65e5\u672c\u8a9e\u3092",
                     "\u8a71\u3057\u307e\u3059", "\u3072\u3089\u304c\u306a"},
                    {"\u3002", "\u3001", "", "", "", "", "\u3000", "\u300c\u300d"}},
        TScriptCase{"JapaneseWithoutPunctuation",
                    {"\u79c1\u306f\u5b66\u751f\u3067\u3059", "\u6771\u4eac\u90fd",
                     "\u30b3\u30f3\u30d4\u30e5\u30fc\u30bf", "\u65e5\u672c\u8a9e\u3092",
                     "\u8a71\u3057\u307e\u3059", "\u3072\u3089\u304c\u306a"},
                    {""}},
        TScriptCase{
            "ThaiWithoutSpaces",
            {"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
             "\u0e04\u0e23\u0e31\u0e1a", "\u0e1b\u0e23\u0e30\u0e40\u0e17\u0e28"},
            {""}},
        TScriptCase{"Chinese",
                    {"\u6211\u4eec", "\u4e2d\u534e\u4eba\u6c11\u5171\u548c\u56fd", "\u5b66\u4e60",
                     "\u7535\u8111", "\u6c49\u5b57"},
                    {"", "", "", "\uff0c", "\u3002"}},
        TScriptCase{
            "Thai",
            {"\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35",
             "\u0e04\u0e23\u0e31\u0e1a", "\u0e1b\u0e23\u0e30\u0e40\u0e17\u0e28"},
            {"", "", "", " "}},
        // Joiners: U+202F inside a word, combining marks and a joiner after a space, emoji
        // sequences, CR LF, numbers with separators, spaces of every kind.
        TScriptCase{
            "Mixed",
            {"caf\u00e9", "cafe\u0301", "a\u202fb", "\u0301x", "\u200dy", "3,5",
             "\U0001F469\u200d\U0001F4BB", "\U0001F1E8\U0001F1FF", "don't", "e.g.",
             "\u0915\u094d\u0937", "\uac00\ub098", "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"},
            {" ", "\u3000", "\u00a0", "\u202f", "\r\n", "\u1680", "\u2007", "\u205f", "\v", "\f",
             "\u2029", " \u0308", "\t\t", "", ":"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Two spellings of a word, and the types they make as they are, normalised, folded, and both.
struct TNormalizeCase {
  const char* name;
  const char* first;
  const char* second;
  std::uint64_t types[2][2];  // [normalised][folded]
};

class NormalizeTest : public ::testing::TestWithParam<TNormalizeCase> {};

// In each format, and in a frequency list with their counts added up: the hapax figure goes
// with the types, as the two spellings are one type occurring twice or two occurring once.
TEST_P(NormalizeTest, SpellingsAreOneTypeOnlyWhenNormalisationFormCMakesThemEqual) {
  const TNormalizeCase& c = GetParam();
  TFixture fixture;
  const std::string a = c.first;
  const std::string b = c.second;
  for (const auto& [format, bytes] : {std::pair{TInputFormat::Text, a + " " + b + "\r\n"},
                                      {TInputFormat::Vertical, a + "\n" + b + "\n"},
                                      {TInputFormat::FrequencyList, a + "\t1\r\n" + b + "\t1\n"}}) {
    // Behind a byte-order mark in a second file, cut into pieces of a few bytes.
    const std::vector<std::string> files = {fixture.Write("empty", ""),
                                            fixture.Write("words", "\xEF\xBB\xBF" + bytes)};
    for (const bool normalize : {false, true}) {
      for (const bool fold : {false, true}) {
        for (const std::size_t chunk : {std::size_t{3}, std::size_t{1} << 20}) {
          const TCountResult result = Count(files, format, fold, 2, chunk, normalize);
          ASSERT_EQ(result.Status, TCountStatus::Counted);
          const std::uint64_t types = c.types[normalize][fold];
          const std::string where = "format " + std::to_string(static_cast<int>(format)) +
                                    (normalize ? " normalised" : "") + (fold ? " folded" : "");
          EXPECT_EQ(result.Tokens, 2u) << where;
          EXPECT_EQ(result.Types, types) << where;
          EXPECT_EQ(result.Hapax, types == 1 ? 0u : 2u) << where;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, NormalizeTest,
    ::testing::Values(
        TNormalizeCase{"CombiningAcute", "caf\u00e9", "cafe\u0301", {{2, 2}, {1, 1}}},
        TNormalizeCase{
            "AngstromSign", "\u212bngstr\u00f6m", "\u00c5ngstro\u0308m", {{2, 2}, {1, 1}}},
        TNormalizeCase{
            "HangulJamo", "\u1112\u1161\u11ab\u1100\u1173\u11af", "\ud55c\uae00", {{2, 2}, {1, 1}}},
        // Two combining marks in either order are one spelling: canonical order.
        TNormalizeCase{"MarkOrder", "q\u0323\u0307", "q\u0307\u0323", {{2, 2}, {1, 1}}},
        // Case folding after normalising: folding alone or normalising alone leaves two.
        TNormalizeCase{"CaseAndAccent", "CAF\u00c9", "cafe\u0301", {{2, 2}, {2, 1}}},
        // A compatibility ligature is no canonical equivalent; only folding takes it apart.
        TNormalizeCase{"Ligature", "\ufb01ne", "fine", {{2, 1}, {2, 1}}},
        TNormalizeCase{"Same", "na\u00efve", "na\u00efve", {{1, 1}, {1, 1}}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ChunkSplitTest, CountsBeyondTwoToThe53InAllAreAnError) {
  TFixture fixture;
  const std::string list = fixture.Write("list", "a\t9007199254740992\nb\t1\n");
  EXPECT_EQ(Count({list}, TInputFormat::FrequencyList, false, 2, 8).Status,
            TCountStatus::TooManyTokens);
}

// A word of many types: its rank's digits in one of several alphabets, some long enough to be
// kept outside a key, some in capitals or with a combining accent (equal to others only when
// folded or normalised), some with a byte of invalid UTF-8.
std::string ManyTypesWord(std::uint32_t rank) {
  static const char* const kLetters[][4] = {{"a", "b", "c", "d"},
                                            {"\u0430", "\u0431", "\u0432", "\u0433"},
                                            {"A", "B", "C", "D"},
                                            {"\u00e9", "e\u0301", "\u00c9", "E\u0301"}};
  std::string word;
  const auto& letters = kLetters[rank % 4];
  for (std::uint32_t r = rank / 4;; r /= 4) {
    word += letters[r % 4];
    if (r < 4) break;
  }
  if (rank % 7 == 0) word += "-with-a-tail-longer-than-a-key";
  if (rank % 101 == 0) word += "\xFF";
  return word;
}

// About `tokens` words of a skewed choice of ranks, so that many types occur once and some very
// often, in a format: one a line (vertical), words between spaces, punctuation and line breaks
// (text, on one line when `oneLine`), or an item and a count a line (a frequency list).
std::string ManyTypesCorpus(TInputFormat format, std::size_t tokens, unsigned seed,
                            bool oneLine = false) {
  std::mt19937 random(seed);
  std::string bytes;
  for (std::size_t i = 0; i < tokens; ++i) {
    const auto rank = static_cast<std::uint32_t>(random() % 40000 * (random() % 40000) / 40000);
    bytes += ManyTypesWord(rank);
    if (format == TInputFormat::FrequencyList) {
      bytes += "\t" + std::to_string(1 + random() % 3 / 2) + "\n";
    } else if (format == TInputFormat::Vertical) {
      bytes += random() % 5 == 0 ? "\tX\r\n" : "\n";
    } else {
      bytes += !oneLine && random() % 9 == 0 ? "\n" : random() % 6 == 0 ? ", " : " ";
    }
  }
  return bytes;
}

struct TThreadsCase {
  const char* name;
  TInputFormat format;
  bool fold;
  bool normalize;
};

class ThreadCountTest : public ::testing::TestWithParam<TThreadsCase> {};

TCountSettings SettingsOf(const TThreadsCase& c, unsigned threads, std::size_t pieceSize) {
  TCountSettings settings;
  settings.Format = c.format;
  settings.FoldCase = c.fold;
  settings.Normalize = c.normalize;
  settings.Threads = threads;
  settings.PieceSize = pieceSize;
  return settings;
}

void ExpectSameCount(const TCountResult& many, const TCountResult& one, const std::string& what) {
  ASSERT_EQ(many.Status, TCountStatus::Counted) << what;
  EXPECT_EQ(many.Tokens, one.Tokens) << what;
  EXPECT_EQ(many.Types, one.Types) << what;
  EXPECT_EQ(many.Hapax, one.Hapax) << what;
  EXPECT_EQ(many.ReplacedBytes, one.ReplacedBytes) << what;
  EXPECT_EQ(many.FirstReplacedFile, one.FirstReplacedFile) << what;
  EXPECT_EQ(many.FirstReplacedOffset, one.FirstReplacedOffset) << what;
}

// Corpora of many types counted on 2, 3 and 8 threads, in pieces of several sizes, have the
// figures of one thread, and in reading order the figures of every prefix of a curve (from which
// the fit and the check come) too.
TEST_P(ThreadCountTest, ManyTypesGiveTheFiguresOfOneThread) {
  const TThreadsCase& c = GetParam();
  TFixture fixture;
  const std::vector<std::string> files = {
      fixture.Write("a", ManyTypesCorpus(c.format, 60000, 1)),
      fixture.Write("b", "\xEF\xBB\xBF" + ManyTypesCorpus(c.format, 9000, 2))};
  const bool ordered = c.format != TInputFormat::FrequencyList;
  TNoObserver observer;
  TCorpusOrder oneOrder;
  const TCountResult one =
      CountCorpus(files, SettingsOf(c, 1, 4096), observer, ordered ? &oneOrder : nullptr);
  ASSERT_EQ(one.Status, TCountStatus::Counted);
  ASSERT_GT(one.Types, 10000u);
  ASSERT_GT(one.Hapax, 1000u);
  ASSERT_LT(one.Hapax, one.Types);
  ASSERT_GT(one.ReplacedBytes, 0u);
  const std::vector<TCorpusFigures> oneCurve =
      ordered ? oneOrder.FiguresAt(CurveSizes(one.Tokens, 1001)) : std::vector<TCorpusFigures>{};
  for (const auto& [threads, pieceSize] :
       {std::pair{2u, 4096}, {3u, 777}, {8u, 4096}, {8u, 100000}}) {
    const std::string what =
        std::to_string(threads) + " threads, pieces of " + std::to_string(pieceSize) + " bytes";
    const TCountResult plain =
        CountCorpus(files, SettingsOf(c, threads, static_cast<std::size_t>(pieceSize)), observer);
    ExpectSameCount(plain, one, what);
    if (!ordered) continue;
    TCorpusOrder order;
    const TCountResult inOrder = CountCorpus(
        files, SettingsOf(c, threads, static_cast<std::size_t>(pieceSize)), observer, &order);
    ExpectSameCount(inOrder, one, what + ", in order");
    EXPECT_EQ(order.FiguresAt(CurveSizes(one.Tokens, 1001), threads), oneCurve) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corpora, ThreadCountTest,
    ::testing::Values(
        TThreadsCase{"Vertical", TInputFormat::Vertical, false, false},
        TThreadsCase{"VerticalFoldedAndNormalised", TInputFormat::Vertical, true, true},
        TThreadsCase{"Text", TInputFormat::Text, false, false},
        TThreadsCase{"TextFolded", TInputFormat::Text, true, false},
        TThreadsCase{"TextNormalised", TInputFormat::Text, false, true},
        TThreadsCase{"FrequencyList", TInputFormat::FrequencyList, false, false},
        TThreadsCase{"FrequencyListFoldedAndNormalised", TInputFormat::FrequencyList, true, true}),
    test::CaseName<TThreadsCase>);

// Running text all on one line, cut into pieces where its words allow, counts on any number of
// threads as the same words in many files, one thread each.
TEST(ThreadCountTest, OneLineCountsAsTheSameWordsInManyFiles) {
  TFixture fixture;
  const std::string line = ManyTypesCorpus(TInputFormat::Text, 300000, 3, true);
  const std::vector<std::string> whole = {fixture.Write("line", line)};
  std::vector<std::string> parts;
  for (std::size_t at = 0, part = 0; at < line.size(); ++part) {
    // Each part ends after a space, so that no word is cut in two.
    std::size_t end = std::min(line.size(), at + line.size() / 40);
    while (end < line.size() && line[end - 1] != ' ') ++end;
    parts.push_back(fixture.Write("part" + std::to_string(part), line.substr(at, end - at)));
    at = end;
  }
  ASSERT_GT(parts.size(), 30u);
  const TThreadsCase text{"Text", TInputFormat::Text, false, false};
  TNoObserver observer;
  TCorpusOrder partsOrder;
  const TCountResult byParts =
      CountCorpus(parts, SettingsOf(text, 1, std::size_t{1} << 24), observer, &partsOrder);
  ASSERT_EQ(byParts.Status, TCountStatus::Counted);
  ASSERT_GT(byParts.Types, 10000u);
  const std::vector<std::uint64_t> sizes = CurveSizes(byParts.Tokens, 501);
  for (const unsigned threads : {1u, 2u, 8u}) {
    TCorpusOrder order;
    const TCountResult result =
        CountCorpus(whole, SettingsOf(text, threads, 1 << 16), observer, &order);
    ExpectSameCount(result, byParts, std::to_string(threads) + " threads");
    EXPECT_EQ(order.FiguresAt(sizes), partsOrder.FiguresAt(sizes)) << threads << " threads";
  }
}

// More threads than pieces: the threads without a piece add nothing, and an empty corpus stays
// empty.
TEST(ThreadCountTest, MoreThreadsThanPiecesGiveTheFiguresOfOne) {
  TFixture fixture;
  const std::vector<std::string> files = {
      fixture.Write("a", ManyTypesCorpus(TInputFormat::Vertical, 300, 4)),
      fixture.Write("b", ManyTypesCorpus(TInputFormat::Vertical, 200, 5)),
      fixture.Write("empty", "")};
  const TThreadsCase vertical{"Vertical", TInputFormat::Vertical, false, false};
  TNoObserver observer;
  const TCountResult one = CountCorpus(files, SettingsOf(vertical, 1, 1 << 20), observer);
  ASSERT_GT(one.Types, 50u);
  for (const unsigned threads : {3u, 16u}) {
    TCorpusOrder order;
    const TCountResult many =
        CountCorpus(files, SettingsOf(vertical, threads, 1 << 20), observer, &order);
    ExpectSameCount(many, one, std::to_string(threads) + " threads");
    EXPECT_EQ(order.Whole(), (TCorpusFigures{one.Tokens, one.Types, one.Hapax}));
  }
  const TCountResult empty = CountCorpus({files[2]}, SettingsOf(vertical, 8, 1 << 20), observer);
  EXPECT_EQ(empty.Status, TCountStatus::Counted);
  EXPECT_EQ((TCorpusFigures{empty.Tokens, empty.Types, empty.Hapax}), TCorpusFigures{});
}

// A cancel asked for while every thread counts ends the count as cancelled.
class TCancelAfterProgress : public TCountObserver {
 public:
  void Progress(std::uint64_t, std::uint64_t) override { ++calls_; }
  bool CancelRequested() override { return calls_ >= 5; }

 private:
  int calls_ = 0;
};

TEST(ThreadCountTest, CancelWhileEveryThreadCountsEndsTheCount) {
  TFixture fixture;
  const std::vector<std::string> files = {
      fixture.Write("a", ManyTypesCorpus(TInputFormat::Vertical, 60000, 6))};
  for (const bool ordered : {false, true}) {
    TCancelAfterProgress observer;
    TCorpusOrder order;
    const TCountResult result =
        CountCorpus(files, SettingsOf({"Vertical", TInputFormat::Vertical, false, false}, 8, 512),
                    observer, ordered ? &order : nullptr);
    EXPECT_EQ(result.Status, TCountStatus::Cancelled) << ordered;
  }
}

// The figures of a vertical file worked out the plain way: lines, their first fields, a map.
TTypeFigures VerticalByHand(const std::string& text, std::uint64_t& tokens) {
  std::map<std::string, int> counts;
  tokens = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '<') continue;
    const std::string field = line.substr(0, line.find('\t'));
    if (field.empty()) continue;
    ++counts[field];
    ++tokens;
  }
  TTypeFigures figures{counts.size(), 0};
  for (const auto& [field, count] : counts) figures.Hapax += count == 1;
  return figures;
}

// Fields of every length around the 8 and 15 bytes where a type stops filling a word or the key,
// differing only in their last byte, with a zero byte, a carriage return, a tab or a non-ASCII
// letter near the end, so that a key that keeps a byte past its type, or loses one, shows.
TEST(VerticalFieldTest, EveryLengthAndEndingGivesTheFiguresWorkedOutByHand) {
  std::mt19937 random(11);
  const std::string alphabet = std::string("aab\0\r<", 6);
  std::string text;
  for (int i = 0; i < 60000; ++i) {
    const std::size_t length = random() % 24;
    std::string field;
    for (std::size_t j = 0; j < length; ++j) {
      field += j + 1 == length && random() % 4 == 0 ? std::string("\u00e9")
                                                    : std::string(1, alphabet[random() % 3]);
    }
    if (length > 0 && random() % 9 == 0) field[random() % length] = alphabet[3 + random() % 3];
    text += field;
    switch (random() % 6) {
      case 0:
        text += "\tlemma\ttag with a \r in it\n";
        break;
      case 1:
        text += "\r\n";
        break;
      case 2:
        text += "\t\r\n";
        break;
      default:
        text += "\n";
    }
  }
  text += "aab";  // the last line has no line feed
  std::uint64_t tokens = 0;
  const TTypeFigures expected = VerticalByHand(text, tokens);
  ASSERT_GT(expected.Hapax, 1000u);
  TFixture fixture;
  const std::string file = fixture.Write("vert", text);
  for (const auto& [threads, chunk] : {std::pair{1u, 1 << 24}, {2u, 5}, {2u, 333}, {3u, 4096}}) {
    const TCountResult result =
        Count({file}, TInputFormat::Vertical, false, threads, static_cast<std::size_t>(chunk));
    ASSERT_EQ(result.Status, TCountStatus::Counted);
    EXPECT_EQ(result.Tokens, tokens) << threads << " " << chunk;
    EXPECT_EQ(result.Types, expected.Types) << threads << " " << chunk;
    EXPECT_EQ(result.Hapax, expected.Hapax) << threads << " " << chunk;
  }
}

// Types kept in place and types kept in the arena, split between tables that share some of
// them, merged on one thread and on several.
TEST(TypeTableTest, MergedTablesCountEachTypeOnce) {
  std::vector<std::string> types;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char last : {'x', 'y', '\0'}) types.push_back(std::string(length, 'w') + last);
  }
  for (const unsigned threads : {1u, 2u, 5u}) {
    TTypeTable tables[3];
    std::map<std::string, std::uint64_t> expected;
    for (std::size_t i = 0; i < types.size(); ++i) {
      // Type i goes to i % 4 tables, once each; each table holds its own copy of the bytes.
      for (std::size_t t = 0; t < i % 4 && t < 3; ++t) {
        std::string copy = types[i];
        tables[t].Add(copy, 1);
        copy.assign(copy.size(), '?');  // a kept type must not view the caller's bytes
        ++expected[types[i]];
      }
    }
    const TTypeFigures figures = TTypeTable::Merge({&tables[0], &tables[1], &tables[2]}, threads);
    std::uint64_t hapax = 0;
    for (const auto& [type, count] : expected) hapax += count == 1;
    EXPECT_EQ(figures.Types, expected.size()) << threads;
    EXPECT_EQ(figures.Hapax, hapax) << threads;
  }
}

// Long types, all of one shard, each new: the shard's run of pending types fills up again and
// again while their copied bytes grow, at some lengths up to the moment the copies have no room
// left either. No type may be lost then, counted plainly or in reading order, on one thread or
// on several.
TEST(TypeTableTest, LongTypesOfOneShardAreAllCounted) {
  TFixture fixture;
  for (const std::size_t length : {std::size_t{16}, std::size_t{64}, std::size_t{100}}) {
    std::string bytes;
    std::uint64_t types = 0;
    for (std::uint64_t n = 0; types < 17000; ++n) {
      std::string type = std::to_string(n);
      type.resize(length, '-');
      if (ShardIndex(THashedKey(TTypeKey::Of(type))) != 0) continue;
      bytes += type + "\n";
      ++types;
    }
    const std::string file = fixture.Write("long", bytes);
    for (const unsigned threads : {1u, 2u, 3u}) {
      for (const bool inOrder : {false, true}) {
        TNoObserver observer;
        TCountSettings settings;
        settings.Format = TInputFormat::Vertical;
        settings.Threads = threads;
        settings.PieceSize = bytes.size() + 1;  // one piece: one run of batches
        TCorpusOrder order;
        const TCountResult result =
            CountCorpus({file}, settings, observer, inOrder ? &order : nullptr);
        ASSERT_EQ(result.Status, TCountStatus::Counted);
        EXPECT_EQ((TCorpusFigures{result.Tokens, result.Types, result.Hapax}),
                  (TCorpusFigures{types, types, types}))
            << length << " bytes, " << threads << " threads, in order " << inOrder;
      }
    }
  }
}

// A table whose additions fail as memory runs out, or that counts them.
struct TFailingTable {
  bool fail = false;
  std::uint64_t added = 0;
  void Prefetch(const THashedKey&) const {}
  void Add(const THashedKey&, std::uint64_t) {
    if (fail) throw std::bad_alloc();
    ++added;
  }
};

// Once a thread's addition to a shared table failed, the other threads add nothing more and
// throw what it threw, so that the fault reported is memory that ran out whichever thread's
// exception is kept first.
TEST(TypeBatchTest, AfterAFailedAdditionEveryThreadThrowsTheSameFault) {
  // Two types of different shards.
  std::vector<std::string> types;
  for (std::uint64_t n = 0; types.size() < 2; ++n) {
    const std::string type = "t" + std::to_string(n);
    const std::size_t shard = ShardIndex(THashedKey(TTypeKey::Of(type)));
    if (types.empty() || shard != ShardIndex(THashedKey(TTypeKey::Of(types[0]))))
      types.push_back(type);
  }
  TShardLocks locks;
  TTypeBatch first;
  TTypeBatch second;
  ASSERT_EQ(first.Put(TTypeKey::Of(types[0]), 1), TTypeBatch::kPut);
  ASSERT_EQ(second.Put(TTypeKey::Of(types[1]), 1), TTypeBatch::kPut);
  TFailingTable table{.fail = true};
  EXPECT_THROW(first.AddTo(table, &locks), std::bad_alloc);
  table.fail = false;
  EXPECT_THROW(second.AddTo(table, &locks), std::bad_alloc);
  EXPECT_EQ(table.added, 0u);
}

// A vertical corpus in reading order, with the figures of each of its prefixes worked out token
// by token. Short types and types longer than a key holds, some differing only at the end.
struct TOrderedCorpus {
  std::vector<std::string> files;        // their bytes
  std::vector<TCorpusFigures> byHand;    // byHand[n]: the first n tokens
  std::vector<TSpectrumCount> spectrum;  // of the whole, recounted from each type's count
};

TOrderedCorpus OrderedCorpus() {
  std::mt19937 random(5);
  TOrderedCorpus corpus;
  std::map<std::string, int> seen;
  std::uint64_t hapax = 0;
  corpus.byHand.push_back({});
  for (int file = 0; file < 3; ++file) {
    std::string bytes = file == 1 ? "\xEF\xBB\xBF" : "";
    for (int i = 0; i < 3000; ++i) {
      // A skewed choice: low ranks come up often, so some types repeat and many do not.
      const auto rank = static_cast<unsigned>(random() % 2000) * (random() % 2000) / 2000;
      std::string type = rank % 5 == 0 ? "a-rather-long-type-" : "t";
      type += std::to_string(rank);
      bytes += type;
      bytes += random() % 4 == 0 ? "\tX\r\n" : "\n";
      if (random() % 50 == 0) bytes += "<s>\n";
      const int count = ++seen[type];
      hapax += count == 1 ? 1 : count == 2 ? std::uint64_t(-1) : 0;
      corpus.byHand.push_back(
          {corpus.byHand.size(), static_cast<std::uint64_t>(seen.size()), hapax});
    }
    corpus.files.push_back(bytes);
  }
  std::map<std::uint64_t, std::uint64_t> types;
  for (const auto& [type, count] : seen) ++types[static_cast<std::uint64_t>(count)];
  for (const auto& [times, count] : types) corpus.spectrum.push_back({times, count});
  return corpus;
}

// Every prefix of a corpus cut into pieces of a few bytes, counted on one thread or several, has
// the figures of the same prefix counted token by token, and the whole the spectrum of a recount.
TEST(CorpusOrderTest, EveryPrefixHasTheFiguresCountedTokenByToken) {
  const TOrderedCorpus corpus = OrderedCorpus();
  TFixture fixture;
  std::vector<std::string> files;
  for (std::size_t f = 0; f < corpus.files.size(); ++f) {
    files.push_back(fixture.Write(std::string("v").append(std::to_string(f)), corpus.files[f]));
  }
  std::vector<std::uint64_t> sizes(corpus.byHand.size());
  for (std::size_t n = 0; n < sizes.size(); ++n) sizes[n] = n;
  ASSERT_GT(corpus.byHand.back().Hapax, 100u);
  ASSERT_LT(corpus.byHand.back().Hapax, corpus.byHand.back().Types);
  ASSERT_GT(corpus.spectrum.size(), 10u);
  for (const auto& [threads, chunk] : {std::pair{1u, 1 << 24}, {2u, 5}, {3u, 64}, {2u, 4096}}) {
    TNoObserver observer;
    TCountSettings settings;
    settings.Format = TInputFormat::Vertical;
    settings.Threads = threads;
    settings.PieceSize = static_cast<std::size_t>(chunk);
    TCorpusOrder order;
    const TCountResult result = CountCorpus(files, settings, observer, &order);
    ASSERT_EQ(result.Status, TCountStatus::Counted);
    EXPECT_EQ(order.Whole(), corpus.byHand.back());
    EXPECT_EQ((TCorpusFigures{result.Tokens, result.Types, result.Hapax}), corpus.byHand.back());
    // The tables of the threads add their types' counts up when they merge.
    EXPECT_EQ(order.Spectrum(), corpus.spectrum) << threads << " threads, " << chunk;
    const std::vector<TCorpusFigures> figures = order.FiguresAt(sizes, threads);
    ASSERT_EQ(figures.size(), sizes.size());
    for (std::size_t n = 0; n < sizes.size(); ++n) {
      ASSERT_EQ(figures[n], corpus.byHand[n])
          << "n " << n << ", " << threads << " threads, " << chunk << "-byte pieces";
    }
    // Sizes that are no curve's, repeated ones among them, are found by search.
    const std::vector<std::uint64_t> some = {0, 1, 1, 7, 4000, 4000, 8999, 9000};
    const std::vector<TCorpusFigures> found = order.FiguresAt(some, threads);
    for (std::size_t i = 0; i < some.size(); ++i) {
      EXPECT_EQ(found[i], corpus.byHand[some[i]]) << some[i];
    }
  }
}

// Running text has no order to compare with by hand: cut into pieces on several threads, its
// curve is the one of a single piece on one thread, and its end the plain count's figures.
TEST(CorpusOrderTest, TextCurveDoesNotDependOnPiecesOrThreads) {
  TFixture fixture;
  const std::vector<std::string> files = {
      fixture.Write("a", Corpus(TInputFormat::Text, true, 8000)),
      fixture.Write("b", Corpus(TInputFormat::Text, false, 900))};
  auto curve = [&](unsigned threads, std::size_t chunk, bool fold) {
    TNoObserver observer;
    TCountSettings settings;
    settings.FoldCase = fold;
    settings.Threads = threads;
    settings.PieceSize = chunk;
    TCorpusOrder order;
    EXPECT_EQ(CountCorpus(files, settings, observer, &order).Status, TCountStatus::Counted);
    return order.FiguresAt(CurveSizes(order.Whole().Tokens, 501));
  };
  for (const bool fold : {false, true}) {
    const std::vector<TCorpusFigures> whole = curve(1, std::size_t{1} << 24, fold);
    const TCountResult plain = Count(files, TInputFormat::Text, fold, 2, 100);
    EXPECT_EQ(whole.back(), (TCorpusFigures{plain.Tokens, plain.Types, plain.Hapax}));
    EXPECT_GT(whole[250].Types, whole[100].Types);
    for (const auto& [threads, chunk] : {std::pair{2u, 7}, {3u, 300}}) {
      EXPECT_EQ(curve(threads, static_cast<std::size_t>(chunk), fold), whole)
          << threads << " " << chunk << " " << fold;
    }
  }
}

TEST(CorpusOrderTest, CurveSizesFollowTheFormulaAndRepeatBeyondTheTokens) {
  const struct {
    std::uint64_t tokens;
    std::size_t points;
    std::vector<std::uint64_t> sizes;
  } cases[] = {
      {10, 3, {0, 5, 10}},
      {10, 4, {0, 3, 6, 10}},
      {2, 5, {0, 0, 1, 1, 2}},
      {0, 2, {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(CurveSizes(c.tokens, c.points), c.sizes) << c.tokens;
  // Near 2^53 tokens, i * N needs more than 64 bits.
  const std::uint64_t tokens = std::uint64_t{1} << 53;
  const std::vector<std::uint64_t> big = CurveSizes(tokens, 1000000);
  EXPECT_EQ(big[999999], tokens);
  EXPECT_EQ(big[1], tokens / 999999);
  EXPECT_EQ(big[999998], tokens - tokens / 999999 - 1);  // floor(N - N / 999999)
}

TEST(CorpusOrderTest, WrongQuestionsAreRefused) {
  TFixture fixture;
  const std::string file = fixture.Write("v", "a\nb\na\n");
  TNoObserver observer;
  TCountSettings settings;
  settings.Format = TInputFormat::Vertical;
  TCorpusOrder order;
  ASSERT_EQ(CountCorpus({file}, settings, observer, &order).Status, TCountStatus::Counted);
  EXPECT_EQ(order.FiguresAt(std::vector<std::uint64_t>{2, 3}),
            (std::vector<TCorpusFigures>{{2, 2, 2}, {3, 2, 1}}));
  EXPECT_THROW(order.FiguresAt(std::vector<std::uint64_t>{2, 1}), std::invalid_argument);
  EXPECT_THROW(order.FiguresAt(std::vector<std::uint64_t>{4}), std::invalid_argument);
  settings.Format = TInputFormat::FrequencyList;
  EXPECT_THROW(CountCorpus({file}, settings, observer, &order), std::invalid_argument);
}

// Positions where the packed fields of TFirstTwo change: a carry into the high 16 bits, their
// top bit, and the last position below kNowhere.
constexpr std::uint64_t kEdgePositions[] = {0,
                                            1,
                                            (std::uint64_t{1} << 32) - 1,
                                            std::uint64_t{1} << 32,
                                            (std::uint64_t{1} << 32) + 1,
                                            (std::uint64_t{1} << 47) - 1,
                                            std::uint64_t{1} << 47,
                                            kNowhere - 2,
                                            kNowhere - 1};

// Any three positions, seen in any order or joined from two counts, leave the two smallest, each
// read back as it went in, and the count of all.
TEST(FirstTwoTest, PositionsAtTheEdgesOfTheirFieldsKeepTheirOrder) {
  for (const std::uint64_t a : kEdgePositions) {
    for (const std::uint64_t b : kEdgePositions) {
      for (const std::uint64_t c : kEdgePositions) {
        if (a == b || b == c || a == c) continue;
        std::uint64_t sorted[] = {a, b, c};
        std::sort(std::begin(sorted), std::end(sorted));
        const std::string what =
            std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
        TFirstTwo seen(a);
        ASSERT_FALSE(seen.See(b));
        ASSERT_FALSE(seen.See(c));
        EXPECT_EQ(seen.First(), sorted[0]) << what;
        EXPECT_EQ(seen.Second(), sorted[1]) << what;
        EXPECT_EQ(seen.Times(), 3u) << what;
        TFirstTwo two(a);
        ASSERT_FALSE(two.See(b));
        TFirstTwo joined(c);
        ASSERT_FALSE(joined.Join(two));
        EXPECT_EQ(joined.First(), sorted[0]) << what;
        EXPECT_EQ(joined.Second(), sorted[1]) << what;
        EXPECT_EQ(joined.Times(), 3u) << what;
      }
    }
    const TFirstTwo once(a);
    EXPECT_EQ(once.First(), a);
    EXPECT_EQ(once.Second(), kNowhere);
  }
}

// The 32-bit count wraps exactly when it passes a multiple of 2^32, and says so.
TEST(FirstTwoTest, CountThatPassesTwoToThe32SaysSo) {
  constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();
  TFirstTwo seen(5, 9, kTop - 1);
  EXPECT_FALSE(seen.See(7));
  EXPECT_EQ(seen.Times(), kTop);
  EXPECT_TRUE(seen.See(3));
  EXPECT_EQ(seen.Times(), 0u);
  EXPECT_EQ(seen.First(), 3u);
  EXPECT_EQ(seen.Second(), 5u);
  EXPECT_FALSE(seen.See(4));
  EXPECT_EQ(seen.Times(), 1u);
  const struct {
    std::uint32_t a, b;
    bool passed;
    std::uint32_t sum;
  } joins[] = {
      {kTop, 1, true, 0},
      {kTop, kTop, true, kTop - 1},
      {std::uint32_t{1} << 31, std::uint32_t{1} << 31, true, 0},
      {(std::uint32_t{1} << 31) - 1, std::uint32_t{1} << 31, false, kTop},
      {0, kTop, false, kTop},  // a count of exactly 2^32, kept modulo
      {kTop, 0, false, kTop},
  };
  for (const auto& j : joins) {
    TFirstTwo joined(1, 2, j.a);
    EXPECT_EQ(joined.Join(TFirstTwo(3, 4, j.b)), j.passed) << j.a << " + " << j.b;
    EXPECT_EQ(joined.Times(), j.sum) << j.a << " + " << j.b;
  }
}

// Keys of one shard: `count` types, the first of them "x".
std::vector<std::string> TypesOfOneShard(std::size_t count) {
  std::vector<std::string> types = {"x"};
  const std::size_t shard = ShardIndex(THashedKey(TTypeKey::Of("x")));
  for (std::uint64_t n = 0; types.size() < count; ++n) {
    std::string type = "filler-type-" + std::to_string(n);
    if (ShardIndex(THashedKey(TTypeKey::Of(type))) == shard) types.push_back(type);
  }
  return types;
}

// A type whose count passes 2^32, by one more occurrence or when two tables merge, has its exact
// count in the spectrum; the smaller table's passes count too, whichever of the two is larger.
TEST(FirstTwoTest, CountBeyondTwoToThe32IsExactInTheSpectrum) {
  constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;
  constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();
  const std::vector<std::string> types = TypesOfOneShard(40);
  const THashedKey x(TTypeKey::Of(types[0]));
  const THashedKey y(TTypeKey::Of("y"));
  {
    // Within one table: x reaches 2^32 when it is seen once more, then 2^32 - 1 more joins it,
    // and one more occurrence makes 2^33.
    TOccurrenceTable table;
    table.Join(x, TFirstTwo(10, 20, kTop));
    table.Add(x, 5);
    table.Join(x, TFirstTwo(30, 31, kTop));
    table.Add(x, 40);
    table.Join(y, TFirstTwo(2, kNowhere, 1), 3);
    const TTypeFigures figures = TOccurrenceTable::Merge({&table}, 1);
    TCorpusOrder order;
    order.Take(std::move(table), figures, {{0, 41}});
    EXPECT_EQ(order.Spectrum(), (std::vector<TSpectrumCount>{{2 * kWrap, 1}, {3 * kWrap + 1, 1}}));
  }
  for (const bool firstLarger : {false, true}) {
    TOccurrenceTable a, b;
    a.Join(x, TFirstTwo(7, 8, kTop), 1);  // 2^33 - 1
    b.Join(x, TFirstTwo(3, 9, 2));        // its sum passes 2^33
    b.Join(y, TFirstTwo(1, 4, 5), 2);     // carried in b alone
    TOccurrenceTable& larger = firstLarger ? a : b;
    for (std::size_t i = 1; i < types.size(); ++i)
      larger.Join(THashedKey(TTypeKey::Of(types[i])), TFirstTwo(11 + i));
    const TTypeFigures figures = TOccurrenceTable::Merge({&a, &b}, 2);
    EXPECT_EQ(figures.Types, types.size() + 1);
    TCorpusOrder order;
    order.Take(std::move(a), figures, {{0, 100}});
    EXPECT_EQ(order.Spectrum(), (std::vector<TSpectrumCount>{
                                    {1, types.size() - 1}, {2 * kWrap + 1, 1}, {2 * kWrap + 5, 1}}))
        << "first larger " << firstLarger;
  }
}

// One piece of a vertical corpus at `start`, counted in order.
void CountPieceAt(TPieceCounter& counter, const std::string& bytes, std::uint64_t start) {
  TPiece piece;
  piece.Bytes.Resize(bytes.size());
  std::memcpy(piece.Bytes.data(), bytes.data(), bytes.size());
  piece.Start = start;
  ASSERT_EQ(counter.Count(piece), TCountStatus::Counted);
}

// Pieces whose positions cross the low 32 bits and end at the last one below kNowhere, counted
// out of order, give each prefix's figures; one byte further the count is refused, not wrapped.
TEST(FirstTwoTest, PositionsUpToTheLastBelowNowhereAreCountedAndBeyondRefused) {
  TCountSettings settings;
  settings.Format = TInputFormat::Vertical;
  TPieceCounter counter(settings, true);
  const std::string last = "c\nb\nc\nd\n";
  CountPieceAt(counter, last, kNowhere - last.size());
  CountPieceAt(counter, "a\nb\na\n", (std::uint64_t{1} << 32) - 4);
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces = counter.PieceTokens;
  std::sort(pieces.begin(), pieces.end());
  const TTypeFigures figures = TOccurrenceTable::Merge({&counter.Occurrences}, 1);
  TCorpusOrder order;
  order.Take(std::move(counter.Occurrences), figures, pieces);
  // a b a c b c d
  EXPECT_EQ(order.FiguresAt(std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7}),
            (std::vector<TCorpusFigures>{
                {1, 1, 1}, {2, 2, 2}, {3, 2, 1}, {4, 3, 2}, {5, 3, 1}, {6, 3, 0}, {7, 4, 1}}));
  EXPECT_EQ(order.Spectrum(), (std::vector<TSpectrumCount>{{1, 1}, {2, 3}}));

  TPieceCounter refused(settings, true);
  TPiece piece;
  piece.Bytes.Resize(last.size());
  std::memcpy(piece.Bytes.data(), last.data(), last.size());
  piece.Start = kNowhere - last.size() + 1;
  EXPECT_THROW(refused.Count(piece), std::length_error);
  piece.Start = std::numeric_limits<std::uint64_t>::max() - 2;  // its end would wrap round
  EXPECT_THROW(refused.Count(piece), std::length_error);
}

#ifdef __linux__
// Whether any mapping of this process overlaps [from, to), as /proc/self/maps lists them.
bool Mapped(std::uintptr_t from, std::uintptr_t to) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t dash = line.find('-');
    const std::uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
    const std::uintptr_t end = std::stoull(line.substr(dash + 1), nullptr, 16);
    if (start < to && from < end) return true;
  }
  return false;
}

// An array of a few bytes past a huge page, the size of a piece with its padding, is mapped with
// room to align it; freeing it must give back every page of that mapping.
TEST(TypeTableTest, FreedLargeArrayLeavesNothingMapped) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  for (const std::size_t bytes : {kHugePage + 16, 2 * kHugePage, 3 * kHugePage - 100}) {
    void* memory = AllocateLarge(bytes, false);
    const auto at = reinterpret_cast<std::uintptr_t>(memory);
    FreeLarge(memory);
    // From the page before the array, which holds what it was given, to the page after its last
    // one, mapped before the array was freed whatever the alignment took from the front.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    EXPECT_FALSE(Mapped(at - page, at + ((bytes + page - 1) & ~(page - 1)) + 1)) << bytes;
  }
}

// The bytes of every mapping of this process, read without allocating.
std::size_t MappedBytes() {
  char text[64] = {};
  const int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  const ssize_t got = read(file, text, sizeof text - 1);
  close(file);
  return got > 0
             ? std::strtoull(text, nullptr, 10) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE))
             : 0;
}

// Maps every gap between two mappings of this process, so that nothing freed can be free space.
void FillAddressGaps() {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
  {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
      const std::size_t dash = line.find('-');
      ranges.emplace_back(std::stoull(line.substr(0, dash), nullptr, 16),
                          std::stoull(line.substr(dash + 1), nullptr, 16));
    }
  }
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    const std::uintptr_t from = ranges[i - 1].second;
    const std::uintptr_t to = ranges[i].first;
    if (to <= from) continue;
    // Beyond the user's address space the call fails, which leaves nothing to fill.
    mmap(reinterpret_cast<void*>(from), to - from, PROT_NONE,
         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  }
}

// Abseil's tables set the capacity they grow to before they allocate it: when that allocation
// fails, the table frees its old array with the size of the one it could not have. A table grown
// until the address space runs out must give back its old array and nothing else, not the
// mappings that follow it (a library's code, in a count that crashed at random): with every gap
// filled, what goes is less than the array it was growing to.
TEST(TypeTableTest, TableWhoseGrowthFailedFreesOnlyItsOwnArray) {
  if (kUnderAddressSanitizer) {
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  }
  using TSet = absl::flat_hash_set<std::uint64_t, absl::Hash<std::uint64_t>,
                                   std::equal_to<std::uint64_t>, TLargeAllocator<std::uint64_t>>;
  EXPECT_EXIT(
      {
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());  // no heap given back
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        const rlim_t unlimited = limit.rlim_cur;
        limit.rlim_cur = MappedBytes() + (std::size_t{64} << 20);
        setrlimit(RLIMIT_AS, &limit);
        std::optional<TSet> table(std::in_place);
        bool failed = false;
        try {
          for (std::uint64_t i = 0;; ++i) table->insert(i);
        } catch (const std::bad_alloc&) {
          failed = true;
        }
        limit.rlim_cur = unlimited;
        setrlimit(RLIMIT_AS, &limit);
        const std::size_t growingTo = table->capacity() * (sizeof(std::uint64_t) + 1);
        FillAddressGaps();
        const std::size_t before = MappedBytes();
        table.reset();
        const std::size_t freed = before - MappedBytes();
        std::exit(failed && freed > 0 && freed < growingTo ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

#ifndef _WIN32
// A cancel the test requests from its own thread.
class TCancelFlag : public TCountObserver {
 public:
  bool CancelRequested() override { return Cancel.load(); }
  std::atomic<bool> Cancel{false};
};

enum class TWait { NoWriter, IdleWriter, EndlessDevice };

struct TWaitCase {
  const char* name;
  TWait wait;
};

class WaitingInputTest : public ::testing::TestWithParam<TWaitCase> {};

// A cancel ends the count within a second, whether it waits to open the file, waits for bytes
// that do not come, or reads without end.
TEST_P(WaitingInputTest, CancelEndsTheCountWithinASecond) {
  const TWaitCase& c = GetParam();
  TFixture fixture;
  test::TFifo fifo((fixture.folder / "fifo").string());
  ASSERT_TRUE(fifo.Made());
  if (c.wait == TWait::IdleWriter) fifo.OpenIdleWriter();
  const std::string file = c.wait == TWait::EndlessDevice ? "/dev/zero" : fifo.Path;
  TCancelFlag observer;
  TCountSettings settings;
  auto count =
      std::async(std::launch::async, [&] { return CountCorpus({file}, settings, observer); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  observer.Cancel.store(true);
  const bool ended = count.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
  // A count that did not end is let go, so that the test ends; one of a device without end only
  // the end of the test program can stop.
  if (!ended) fifo.ComeAndGo();
  EXPECT_TRUE(ended);
  const test::TTimeLimit limit("WaitingInputTest: a cancelled count of " + file);
  EXPECT_EQ(count.get().Status, TCountStatus::Cancelled);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WaitingInputTest,
                         ::testing::Values(TWaitCase{"FifoWithoutWriter", TWait::NoWriter},
                                           TWaitCase{"FifoWhoseWriterWritesNothing",
                                                     TWait::IdleWriter},
                                           TWaitCase{"DevZero", TWait::EndlessDevice}),
                         test::CaseName<TWaitCase>);

// Writes `bytes` into the FIFO a little at a time, once `delay` has passed: the byte-order mark
// in three writes, then pieces of 4 kB with pauses between some of them.
void WriteLate(const std::string& fifo, const std::string& bytes, std::chrono::milliseconds delay) {
  // A reader that went away must fail the test's comparison, not end the test by SIGPIPE.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  std::this_thread::sleep_for(delay);
  // Without waiting: with no reader (a count that has ended already), there is nothing to do.
  const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) return;
  fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) & ~O_NONBLOCK);
  std::size_t at = 0;
  for (int i = 0; at < bytes.size(); ++i) {
    const std::size_t size = i < 3 ? 1 : std::min<std::size_t>(4096, bytes.size() - at);
    const ssize_t wrote = write(writer, bytes.data() + at, size);
    if (wrote <= 0) break;
    at += static_cast<std::size_t>(wrote);
    if (i < 3 || i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  close(writer);
}

// A FIFO that gets its writer only after the count has begun is read to the writer's end: it
// gives the figures of the same bytes in a regular file, as the second of two files (its
// byte-order mark skipped though it comes one byte at a time). A writer that writes nothing is
// an empty file.
TEST(WaitingInputTest, FifoWhoseWriterComesLateIsCountedWhole) {
  TFixture fixture;
  const std::string first = fixture.Write("first", Corpus(TInputFormat::Text, true, 2000));
  for (const std::string& bytes : {Corpus(TInputFormat::Text, true, 20000), std::string()}) {
    const std::string regular = fixture.Write("regular", bytes);
    test::TFifo fifo((fixture.folder / "fifo").string());
    ASSERT_TRUE(fifo.Made());
    TCancelFlag observer;
    TCountSettings settings;
    settings.PieceSize = 1000;
    std::thread writer(WriteLate, fifo.Path, bytes, std::chrono::milliseconds(300));
    TCountResult late;
    {
      // A count that misses the writer's end reads on for ever, and one that stops reading
      // leaves the writer blocked.
      const test::TTimeLimit limit(
          "WaitingInputTest.FifoWhoseWriterComesLateIsCountedWhole: "
          "the count of a FIFO of " +
          std::to_string(bytes.size()) + " bytes and its writer");
      late = CountCorpus({first, fifo.Path}, settings, observer);
      writer.join();
    }
    const TCountResult plain = CountCorpus({first, regular}, settings, observer);
    ASSERT_EQ(late.Status, TCountStatus::Counted);
    ASSERT_EQ(plain.Status, TCountStatus::Counted);
    EXPECT_GT(plain.Tokens, 2000u);
    EXPECT_EQ(late.Tokens, plain.Tokens) << bytes.size() << " bytes";
    EXPECT_EQ(late.Types, plain.Types);
    EXPECT_EQ(late.Hapax, plain.Hapax);
    EXPECT_EQ(late.ReplacedBytes, plain.ReplacedBytes);
  }
}

// Every file is opened before any is read: a name that does not open stops the count at once,
// even behind a FIFO that no writer has opened yet.
TEST(WaitingInputTest, FileThatDoesNotOpenStopsTheCountBeforeAnyRead) {
  TFixture fixture;
  test::TFifo fifo((fixture.folder / "fifo").string());
  ASSERT_TRUE(fifo.Made());
  TCancelFlag observer;
  TCountSettings settings;
  const std::string missing = (fixture.folder / "missing").string();
  auto count = std::async(std::launch::async, [&] {
    return CountCorpus({fifo.Path, missing}, settings, observer);
  });
  const bool ended = count.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  if (!ended) fifo.ComeAndGo();  // lets a count that waits for the FIFO end, so that the test ends
  EXPECT_TRUE(ended);
  const TCountResult result = count.get();
  EXPECT_EQ(result.Status, TCountStatus::CannotOpen);
  EXPECT_EQ(result.File, 1u);
  EXPECT_EQ(result.SystemError, ENOENT);
}

// Says when reading began, which is after every file was tried.
class TReadingSeen : public TCancelFlag {
 public:
  void Progress(std::uint64_t, std::uint64_t) override { Reading.store(true); }
  // Whether reading began within five seconds.
  bool WaitForReading() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Reading.load() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Reading.load();
  }
  std::atomic<bool> Reading{false};
};

// A regular file is opened again when its turn comes, not held open from the start: one removed
// while the count waits for the FIFO before it cannot be opened then, and says so. It is removed
// once the first file was read, so that every file has surely been tried by then.
TEST(WaitingInputTest, RegularFileIsOpenedWhenItsTurnComes) {
  TFixture fixture;
  test::TFifo fifo((fixture.folder / "fifo").string());
  ASSERT_TRUE(fifo.Made());
  const std::string removed = fixture.Write("removed", "one two\n");
  const std::string kept = fixture.Write("kept", "three\n");
  TReadingSeen observer;
  TCountSettings settings;
  auto count = std::async(std::launch::async, [&] {
    return CountCorpus({kept, fifo.Path, removed}, settings, observer);
  });
  EXPECT_TRUE(observer.WaitForReading());
  std::filesystem::remove(removed);
  fifo.ComeAndGo();
  const bool ended = count.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!ended) observer.Cancel.store(true);
  ASSERT_TRUE(ended);
  const TCountResult result = count.get();
  EXPECT_EQ(result.Status, TCountStatus::CannotOpen);
  EXPECT_EQ(result.File, 2u);
  EXPECT_EQ(result.SystemError, ENOENT);
}

// A fault in what was read comes before a later file that no longer opens or reads, on one
// counting thread and on several.
TEST(WaitingInputTest, FaultBeforeAFileThatNoLongerOpensIsTheOneReported) {
  for (const unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    TFixture fixture;
    test::TFifo fifo((fixture.folder / "fifo").string());
    ASSERT_TRUE(fifo.Made());
    const std::string malformed = fixture.Write("malformed", "a\t1\nno tab\n");
    const std::string removed = fixture.Write("removed", "b\t2\n");
    TReadingSeen observer;
    TCountSettings settings;
    settings.Format = TInputFormat::FrequencyList;
    settings.Threads = threads;
    auto count = std::async(std::launch::async, [&] {
      return CountCorpus({malformed, fifo.Path, removed}, settings, observer);
    });
    EXPECT_TRUE(observer.WaitForReading());
    std::filesystem::remove(removed);
    fifo.ComeAndGo();
    const bool ended = count.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) observer.Cancel.store(true);
    ASSERT_TRUE(ended);
    const TCountResult result = count.get();
    EXPECT_EQ(result.Status, TCountStatus::MalformedLine);
    EXPECT_EQ(result.File, 0u);
    EXPECT_EQ(result.Line, 2u);
  }
}
#endif

// A size that the header, the alignment or a count of elements would wrap round to a small one
// must be refused, not handed out as an array of a few bytes.
TEST(TypeTableTest, SizeBeyondTheAddressSpaceIsRefused) {
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  for (const std::size_t bytes :
       {kMost, kMost - 15, kMost - 4096, kMost - (std::size_t{2} << 20)}) {
    EXPECT_THROW(AllocateLarge(bytes, false), std::bad_alloc) << bytes;
  }
  TLargeAllocator<std::uint64_t> allocator;
  EXPECT_THROW(allocator.allocate(kMost / sizeof(std::uint64_t) + 2), std::bad_alloc);
}

}  // namespace
}  // namespace quorsel
