// The counting library itself: a corpus cut into many small pieces, counted on one thread or on
// several, gives the figures, fault lines and replacement offsets of the corpus read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "corpus/CorpusCount.h"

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
                   unsigned threads, std::size_t chunk) {
  TNoObserver observer;
  TCountSettings settings;
  settings.Format = format;
  settings.FoldCase = fold;
  settings.Threads = threads;
  settings.ChunkBytes = chunk;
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
  for (const auto& [threads, chunk] : {std::pair{1u, 1 << 20}, {2u, 64}, {2u, 3}}) {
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

TEST(ChunkSplitTest, CountsBeyondTwoToThe53InAllAreAnError) {
  TFixture fixture;
  const std::string list = fixture.Write("list", "a\t9007199254740992\nb\t1\n");
  EXPECT_EQ(Count({list}, TInputFormat::FrequencyList, false, 2, 8).Status,
            TCountStatus::TooManyTokens);
}

}  // namespace
}  // namespace quorsel
