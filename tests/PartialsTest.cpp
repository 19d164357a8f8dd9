// The count on many machines through the real binary: shards counted into part files, the parts
// merged, the shares combined, against the count of the same files on one machine byte for byte;
// the part files' documented layout; and every refusal of files that do not belong together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CorpusFolder.h"
#include "Fortunes.h"
#include "ProcessRun.h"
#include "TestSupport.h"
#include "corpus/Partials.h"

namespace quorsel {
namespace {

using test::TCorpusFolder;
using TRun = test::TProcessResult;

TRun RunCli(const std::vector<std::string>& args) {
  return test::RunProcess(QUORSEL_CLI_PATH, args);
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs the three steps over `shards` (groups of files, in the corpus's order) with `parts`
// parts, each step with `options`, in `folder`; the combination's run. A step before it that
// fails fails the test.
TRun CountOnManyMachines(const std::vector<std::string>& options,
                         const std::vector<std::vector<std::string>>& shards, std::uint32_t parts,
                         const TCorpusFolder& folder) {
  std::vector<std::string> shardFolders;
  for (std::size_t s = 0; s < shards.size(); ++s) {
    shardFolders.push_back(folder.Path("shard-" + std::to_string(s)));
    const TRun shard = RunCli(Joined(
        Joined({"--count", "--partials=" + shardFolders.back(), "--parts=" + std::to_string(parts)},
               options),
        shards[s]));
    EXPECT_EQ(shard.Status, 0) << shard.Err;
  }
  std::vector<std::string> shares;
  for (std::uint32_t k = 0; k < parts; ++k) {
    shares.push_back(folder.Path("share-" + std::to_string(k)));
    const TRun merge = RunCli(
        Joined(Joined({"--count", "--merge-part=" + std::to_string(k), "--share=" + shares.back()},
                      options),
               shardFolders));
    EXPECT_EQ(merge.Status, 0) << merge.Err;
    EXPECT_EQ(merge.Out, "");
  }
  return RunCli(Joined(Joined({"--count", "--combine"}, options), shares));
}

// A made-up corpus of many files: words of a skewed distribution, some longer than a table key
// holds in place, some differing only in case or in composition (e + U+0301 against é), some
// found in one file alone, one file of several megabytes, with
// CR LF line ends in some files, a byte-order mark in the second, and an empty file.
std::vector<std::string> GeneratedCorpus(const TCorpusFolder& folder, const std::string& format) {
  static const std::vector<std::string> kStems = {"the",
                                                  "The",
                                                  "of",
                                                  "café",
                                                  "cafe\xCC\x81",
                                                  "Příliš",
                                                  "příliš",
                                                  "žluťoučký",
                                                  "ŽLUŤOUČKÝ",
                                                  "kůň",
                                                  "a",
                                                  "b",
                                                  "antidisestablishmentarianism",
                                                  "Antidisestablishmentarianism",
                                                  "ü",
                                                  "straße",
                                                  "STRASSE",
                                                  "counterrevolutionaries",
                                                  "x",
                                                  "zebra"};
  std::mt19937_64 random(20261231);
  std::vector<std::string> files;
  for (int f = 0; f < 40; ++f) {
    std::string bytes = f == 1 ? "\xEF\xBB\xBF" : "";
    const char* lineEnd = f % 3 == 0 ? "\r\n" : "\n";
    // File 20 is large, and in running text one line: a shard of several pieces, each cut at a
    // word boundary.
    const int tokens = f == 7 ? 0 : f == 20 ? 400000 : 150 + static_cast<int>(random() % 400);
    std::map<std::string, std::uint64_t> list;
    for (int t = 0; t < tokens; ++t) {
      // Skewed: low numbers far more often, so that there are frequent types and hapax legomena.
      const std::uint64_t r = random() % 1000;
      const std::uint64_t pick = r * r * r / 1000000;  // 0 .. 996, mostly small
      std::string word = kStems[pick % kStems.size()];
      if (pick >= kStems.size()) word += std::to_string(pick / kStems.size());
      // A word of this file alone, once, twice or three times: hapax legomena of a shard that
      // stay so, and types whose both first positions lie in one shard.
      if (t % 40 == 39 && t / 40 <= f % 3) word = "only" + std::to_string(f);
      // New words all through the large file, some of them twice: types first and second seen
      // in each of its pieces.
      if (f == 20 && t % 997 == 0) word = "late" + std::to_string(t / 997 % 300);
      if (format == "frequency-list") {
        ++list[word];
      } else if (format == "vertical") {
        bytes += word + "\tpos" + lineEnd;
        if (t % 50 == 0) bytes += std::string("<s>") + lineEnd;
      } else {
        bytes += word + (t % 12 == 11 && f != 20 ? std::string(".") + lineEnd : std::string(" "));
      }
    }
    for (const auto& [item, count] : list) bytes += item + "\t" + std::to_string(count) + lineEnd;
    files.push_back(folder.Write("file-" + std::to_string(f) + ".txt", bytes));
  }
  return files;
}

enum class TCorpus { Fortunes, Generated };

struct TManyMachinesCase {
  const char* name;
  TCorpus corpus;
  const char* format;
  std::vector<std::string> options;
  std::uint32_t parts;
  bool fileAShard;  // each file its own shard, or the files in four shards
};

void PrintTo(const TManyMachinesCase& c, std::ostream* out) { *out << c.name; }

class ManyMachinesTest : public ::testing::TestWithParam<TManyMachinesCase> {};

TEST_P(ManyMachinesTest, PrintsWhatTheCountOnOneMachinePrints) {
  const TManyMachinesCase& c = GetParam();
  TCorpusFolder folder;
  std::vector<std::string> files;
  if (c.corpus == TCorpus::Fortunes) {
    files = test::Fortunes();
    if (files.size() < 5) GTEST_SKIP() << "Debian's fortunes are not installed";
  } else {
    files = GeneratedCorpus(folder, c.format);
  }
  std::vector<std::vector<std::string>> shards;
  if (c.fileAShard) {
    for (const std::string& file : files) shards.push_back({file});
  } else {
    shards.resize(4);
    for (std::size_t f = 0; f < files.size(); ++f) shards[f * 4 / files.size()].push_back(files[f]);
  }
  const std::vector<std::string> options =
      Joined({std::string("--input-format=") + c.format}, c.options);
  const TRun single = RunCli(Joined(Joined({"--count"}, options), files));
  ASSERT_EQ(single.Status, 0) << single.Err;
  const TRun combined = CountOnManyMachines(options, shards, c.parts, folder);
  EXPECT_EQ(combined.Status, single.Status) << combined.Err;
  EXPECT_EQ(combined.Out, single.Out);
  // The warnings of figures of 0 and the fit's quarters come from the combination; the fortunes
  // hold no invalid UTF-8, whose warnings would come from the shards.
  EXPECT_EQ(combined.Err, single.Err);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ManyMachinesTest,
    ::testing::Values(
        TManyMachinesCase{"FortunesFigures", TCorpus::Fortunes, "text", {}, 5, true},
        TManyMachinesCase{"FortunesCurve201", TCorpus::Fortunes, "text", {"--curve=201"}, 5, true},
        TManyMachinesCase{"FortunesFit", TCorpus::Fortunes, "text", {"--fit"}, 3, false},
        TManyMachinesCase{"FortunesCheck", TCorpus::Fortunes, "text", {"--check"}, 4, false},
        TManyMachinesCase{"FortunesCheckAt",
                          TCorpus::Fortunes,
                          "text",
                          {"--check", "--check-at=0.3,0.6"},
                          2,
                          false},
        TManyMachinesCase{"FortunesSpectrum", TCorpus::Fortunes, "text", {"--spectrum"}, 7, false},
        TManyMachinesCase{"FortunesFoldedNormalizedSpectrum",
                          TCorpus::Fortunes,
                          "text",
                          {"--fold-case", "--normalize", "--spectrum"},
                          3,
                          false},
        TManyMachinesCase{"FortunesOnePart", TCorpus::Fortunes, "text", {"--curve=201"}, 1, false},
        TManyMachinesCase{"GeneratedFigures", TCorpus::Generated, "text", {}, 6, true},
        TManyMachinesCase{
            "GeneratedCurve201", TCorpus::Generated, "text", {"--curve=201"}, 6, true},
        TManyMachinesCase{"GeneratedFit", TCorpus::Generated, "text", {"--fit"}, 3, true},
        TManyMachinesCase{"GeneratedCheck", TCorpus::Generated, "text", {"--check"}, 3, true},
        TManyMachinesCase{"GeneratedFoldedCurve",
                          TCorpus::Generated,
                          "text",
                          {"--fold-case", "--curve=201"},
                          4,
                          true},
        TManyMachinesCase{"GeneratedNormalizedSpectrum",
                          TCorpus::Generated,
                          "text",
                          {"--normalize", "--spectrum"},
                          4,
                          true},
        TManyMachinesCase{
            "VerticalCurve201", TCorpus::Generated, "vertical", {"--curve=201"}, 5, true},
        TManyMachinesCase{"VerticalFoldedNormalizedSpectrum",
                          TCorpus::Generated,
                          "vertical",
                          {"--fold-case", "--normalize", "--spectrum"},
                          5,
                          false},
        TManyMachinesCase{
            "FrequencyListFigures", TCorpus::Generated, "frequency-list", {}, 5, true},
        TManyMachinesCase{"FrequencyListFoldedNormalized",
                          TCorpus::Generated,
                          "frequency-list",
                          {"--fold-case", "--normalize"},
                          2,
                          false}),
    test::CaseName<TManyMachinesCase>);

// Parts with no type at all, and a shard with no token, are parts and shards like any other.
TEST(PartialsTest, EmptyPartsAndAnEmptyShard) {
  TCorpusFolder folder;
  const std::vector<std::vector<std::string>> shards = {{folder.Write("a.txt", "one two one")},
                                                        {folder.Write("b.txt", "")},
                                                        {folder.Write("c.txt", "three two")}};
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"--spectrum"}, {"--curve=201"}}) {
    const TRun combined = CountOnManyMachines(options, shards, 12, folder);
    EXPECT_EQ(combined.Status, 0) << combined.Err;
    EXPECT_EQ(combined.Out, RunCli(Joined(Joined({"--count"}, options),
                                          {shards[0][0], shards[1][0], shards[2][0]}))
                                .Out);
  }
}

// The hash that picks a type's part is part of the file format: these values were worked out
// apart from the program (FNV-1a, then SplitMix64's finish), and no build may change them.
TEST(PartialsTest, TypeHashIsTheSameInEveryBuild) {
  const std::vector<std::tuple<std::string, std::uint64_t, std::uint32_t>> cases = {
      {"", 0xf52a15e9a9b5e89bu, 6},
      {"a", 0x02c0bdbf481420f8u, 0},
      {"the", 0x901962260b6a34d5u, 3},
      {"Žluťoučký", 0xb2320be69c47649du, 4},
      {std::string(40, 'a'), 0x410fd66ebbee682fu, 1},
  };
  for (const auto& [type, hash, partOfSeven] : cases) {
    EXPECT_EQ(StableTypeHash(type), hash) << type;
    EXPECT_EQ(PartOf(hash, 7), partOfSeven) << type;
  }
}

std::uint64_t Le(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The part file as the documentation sets it out, read here by its own reader: a shard of
// "b a b c" and a second of "c", both folded, so that the second's positions start at 0 again.
TEST(PartialsTest, PartFileIsLaidOutAsDocumented) {
  TCorpusFolder folder;
  const std::string corpus = folder.Write("a.txt", "B a b C");
  ASSERT_EQ(
      RunCli({"--count", "--fold-case", "--partials=" + folder.Path("p"), "--parts=1", corpus})
          .Status,
      0);
  const std::string bytes = ReadAll(folder.Path("p/part-0.qsp"));
  ASSERT_GE(bytes.size(), 40u);
  EXPECT_EQ(bytes.substr(0, 8), "QRSLPART");
  EXPECT_EQ(Le(bytes, 8, 4), kPartialsVersion);
  EXPECT_EQ(Le(bytes, 12, 4), 0x100u);  // text, folded, not normalised
  EXPECT_EQ(Le(bytes, 16, 4), 1u);      // parts
  EXPECT_EQ(Le(bytes, 20, 4), 0u);      // this part
  EXPECT_EQ(Le(bytes, 24, 8), 4u);      // the shard's tokens
  EXPECT_EQ(Le(bytes, 32, 8), 3u);      // types in this file
  std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> types;
  std::size_t at = 40;
  for (int t = 0; t < 3; ++t) {
    ASSERT_LE(at + 4, bytes.size());
    const auto length = static_cast<std::size_t>(Le(bytes, at, 4));
    const std::string type = bytes.substr(at + 4, length);
    at += 4 + length;
    ASSERT_LE(at + 24, bytes.size());
    types[type] = {Le(bytes, at, 8), Le(bytes, at + 8, 8), Le(bytes, at + 16, 8)};
    at += 24;
  }
  EXPECT_EQ(at, bytes.size());
  const std::uint64_t none = ~std::uint64_t{0};
  using T = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
  EXPECT_EQ(types["b"], T(2, 0, 2));
  EXPECT_EQ(types["a"], T(1, 1, none));
  EXPECT_EQ(types["c"], T(1, 3, none));
}

void PutLe(std::string& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A part file written here by the documented layout: text, one part, its types with their
// count, first and second position.
std::string PartFile(
    std::uint64_t tokens,
    const std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint64_t>>&
        types) {
  std::string bytes = "QRSLPART";
  PutLe(bytes, kPartialsVersion, 4);
  PutLe(bytes, 0, 4);
  PutLe(bytes, 1, 4);
  PutLe(bytes, 0, 4);
  PutLe(bytes, tokens, 8);
  PutLe(bytes, types.size(), 8);
  for (const auto& [type, times, first, second] : types) {
    PutLe(bytes, type.size(), 4);
    bytes += type;
    PutLe(bytes, times, 8);
    PutLe(bytes, first, 8);
    PutLe(bytes, second, 8);
  }
  return bytes;
}

// Shards of more tokens than a position within a piece holds (2^32): a shard's positions are
// moved on whole, past the 2 * 2^32 + 10 tokens of the first shard. x first occurs at 2^32 + 4 in
// the first shard and at 0 in the second, y only at 2^32 + 4 in the second, and z at 7 and at
// the first shard's last token.
TEST(PartialsTest, ShardsOfMoreThanFourBillionTokens) {
  TCorpusFolder folder;
  const std::uint64_t piece = std::uint64_t{1} << 32;
  const std::uint64_t first = 2 * piece + 10;
  const std::uint64_t none = ~std::uint64_t{0};
  std::filesystem::create_directory(folder.Path("a"));
  std::filesystem::create_directory(folder.Path("b"));
  folder.Write("a/part-0.qsp",
               PartFile(first, {{"x", 1, piece + 4, none}, {"z", 2, 7, first - 1}}));
  folder.Write("b/part-0.qsp", PartFile(2 * piece, {{"x", 1, 0, none}, {"y", 1, piece + 4, none}}));
  const TRun merged =
      RunCli({"--count", "--curve=5", "--merge-part=0", "--share=" + folder.Path("share"),
              folder.Path("a"), folder.Path("b")});
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  const TRun curve = RunCli({"--count", "--curve=5", "--combine", folder.Path("share")});
  EXPECT_EQ(curve.Status, 0) << curve.Err;
  // Corpus positions: z 7 and 8589934601, x 4294967300 and 8589934602, y 12884901902.
  EXPECT_EQ(curve.Out,
            "tokens,types,hapax\n"
            "0,0,0\n"
            "4294967298,1,1\n"
            "8589934597,2,2\n"
            "12884901895,2,0\n"
            "17179869194,3,1\n");
}

// A shard step run again over the same folder, as an engine retries a task whose machine died,
// replaces its files and leaves nothing else: no temporary file, whatever an earlier run left.
TEST(PartialsTest, ShardStepRunAgainReplacesItsParts) {
  TCorpusFolder folder;
  const std::string a = folder.Write("a.txt", "one two two three");
  const std::string b = folder.Write("b.txt", "three four");
  const std::string shard = folder.Path("shard");
  ASSERT_EQ(RunCli({"--count", "--partials=" + shard, "--parts=2", b}).Status, 0);
  folder.Write("shard/part-0.qsp.partial-12345", "what a killed run left");
  ASSERT_EQ(RunCli({"--count", "--partials=" + shard, "--parts=2", a}).Status, 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(shard)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"part-0.qsp", "part-0.qsp.partial-12345", "part-1.qsp"}));
  for (const std::string part : {"0", "1"}) {
    ASSERT_EQ(
        RunCli({"--count", "--merge-part=" + part, "--share=" + folder.Path("s" + part), shard})
            .Status,
        0);
  }
  const TRun combined = RunCli({"--count", "--combine", folder.Path("s0"), folder.Path("s1")});
  EXPECT_EQ(combined.Out, RunCli({"--count", a}).Out);
}

// Two shards of three parts, merged and combined with the settings they were counted with, and
// then one thing put wrong.
class PartialsRefusalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = folder_.Write("a.txt", "alpha beta gamma delta beta epsilon zeta eta theta");
    b_ = folder_.Write("b.txt", "beta iota kappa lambda alpha mu nu xi omicron pi");
    Shard(0, a_, {});
    Shard(1, b_, {});
    for (std::uint32_t k = 0; k < 3; ++k) {
      const TRun merged = Merge(k, {}, {Dir(0), Dir(1)});
      ASSERT_EQ(merged.Status, 0) << merged.Err;
    }
  }
  std::string Dir(int s) const { return folder_.Path("shard-" + std::to_string(s)); }
  std::string Part(int s, int k) const { return Dir(s) + "/" + PartFileName(k); }
  std::string Share(int k) const { return folder_.Path("share-" + std::to_string(k)); }
  void Shard(int s, const std::string& file, const std::vector<std::string>& options,
             const std::string& parts = "3") {
    const TRun run = RunCli(
        Joined(Joined({"--count", "--partials=" + Dir(s), "--parts=" + parts}, options), {file}));
    ASSERT_EQ(run.Status, 0) << run.Err;
  }
  TRun Merge(std::uint32_t k, const std::vector<std::string>& options,
             const std::vector<std::string>& dirs) {
    return RunCli(Joined(
        Joined({"--count", "--merge-part=" + std::to_string(k), "--share=" + Share(k)}, options),
        dirs));
  }
  TRun Combine(const std::vector<std::string>& options, const std::vector<std::string>& shares) {
    return RunCli(Joined(Joined({"--count", "--combine"}, options), shares));
  }
  void Patch(const std::string& path, std::size_t at, char byte) {
    std::string bytes = ReadAll(path);
    bytes[at] = byte;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  void Expect(const TRun& run, const std::string& message) {
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "quorsel-cli: " + message + "\n");
  }

  TCorpusFolder folder_;
  std::string a_, b_;
};

