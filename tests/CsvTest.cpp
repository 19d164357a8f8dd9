// The batch's CSV: what its reader takes from a field and its writer makes of it, for the awkward
// fields users send (doubled quotes, line breaks, CR LF inside quotes), every kind of line end,
// a quote never closed, and the choice of the separator from the header row.
#include "command/Csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "command/Batch.h"

namespace quorsel {
namespace {

// The rows of `text` after its header, and the separator the header gave.
struct TRead {
  char separator = '\0';
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

TRead ReadCsv(const std::string& text) {
  std::istringstream in(text);
  TCsvReader reader(in);
  TRead read;
  if (!reader.ReadHeader(read.header)) return read;
  read.separator = reader.Separator();
  for (std::vector<std::string> row; reader.ReadRow(row);) read.rows.push_back(row);
  return read;
}

struct TFieldCase {
  const char* name;
  std::string written;  // one row as the writer writes it, with its line feed
  std::vector<std::string> fields;
};

class CsvFieldTest : public ::testing::TestWithParam<TFieldCase> {};

TEST_P(CsvFieldTest, ReadAndWrittenBackByteForByte) {
  const TFieldCase& c = GetParam();
  const TRead read = ReadCsv("label,planned-tokens\n" + c.written);
  ASSERT_EQ(read.rows.size(), 1u);
  EXPECT_EQ(read.rows[0], c.fields);
  EXPECT_EQ(CsvLine(c.fields, ','), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CsvFieldTest,
    ::testing::Values(
        // A doubled quote is one quote in the field, and one quote is doubled again.
        TFieldCase{"DoubledQuotes", "\"say \"\"hi\"\"\",1\n", {"say \"hi\"", "1"}},
        TFieldCase{"OnlyAQuote", "\"\"\"\",1\n", {"\"", "1"}},
        // A line break alone, without any separator, is enough to need the quotes.
        TFieldCase{"LineBreakWithoutSeparator", "\"first\nsecond\",1\n", {"first\nsecond", "1"}},
        TFieldCase{"CrLfInsideQuotes", "\"first\r\nsecond\",1\n", {"first\r\nsecond", "1"}},
        // A line end of CR LF is no part of the last field; a CR inside its quotes is.
        TFieldCase{"CrAtTheEndInsideQuotes", "1,\"first\r\"\n", {"1", "first\r"}},
        TFieldCase{"SeparatorInside", "\"a,b\",1\n", {"a,b", "1"}},
        TFieldCase{"PlainFieldsStayBare", "plain text,1\n", {"plain text", "1"}},
        TFieldCase{"EmptyFields", ",\n", {"", ""}}),
    test::CaseName<TFieldCase>);

// Lines may end with CR LF, after a bare field or a quoted one, and at the end of the input.
TEST(CsvReadTest, CrLfEndsTheLineAfterAnyField) {
  const TRead read = ReadCsv("a,b\r\n1,\"quoted\"\r\n\"quoted\",2\r\n3,4\r");
  EXPECT_EQ(read.header, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(read.rows,
            (std::vector<std::vector<std::string>>{{"1", "quoted"}, {"quoted", "2"}, {"3", "4"}}));
}

struct TLineEndCase {
  const char* name;
  std::string text;
  std::vector<std::vector<std::string>> rows;  // the header first
};

void PrintTo(const TLineEndCase& c, std::ostream* out) { *out << c.name; }

class CsvLineEndTest : public ::testing::TestWithParam<TLineEndCase> {};

// LF, CR LF and CR alone (as old Mac files end lines) each end a line, in the header too, and
// may be mixed; inside quotes each stays in the field as it is.
TEST_P(CsvLineEndTest, EveryKindEndsALine) {
  const TRead read = ReadCsv(GetParam().text);
  std::vector<std::vector<std::string>> rows = read.rows;
  rows.insert(rows.begin(), read.header);
  EXPECT_EQ(rows, GetParam().rows);
  EXPECT_EQ(read.separator, ',');
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, CsvLineEndTest,
    ::testing::Values(
        TLineEndCase{"CrAlone", "a,b\r1,2\r3,4\r", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        TLineEndCase{"CrAloneWithoutLastEnd", "a,b\r1,2", {{"a", "b"}, {"1", "2"}}},
        TLineEndCase{"CrAloneAfterAQuotedField",
                     "a,b\r\"x\",2\r3,\"y\"\r",
                     {{"a", "b"}, {"x", "2"}, {"3", "y"}}},
        TLineEndCase{"CrAloneInsideQuotesStays",
                     "a,b\r\"first\rsecond\",2\r",
                     {{"a", "b"}, {"first\rsecond", "2"}}},
        TLineEndCase{"MixedEnds",
                     "a,b\r1,2\r\n3,4\n5,6\r",
                     {{"a", "b"}, {"1", "2"}, {"3", "4"}, {"5", "6"}}},
        // Two CRs are an empty line, skipped as an empty line of LFs is; CR LF is one end.
        TLineEndCase{
            "EmptyLinesOfCr", "a,b\r\r1,2\r\n\r\n3,4", {{"a", "b"}, {"1", "2"}, {"3", "4"}}},
        // The separator is looked for in the header's line alone, not in the rows after a CR.
        TLineEndCase{"SeparatorFromTheFirstLineOnly", "a,b\r1;2\r", {{"a", "b"}, {"1;2"}}}),
    test::CaseName<TLineEndCase>);

struct TUnclosedCase {
  const char* name;
  std::string text;
  std::size_t rows;  // read before the quote
  std::uint64_t line;
};

void PrintTo(const TUnclosedCase& c, std::ostream* out) { *out << c.name; }

class CsvUnclosedQuoteTest : public ::testing::TestWithParam<TUnclosedCase> {};

// A quote that the input ends in before it is closed ends the rows, is no row itself, and is
// named by the line it opened in, counted with every kind of line end and with the line breaks
// inside quoted fields before it.
TEST_P(CsvUnclosedQuoteTest, NamesTheLineItOpenedIn) {
  std::istringstream in(GetParam().text);
  TCsvReader reader(in);
  std::vector<std::string> fields;
  std::size_t rows = 0;
  if (reader.ReadHeader(fields)) {
    while (reader.ReadRow(fields)) ++rows;
  }
  EXPECT_EQ(rows, GetParam().rows);
  EXPECT_EQ(reader.UnclosedQuoteLine(), GetParam().line);
  EXPECT_FALSE(reader.ReadRow(fields));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CsvUnclosedQuoteTest,
    ::testing::Values(TUnclosedCase{"InTheHeader", "\"a,b\n1,2\n", 0, 1},
                      TUnclosedCase{"InALaterRow", "a,b\n1,2\n3,\"4\n5,6\n7,8\n", 1, 3},
                      TUnclosedCase{"AfterCrLfAndCrEnds", "a,b\r\n1,2\r3,4\r\n\"5,6\r", 2, 4},
                      TUnclosedCase{"AfterLineBreaksInsideQuotes", "a,b\n\"x\r\ny\rz\",2\n\n3,\"4",
                                    1, 6},
                      TUnclosedCase{"QuoteOpenedAtTheEnd", "a,b\n1,2\n\"", 1, 3},
                      TUnclosedCase{"ClosedAtTheEndIsNoFault", "a,b\n1,\"2\"", 1, 0}),
    test::CaseName<TUnclosedCase>);

// Hands its text over a few bytes at a time, as a pipe does, and notes a read past the text's
// end: from a pipe whose writer has sent no more yet, that read would wait.
class TChunkedBuffer : public std::streambuf {
 public:
  TChunkedBuffer(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  bool AskedPastTheEnd() const { return askedPastTheEnd_; }

 protected:
  int_type underflow() override {
    if (at_ == text_.size()) {
      askedPastTheEnd_ = true;
      return traits_type::eof();
    }
    char* begin = text_.data() + at_;
    const std::size_t size = std::min(chunk_, text_.size() - at_);
    setg(begin, begin, begin + size);
    at_ += size;
    return traits_type::to_int_type(*begin);
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t at_ = 0;
  bool askedPastTheEnd_ = false;
};

// Read in pieces that split a CR from its LF, every line end gives the same rows and lines, and a
// row (the header too) is whole once its line end has come: the reader asks for no byte after it,
// which a pipe's writer may keep waiting while the row is due.
TEST(CsvReadTest, RowIsWholeAtItsLineEndInPiecesOfAnySize) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    const std::string rows = "a,b" + end + "1,\"x" + end + "y\"" + end + "2,3" + end;
    const std::vector<std::vector<std::string>> expected = {
        {"a", "b"}, {"1", "x" + end + "y"}, {"2", "3"}};
    for (const std::size_t chunk : {1, 2, 3, 64}) {
      const std::string where = "line end " + std::to_string(end.size()) + " bytes, " +
                                (end == "\r" ? "CR" : "LF") + ", pieces of " +
                                std::to_string(chunk);
      {
        TChunkedBuffer buffer("a,b" + end, chunk);
        std::istream in(&buffer);
        TCsvReader reader(in);
        std::vector<std::string> fields;
        ASSERT_TRUE(reader.ReadHeader(fields)) << where;
        EXPECT_FALSE(buffer.AskedPastTheEnd()) << where;
      }
      TChunkedBuffer buffer(rows, chunk);
      std::istream in(&buffer);
      TCsvReader reader(in);
      std::vector<std::vector<std::string>> read(1);
      ASSERT_TRUE(reader.ReadHeader(read[0])) << where;
      for (std::vector<std::string> row; reader.ReadRow(row);) {
        read.push_back(row);
        if (read.size() == expected.size()) {
          EXPECT_FALSE(buffer.AskedPastTheEnd()) << where;
        }
      }
      EXPECT_EQ(read, expected) << where;
      EXPECT_EQ(reader.UnclosedQuoteLine(), 0u) << where;

      TChunkedBuffer unclosed(rows + "\"4" + end, chunk);
      std::istream unclosedIn(&unclosed);
      TCsvReader unclosedReader(unclosedIn);
      std::vector<std::string> fields;
      ASSERT_TRUE(unclosedReader.ReadHeader(fields)) << where;
      while (unclosedReader.ReadRow(fields)) {
      }
      EXPECT_EQ(unclosedReader.UnclosedQuoteLine(), 5u) << where;
    }
  }
}

// The batch carries a label column through its reader and writer unchanged.
TEST(CsvBatchTest, LabelsComeBackByteForByte) {
  const std::string labels[] = {"\"say \"\"hi\"\"\"", "\"first\nsecond\"", "\"first\r\nsecond\""};
  std::string input = "label,planned-tokens,times\n";
  for (const std::string& label : labels) input += label + ",150000000,2\n";
  std::istringstream in(input);
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", ""};
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);

  std::string expected = "label,planned-tokens,times,result,status,messages\n";
  for (const std::string& label : labels) expected += label + ",150000000,2,1224745,ok,\n";
  EXPECT_EQ(out.str(), expected);
}

struct TSeparatorCase {
  const char* name;
  std::string header;
  char separator;
  std::vector<std::string> fields;
};

class CsvSeparatorTest : public ::testing::TestWithParam<TSeparatorCase> {};

// The separator is the first of tab, ";" and "," that occurs in the header, in that order of
// preference, wherever in the header each occurs.
TEST_P(CsvSeparatorTest, PreferredInTheHeader) {
  const TSeparatorCase& c = GetParam();
  const TRead read = ReadCsv(c.header);
  EXPECT_EQ(read.separator, c.separator);
  EXPECT_EQ(read.header, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, CsvSeparatorTest,
    ::testing::Values(
        TSeparatorCase{"TabBeforeACommaInTheLabel",
                       "label, with a comma\tplanned-tokens\ttimes\n",
                       '\t',
                       {"label, with a comma", "planned-tokens", "times"}},
        TSeparatorCase{"SemicolonBeforeACommaInTheLabel",
                       "label, with a comma;planned-tokens;times\n",
                       ';',
                       {"label, with a comma", "planned-tokens", "times"}},
        TSeparatorCase{"TabBeforeASemicolonInTheLabel",
                       "label; with a semicolon\tplanned-tokens\n",
                       '\t',
                       {"label; with a semicolon", "planned-tokens"}},
        TSeparatorCase{"CommaAlone", "label,planned-tokens\n", ',', {"label", "planned-tokens"}},
        TSeparatorCase{
            "CrLfEndsTheHeader", "label;planned-tokens\r\n", ';', {"label", "planned-tokens"}}),
    test::CaseName<TSeparatorCase>);

// A batch whose header is separated by tabs reads its rows with tabs, whatever commas the label
// column holds, and writes with tabs.
TEST(CsvBatchTest, TabSeparatedWithCommasInTheLabels) {
  std::istringstream in("label, a comma\tplanned-tokens\ttimes\nsmall, large\t150000000\t2\n");
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", ""};
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);
  EXPECT_EQ(out.str(),
            "label, a comma\tplanned-tokens\ttimes\tresult\tstatus\tmessages\n"
            "small, large\t150000000\t2\t1224745\tok\t\n");
}

}  // namespace
}  // namespace quorsel