TEST_F(PartialsRefusalTest, TheCombinationIsTheCountWhenNothingIsWrong) {
  const TRun combined = Combine({}, {Share(0), Share(1), Share(2)});
  EXPECT_EQ(combined.Status, 0) << combined.Err;
  EXPECT_EQ(combined.Out, RunCli({"--count", a_, b_}).Out);
}

TEST_F(PartialsRefusalTest, PartOfAnotherVersion) {
  Patch(Part(1, 2), 8, 2);
  Expect(Merge(2, {}, {Dir(0), Dir(1)}),
         Part(1, 2) + " is of format version 2; this quorsel-cli reads version 1");
}

TEST_F(PartialsRefusalTest, ShareOfAnotherVersion) {
  Patch(Share(1), 9, 1);
  Expect(Combine({}, {Share(0), Share(1), Share(2)}),
         Share(1) + " is of format version 257; this quorsel-cli reads version 1");
}

TEST_F(PartialsRefusalTest, MergeWithOtherSettingsThanTheShards) {
  Expect(Merge(0, {"--fold-case"}, {Dir(0), Dir(1)}),
         Part(0, 0) +
             " was counted with --input-format=text, not with this command's "
             "--input-format=text --fold-case");
}

TEST_F(PartialsRefusalTest, ShardsOfMixedSettings) {
  Shard(1, b_, {"--normalize", "--input-format=vertical"});
  Expect(Merge(1, {}, {Dir(0), Dir(1)}),
         Part(1, 1) +
             " was counted with --input-format=vertical --normalize, not with this command's "
             "--input-format=text");
}

TEST_F(PartialsRefusalTest, CombineWithOtherSettingsThanTheShares) {
  Expect(Combine({"--input-format=frequency-list"}, {Share(0), Share(1), Share(2)}),
         Share(0) +
             " was counted with --input-format=text, not with this command's "
             "--input-format=frequency-list");
}

TEST_F(PartialsRefusalTest, MissingPartFile) {
  std::filesystem::remove(Part(0, 2));
  Expect(Merge(2, {}, {Dir(0), Dir(1)}), Part(0, 2) + ": No such file or directory");
}

TEST_F(PartialsRefusalTest, MissingShare) {
  Expect(Combine({}, {Share(0), Share(2)}), "no share of part 1 is given");
}

TEST_F(PartialsRefusalTest, ShareGivenTwice) {
  Expect(Combine({}, {Share(0), Share(1), Share(0), Share(2)}),
         Share(0) + " is a second share of part 0");
}

TEST_F(PartialsRefusalTest, ShardGivenTwice) {
  Expect(Merge(0, {}, {Dir(0), Dir(1), Dir(0)}),
         Dir(0) + " is given twice: each shard is merged once");
}

TEST_F(PartialsRefusalTest, PartUnderAnotherPartsName) {
  std::filesystem::copy_file(Part(1, 0), Part(1, 1),
                             std::filesystem::copy_options::overwrite_existing);
  Expect(Merge(1, {}, {Dir(0), Dir(1)}), Part(1, 1) + " holds part 0, not the part asked for");
}

TEST_F(PartialsRefusalTest, ShardOfAnotherNumberOfParts) {
  Shard(1, b_, {}, "4");
  Expect(Merge(0, {}, {Dir(0), Dir(1)}),
         Part(1, 0) + " is one of 4 parts, unlike the files before it");
}

TEST_F(PartialsRefusalTest, PartCutShortOrLonger) {
  const std::string whole = ReadAll(Part(0, 1));
  for (const std::string& bytes :
       {whole.substr(0, whole.size() - 3), whole.substr(0, 30), whole + "x"}) {
    std::ofstream(Part(0, 1), std::ios::binary | std::ios::trunc) << bytes;
    Expect(Merge(1, {}, {Dir(0), Dir(1)}), Part(0, 1) + " is cut short or damaged");
  }
}

TEST_F(PartialsRefusalTest, PositionOutsideItsShard) {
  // The first record's first position, made larger than the shard.
  const std::string bytes = ReadAll(Part(0, 0));
  ASSERT_GT(bytes.size(), 44u) << "part 0 of the first shard has no types";
  const auto length = static_cast<std::size_t>(Le(bytes, 40, 4));
  Patch(Part(0, 0), 40 + 4 + length + 8 + 7, 1);
  Expect(Merge(0, {}, {Dir(0), Dir(1)}), Part(0, 0) + " is cut short or damaged");
}

TEST_F(PartialsRefusalTest, NotAPartOrAShare) {
  Expect(Combine({}, {Share(0), a_, Share(2)}),
         a_ + " is not a part or a share of a count on many machines");
  Expect(Combine({}, {Part(0, 0)}),
         Part(0, 0) + " is not a part or a share of a count on many machines");
}

TEST_F(PartialsRefusalTest, ShareOfOtherShards) {
  const TRun merged = Merge(1, {}, {Dir(1), Dir(0)});
  ASSERT_EQ(merged.Status, 0) << merged.Err;
  Expect(Combine({}, {Share(0), Share(1), Share(2)}),
         Share(1) + " is a share of other shards than the first share");
}

// A curve of 3 points holds 3 of the prefixes that a fit asks for.
TEST_F(PartialsRefusalTest, SharesOfOtherPrefixes) {
  for (std::uint32_t k = 0; k < 3; ++k)
    ASSERT_EQ(Merge(k, {"--curve=3"}, {Dir(0), Dir(1)}).Status, 0);
  Expect(Combine({"--fit"}, {Share(0), Share(1), Share(2)}),
         Share(0) +
             " holds the figures of other prefixes: merge the parts with the --curve, --fit or "
             "--check of the combination");
  const TRun curve = Combine({"--curve=3"}, {Share(0), Share(1), Share(2)});
  EXPECT_EQ(curve.Out, RunCli({"--count", "--curve=3", a_, b_}).Out);
}

TEST(PartialsTest, TooManyTokensInAllShards) {
  TCorpusFolder folder;
  const std::string a = folder.Write("a.tsv", "x\t9007199254740000\n");
  const std::string b = folder.Write("b.tsv", "y\t1000\n");
  for (const auto& [file, dir] : {std::pair{a, "sa"}, std::pair{b, "sb"}}) {
    ASSERT_EQ(RunCli({"--count", "--input-format=frequency-list", "--partials=" + folder.Path(dir),
                      "--parts=1", file})
                  .Status,
              0);
  }
  const TRun merged =
      RunCli({"--count", "--input-format=frequency-list", "--merge-part=0",
              "--share=" + folder.Path("share"), folder.Path("sa"), folder.Path("sb")});
  EXPECT_EQ(merged.Status, 1);
  EXPECT_EQ(merged.Err, "quorsel-cli: the counts add up to more than 9007199254740992\n");
  EXPECT_EQ(merged.Err, RunCli({"--count", "--input-format=frequency-list", a, b}).Err);
}

// Part files whose fields claim more than the file holds or than the shard can have, read under
// a limit of address space: each is refused as damaged before the claim is believed, and a type
// of a gigabyte claimed in a file of a few bytes takes no gigabyte of memory.
TEST(PartialsTest, DamagedPartFilesAreRefusedWithoutBelievingTheirClaims) {
  // AddressSanitizer reserves more address space than the limit leaves: under it, no limit.
  const std::string limit = kUnderAddressSanitizer ? "" : "ulimit -v 300000 && ";
  const std::uint64_t none = ~std::uint64_t{0};
  std::string claimsAGigabyte = PartFile(10, {});
  claimsAGigabyte[32] = 1;  // one type
  PutLe(claimsAGigabyte, std::uint64_t{1} << 30, 4);
  claimsAGigabyte += "only a few bytes";
  std::string claimsManyTypes = PartFile(10, {{"x", 1, 0, none}});
  claimsManyTypes.replace(32, 8, std::string(8, '\xFF'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a type of 2^30 bytes", claimsAGigabyte},
      {"2^64 - 1 types", claimsManyTypes},
      {"a count above the shard's tokens", PartFile(10, {{"x", 11, 0, 1}})},
      {"a second position before the first", PartFile(10, {{"x", 2, 5, 4}})},
      {"a count of 2 without a second position", PartFile(10, {{"x", 2, 5, none}})},
  };
  for (const auto& [what, bytes] : cases) {
    TCorpusFolder folder;
    std::filesystem::create_directory(folder.Path("a"));
    const std::string part = folder.Write("a/part-0.qsp", bytes);
    const TRun run = test::RunProcess(
        "/bin/sh",
        {"-c", limit + "exec \"$0\" --count --jobs=1 --merge-part=0 --share=\"$1\" \"$2\"",
         QUORSEL_CLI_PATH, folder.Path("share"), folder.Path("a")});
    EXPECT_EQ(run.Status, 2) << what;
    EXPECT_EQ(run.Err, "quorsel-cli: " + part + " is cut short or damaged\n") << what;
  }
}

// In reading order a corpus position takes 48 bits: shards of up to 2^48 - 2 tokens in all are
// merged, and one token more is refused for what it is, not as a count past 2^53.
TEST(PartialsTest, TooManyTokensForReadingOrder) {
  TCorpusFolder folder;
  const std::uint64_t half = std::uint64_t{1} << 47;
  std::filesystem::create_directory(folder.Path("a"));
  std::filesystem::create_directory(folder.Path("b"));
  folder.Write("a/part-0.qsp", PartFile(half, {{"x", 1, half - 1, ~std::uint64_t{0}}}));
  for (const std::uint64_t second : {half - 2, half - 1}) {
    folder.Write("b/part-0.qsp", PartFile(second, {{"x", 1, second - 1, ~std::uint64_t{0}}}));
    const TRun merged = RunCli({"--count", "--merge-part=0", "--share=" + folder.Path("share"),
                                folder.Path("a"), folder.Path("b")});
    if (second == half - 2) {
      ASSERT_EQ(merged.Status, 0) << merged.Err;
      EXPECT_EQ(RunCli({"--count", "--combine", folder.Path("share")}).Out,
                "--tokens=281474976710654 --types=1 --hapax=0\n");
    } else {
      EXPECT_EQ(merged.Status, 1);
      EXPECT_EQ(merged.Err,
                "quorsel-cli: the shards add up to more than 281474976710654 tokens, the most "
                "that a count in reading order holds\n");
    }
  }
}

// The share as the documentation sets it out, its digest worked out here from the shards'
// tokens: FNV-1a over their number and each one's tokens, without the finish of a type's hash.
TEST(PartialsTest, ShareIsLaidOutAsDocumented) {
  TCorpusFolder folder;
  const std::string a = folder.Write("a.txt", "B a b C");
  const std::string b = folder.Write("b.txt", "c d");
  for (const auto& [file, dir] : {std::pair{a, "sa"}, std::pair{b, "sb"}}) {
    ASSERT_EQ(
        RunCli({"--count", "--fold-case", "--partials=" + folder.Path(dir), "--parts=1", file})
            .Status,
        0);
  }
  ASSERT_EQ(RunCli({"--count", "--fold-case", "--curve=2", "--merge-part=0",
                    "--share=" + folder.Path("share"), folder.Path("sa"), folder.Path("sb")})
                .Status,
            0);
  const std::string bytes = ReadAll(folder.Path("share"));
  std::string digested;
  for (const std::uint64_t value : {2, 4, 2}) PutLe(digested, value, 8);
  std::uint64_t digest = 0xCBF29CE484222325u;
  for (const char c : digested) {
    digest ^= static_cast<unsigned char>(c);
    digest *= 0x100000001B3u;
  }
  // Header; types and hapax legomena; the sizes 0 and 6 with their figures; the spectrum.
  const std::vector<std::uint64_t> fields = {1, 0x100, 1, 0, 6, digest, 4, 2, 2, 0,
                                             0, 0,     6, 4, 2, 2,      1, 2, 2, 2};
  ASSERT_EQ(bytes.size(), 8 + 4 * 4 + 8 * (fields.size() - 4));
  EXPECT_EQ(bytes.substr(0, 8), "QRSLSHAR");
  std::size_t at = 8;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int size = i < 4 ? 4 : 8;
    EXPECT_EQ(Le(bytes, at, size), fields[i]) << "field " << i;
    at += static_cast<std::size_t>(size);
  }
}

TEST(PartialsTest, UsageErrorsNameWhatIsWrong) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--count", "--partials=d", "a.txt"}, "--partials and --parts go together"},
      {{"--count", "--parts=3", "a.txt"}, "--partials and --parts go together"},
      {{"--count", "--partials=d", "--parts=0", "a.txt"}, "--parts takes from 1 to 65536 parts"},
      {{"--count", "--partials=d", "--parts=65537", "a.txt"},
       "--parts takes from 1 to 65536 parts"},
      {{"--count", "--merge-part=1", "d"}, "--merge-part and --share go together"},
      {{"--count", "--merge-part=1", "--share=s"}, "--merge-part needs the shards' folders"},
      {{"--count", "--combine"}, "--combine needs the shares"},
      {{"--count", "--combine", "--partials=d", "--parts=2", "s"},
       "--partials, --merge-part and --combine exclude each other"},
      {{"--partials=d", "--parts=2", "a.txt"}, "--partials needs --count"},
  };
  for (const auto& [args, message] : cases) {
    const TRun run = RunCli(args);
    EXPECT_EQ(run.Status, 2) << args[1];
    EXPECT_EQ(test::Lines(run.Err).front(), "quorsel-cli: " + message) << args[1];
  }
}

}  // namespace
}  // namespace quorsel
