// Batches: every row is the Calculate command the window would run with its texts, whatever lane
// or thread its growth took; and the CSV around them.
#include "command/Batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/Csv.h"
#include "command/Messages.h"
#include "command/TextWindow.h"

namespace quorsel {
namespace {

// What the window shows for one calculation: its result text, how it ended and its messages.
struct TSingle {
  std::string result;
  std::string status;
  std::string messages;
};

// The messages of a calculation as a batch row joins them.
std::string Joined(const std::vector<std::string>& messages) {
  std::string joined;
  for (const std::string& message : messages) joined += (joined.empty() ? "" : " | ") + message;
  return joined;
}

TSingle RunSingle(const std::vector<std::string>& texts, int mode) {
  TTextWindow window;
  window.Type({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
  window.ModeIndex = mode;
  try {
    const TCalculateOutcome outcome = Calculate(window, window);
    return {window.Result,
            outcome == TCalculateOutcome::Written     ? "ok"
            : outcome == TCalculateOutcome::Unreached ? "unreached"
                                                      : "stopped",
            Joined(window.Messages)};
  } catch (const TFloatError& error) {
    window.ShowMessage(ErrorReportText(FaultText(error.Fault())));
    return {"", "error", Joined(window.Messages)};
  }
}

std::vector<std::vector<std::string>> ReadAll(const std::string& text) {
  std::istringstream in(text);
  TCsvReader reader(in);
  std::vector<std::vector<std::string>> rows(1);
  if (!reader.ReadHeader(rows[0])) return {};
  for (std::vector<std::string> row; reader.ReadRow(row);) rows.push_back(row);
  return rows;
}

class TCancelAfter : public TBatchMonitor {
 public:
  explicit TCancelAfter(std::uint64_t rows) : rows_(rows) {}
  void Progress(std::uint64_t done, std::uint64_t, std::uint64_t) override {
    if (done >= rows_) cancel_ = true;
  }
  bool CancelRequested() override { return cancel_; }

 private:
  std::uint64_t rows_;
  std::atomic<bool> cancel_{false};
};

// Rows of very different lengths, together in one batch: fractional sizes crossing a power of
// two, the growth cap reached exactly and from a fractional size, every type a hapax legomenon,
// a division by zero, 10 million steps beside none, and rows that stop with a message.
const std::vector<std::pair<std::vector<std::string>, int>> kRows = {
    {{"10000", "2000", "1000", "20000", "", "2"}, 1},
    {{"10000", "2000", "1000", "", "2500", "1"}, 0},
    {{"10000", "2000", "1000", "20000", "100", ""}, 0},
    {{"10000", "2000", "1000", "20000", "1000", ""}, 2},
    {{"7000.25", "2000", "1000", "9000.5", "", "3"}, 2},
    {{"7000.25", "2000", "1000", "", "2300", "1"}, 0},
    {{"9999999995", "1000", "1000", "", "5", "2"}, 1},
    {{"9999999994.5", "1000", "1000", "", "5", "2"}, 1},
    {{"9999999990", "1000", "500", "", "1000.5", "1"}, 0},
    {{"100", "100", "100", "200", "", "1"}, 0},
    {{"1e-300", "1e-300", "1e-300", "5", "", "1"}, 0},
    {{"100000000", "2000000", "1000000", "110000000", "", "2"}, 1},
    {{"100000000", "2000000", "1000000", "100000000", "", "2"}, 1},
    {{"10000000", "200000", "100000", "11000000", "104881", ""}, 2},
    {{"1E17", "1000", "1000", "2E17", "", "1"}, 0},
    {{"10000", "2000", "1000", "1", "0", ""}, 1},
    {{"10000", "2000", "3000", "20000", "", "1"}, 0},
    {{"10000", "2000", "1000", "20000", "5", "1"}, 0},
    {{"10000", "2000", "1000", "9999", "", "1"}, 0},
};

std::string RowsCsv(char separator) {
  std::string text = CsvLine(
      {"label", "tokens", "types", "hapax", "planned-tokens", "planned-types", "times", "mode"},
      separator);
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    std::vector<std::string> fields{"row " + std::to_string(i)};
    fields.insert(fields.end(), kRows[i].first.begin(), kRows[i].first.end());
    fields.push_back(std::to_string(kRows[i].second));
    text += CsvLine(fields, separator);
  }
  return text;
}

class BatchRowsTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(BatchRowsTest, EveryRowIsItsSingleCalculation) {
  std::istringstream in(RowsCsv(';'));
  std::ostringstream out;
  TBatchSettings settings;
  settings.Jobs = GetParam();
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);

  const auto rows = ReadAll(out.str());
  ASSERT_EQ(rows.size(), kRows.size() + 1);
  EXPECT_EQ(rows[0].back(), "messages");
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[0], "row " + std::to_string(i));
    const TSingle single = RunSingle(kRows[i].first, kRows[i].second);
    EXPECT_EQ(row[8], single.result) << i;
    EXPECT_EQ(row[9], single.status) << i;
    EXPECT_EQ(row[10], single.messages) << i;
  }
  // A few that must not pass unnoticed, whatever the single calculation does.
  EXPECT_EQ(rows[1][8], "354");
  EXPECT_EQ(rows[7][8], "10000000000");
  EXPECT_EQ(rows[8][8], "10000000000.5");
  EXPECT_EQ(rows[11][9], "error");
  EXPECT_EQ(rows[15][8], "");
  EXPECT_EQ(rows[15][9], "stopped");
}

// The same rows given as box texts: each row's text, status, messages and value are the single
// calculation's, the value to the bit.
TEST_P(BatchRowsTest, RowsGivenAsTextsAreTheirSingleCalculations) {
  std::vector<TBatchRow> rows;
  for (const auto& [texts, mode] : kRows) {
    rows.push_back(
        {{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}, *ModeOfIndex(mode)});
  }
  TBatchSettings settings;
  settings.Jobs = GetParam();
  settings.Boxes = {"1", "1", "1", "1", "1", "1"};  // rows of texts have every box
  TBatchMonitor monitor;
  const std::optional<std::vector<TBatchRowResult>> results = RunBatchRows(rows, settings, monitor);
  ASSERT_TRUE(results);
  ASSERT_EQ(results->size(), kRows.size());
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const TBatchRowResult& result = (*results)[i];
    const TSingle single = RunSingle(kRows[i].first, kRows[i].second);
    EXPECT_EQ(result.Result, single.result) << i;
    EXPECT_EQ(result.Status, single.status) << i;
    EXPECT_EQ(Joined(result.Messages), single.messages) << i;
    // The growth cap is a value too, though not the size asked for.
    ASSERT_EQ(result.Value.has_value(), single.status == "ok" || single.status == "unreached") << i;
    if (!result.Value) continue;
    TTextWindow window;
    window.Type(rows[i].Boxes);
    window.ModeIndex = kRows[i].second;
    const std::optional<TSolveOrder> order = PrepareCalculation(window, window.Format());
    ASSERT_TRUE(order);
    EXPECT_TRUE(test::SameDouble(*result.Value, *RunSolver(*order, window))) << i;
  }
  EXPECT_EQ((*results)[0].Value, 354.0);
}

INSTANTIATE_TEST_SUITE_P(Threads, BatchRowsTest, ::testing::Values(1u, 2u, 3u));

TEST(BatchTest, ManyRowsStayInOrder) {
  // More rows than lanes, of lengths from none to about 100000 steps.
  std::string text = "planned-tokens\n";
  for (int i = 0; i < 3000; ++i) text += std::to_string(10000 + (i * 7919) % 100000) + "\n";
  std::istringstream in(text);
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"10000000", "200000", "100000", "", "", "3"};
  TBatchMonitor monitor;
  RunBatch(in, out, settings, monitor);
  const auto rows = ReadAll(out.str());
  ASSERT_EQ(rows.size(), 3001u);
  for (int i = 0; i < 3000; i += 97) {
    const std::string planned = std::to_string(10000 + (i * 7919) % 100000);
    ASSERT_EQ(rows[static_cast<std::size_t>(i) + 1][0], planned);
    const TSingle single = RunSingle({"10000000", "200000", "100000", planned, "", "3"}, 0);
    EXPECT_EQ(rows[static_cast<std::size_t>(i) + 1][1], single.result) << i;
  }
}

struct TCsvCase {
  const char* name;
  std::string input;
  std::string output;  // everything after the header line
};

class BatchCsvTest : public ::testing::TestWithParam<TCsvCase> {};

// The current corpus comes from the settings (as box options would give it) unless a column
// gives it.
TEST_P(BatchCsvTest, RowsAsWritten) {
  const TCsvCase& c = GetParam();
  std::istringstream in(c.input);
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", ""};
  settings.Mode = TMode::Exactly;
  TBatchMonitor monitor;
  RunBatch(in, out, settings, monitor);
  const std::string text = out.str();
  EXPECT_EQ(text.substr(text.find('\n') + 1), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BatchCsvTest,
    ::testing::Values(
        TCsvCase{"TabsAndTheModeOfTheSettings", "planned-tokens\ttimes\n150000000\t2\n",
                 "150000000\t2\t306186\tok\t\n"},
        TCsvCase{"ColumnWinsOverTheSettings",
                 "tokens;planned-tokens;times;mode\n1E8;150000000,5;2;or more\n",
                 "1E8;150000000,5;2;or more;;stopped;Exactly two boxes should be filled.\n"},
        TCsvCase{"QuotedFieldsCarriedUnchanged",
                 "\"a, \"\"label\"\"\",planned-tokens,times\r\n\"x,\ny\",150000000,2\r\n",
                 "\"x,\ny\",150000000,2,306186,ok,\n"},
        TCsvCase{"ByteOrderMarkAndEmptyLines",
                 "\xEF\xBB\xBFplanned-tokens,times\n\n150000000,2\n\n", "150000000,2,306186,ok,\n"},
        TCsvCase{"WrongFieldCountAndUnknownMode",
                 "planned-tokens,times,mode\n150000000\n150000000,2,often\n150000000,2,\n",
                 "150000000,,,,invalid,This row has 1 fields; the header has 3.\n"
                 "150000000,2,often,,invalid,\"Unknown mode 'often': use or more, exactly or or "
                 "less.\"\n"
                 "150000000,2,,306186,ok,\n"}),
    test::CaseName<TCsvCase>);

TEST(BatchTest, HeaderWithoutKnownColumnsIsRefused) {
  for (const char* input : {"label,size\nx,1\n", ""}) {
    std::istringstream in(input);
    std::ostringstream out;
    TBatchMonitor monitor;
    EXPECT_THROW(RunBatch(in, out, TBatchSettings{}, monitor), TBatchInputError) << input;
    EXPECT_EQ(out.str(), "");
  }
}

// A cancel keeps the rows written before it: the two short rows are done at once, the long ones
// after them never. Reading waits for room when the cancel comes, and ends with it.
TEST(BatchTest, CancelledBatchKeepsTheRowsDoneBeforeIt) {
  std::string text = "planned-tokens\n110000000\n120000000\n";
  for (int i = 0; i < 200; ++i) text += "2E9\n";  // 1.9 * 10^9 steps each
  std::istringstream in(text);
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", "2"};
  settings.Jobs = 2;
  settings.MaxRowsInFlight = 4;
  TCancelAfter monitor(2);
  EXPECT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Cancelled);
  const auto rows = ReadAll(out.str());
  ASSERT_EQ(rows.size(), 3u) << out.str();
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const TSingle single = RunSingle({"100000000", "2000000", "1000000", rows[i][0], "", "2"}, 0);
    EXPECT_EQ(rows[i][1], single.result);
    EXPECT_EQ(rows[i][2], "ok");
  }
}

// Past the limit of rows in flight, reading waits for the writing; no row is lost however long
// the first row holds the others back.
TEST(BatchTest, RowsPastTheLimitInFlightAreAllWritten) {
  std::string text = "planned-tokens\n150000000\n";  // 5 * 10^7 steps
  for (int i = 0; i < 300; ++i) text += std::to_string(100000000 + i) + "\n";
  for (unsigned jobs : {1u, 2u}) {
    std::istringstream in(text);
    std::ostringstream out;
    TBatchSettings settings;
    settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
    settings.Jobs = jobs;
    settings.MaxRowsInFlight = 8;
    TBatchMonitor monitor;
    ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);
    const auto rows = ReadAll(out.str());
    ASSERT_EQ(rows.size(), 302u) << jobs << " jobs";
    EXPECT_EQ(rows[1][0], "150000000");
    for (int i = 0; i < 300; i += 37) {
      const std::string planned = std::to_string(100000000 + i);
      const auto& row = rows[static_cast<std::size_t>(i) + 2];
      ASSERT_EQ(row[0], planned);
      EXPECT_EQ(row[1], RunSingle({"100000000", "2000000", "1000000", planned, "", "1"}, 0).result);
    }
  }
}

// Hands out its text a line at a time and counts the lines handed out.
class TCountingInput : public std::streambuf {
 public:
  explicit TCountingInput(const std::string& text) {
    for (std::size_t from = 0; from < text.size();) {
      const std::size_t end = text.find('\n', from);
      lines_.push_back(text.substr(from, end - from + 1));
      from = end + 1;
    }
  }
  std::size_t HandedOut() const { return handedOut_.load(); }

 protected:
  int_type underflow() override {
    const std::size_t next = handedOut_.load();
    if (next == lines_.size()) return traits_type::eof();
    std::string& line = lines_[next];
    setg(line.data(), line.data(), line.data() + line.size());
    handedOut_.store(next + 1);
    return traits_type::to_int_type(line[0]);
  }

 private:
  std::vector<std::string> lines_;
  std::atomic<std::size_t> handedOut_{0};
};

// Keeps what is written and, for each line, how many lines the input had handed out when it
// was written.
class TWatchingOutput : public std::streambuf {
 public:
  explicit TWatchingOutput(const TCountingInput& input) : input_(input) {}
  std::string Text;
  std::vector<std::size_t> InputLinesAtLine;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char text = traits_type::to_char_type(c);
    xsputn(&text, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) {
      Text += text[i];
      if (text[i] == '\n') InputLinesAtLine.push_back(input_.HandedOut());
    }
    return count;
  }

 private:
  const TCountingInput& input_;
};

class BatchRowsInFlightTest : public ::testing::TestWithParam<std::uint64_t> {};

// The reading stays at most MaxRowsInFlight rows ahead of the writing: a long first row holds
// back every row after it, and no more rows than the bound are read before it is written.
TEST_P(BatchRowsInFlightTest, ReadingWaitsForTheWriting) {
  const std::uint64_t bound = GetParam();
  std::string text = "planned-tokens\n120000000\n";  // 2 * 10^7 steps
  for (int i = 0; i < 12; ++i) text += std::to_string(100000000 + i) + "\n";
  TCountingInput input(text);
  std::istream in(&input);
  TWatchingOutput output(input);
  std::ostream out(&output);
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
  settings.Jobs = 2;
  settings.MaxRowsInFlight = bound;
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);

  const auto rows = ReadAll(output.Text);
  ASSERT_EQ(rows.size(), 14u) << output.Text;
  EXPECT_EQ(rows[1][1],
            RunSingle({"100000000", "2000000", "1000000", "120000000", "", "1"}, 0).result);
  ASSERT_EQ(output.InputLinesAtLine.size(), 14u);
  // Line 0 is the header; row r is written with r rows before it written, so at most r + bound
  // rows and the header have been read.
  for (std::size_t row = 0; row < 13; ++row) {
    EXPECT_LE(output.InputLinesAtLine[row + 1], 1 + row + bound) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, BatchRowsInFlightTest, ::testing::Values(1u, 4u));

struct TSideStartCase {
  const char* name;
  std::vector<std::string> rows;  // planned-tokens,times
  unsigned jobs;
};

void PrintTo(const TSideStartCase& c, std::ostream* out) { *out << c.name; }

class BatchSideStartTest : public ::testing::TestWithParam<TSideStartCase> {};

// A row whose walk through the classes before its growth passes 2^20 steps starts on a side
// thread and comes back to the lanes for its growth: the lanes wait for it, so the batch never
// ends without it, whether it is the only row, the last one or among others.
TEST_P(BatchSideStartTest, RowStartedBesideTheLanesIsWritten) {
  const TSideStartCase& c = GetParam();
  std::string text = "planned-tokens,times\n";
  for (const std::string& row : c.rows) text += row + "\n";
  std::istringstream in(text);
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", ""};
  settings.Jobs = c.jobs;
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);
  const auto rows = ReadAll(out.str());
  ASSERT_EQ(rows.size(), c.rows.size() + 1) << out.str();
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const std::vector<std::string>& row = rows[i + 1];
    const TSingle single = RunSingle({"100000000", "2000000", "1000000", row[0], "", row[1]}, 0);
    EXPECT_EQ(row[2], single.result) << i;
    EXPECT_EQ(row[3], "ok") << i;
    // 2,000,000 classes walked before the growth.
    if (row[1] == "2000000") {
      EXPECT_EQ(row[2], "837") << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BatchSideStartTest,
    ::testing::Values(TSideStartCase{"Alone", {"110000000,2000000"}, 1},
                      TSideStartCase{"AloneOnTwoThreads", {"110000000,2000000"}, 2},
                      TSideStartCase{
                          "Last", {"100000000,1", "100000001,2", "110000000,2000000"}, 1},
                      TSideStartCase{"AmongOthers",
                                     {"110000000,1", "110000000,2000000", "120000000,2",
                                      "110000000,2000000", "100000001,3"},
                                     2}),
    test::CaseName<TSideStartCase>);

// An output with room for a number of characters, after which every write fails.
class TFailingBuffer : public std::streambuf {
 public:
  explicit TFailingBuffer(std::size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (room_ == 0 || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
    --room_;
    return c;
  }

 private:
  std::size_t room_;
};

// Hands out its text, then waits as an idle pipe does: until `giveUp` is set, when it ends as a
// read that gives up does, or until a bound for a batch that never lets it go.
class TIdleInput : public std::streambuf {
 public:
  TIdleInput(std::string text, const std::atomic<bool>& giveUp)
      : text_(std::move(text)), giveUp_(giveUp) {}
  bool Waiting() const { return waiting_.load(); }  // now
  bool GaveUp() const { return gaveUp_.load(); }

 protected:
  int_type underflow() override {
    if (!handedOut_ && !text_.empty()) {
      handedOut_ = true;
      setg(text_.data(), text_.data(), text_.data() + text_.size());
      return traits_type::to_int_type(text_[0]);
    }
    waiting_.store(true);
    for (int i = 0; i < 10000 && !giveUp_.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gaveUp_.store(giveUp_.load());
    waiting_.store(false);
    return traits_type::eof();
  }

 private:
  std::string text_;
  const std::atomic<bool>& giveUp_;
  bool handedOut_ = false;
  std::atomic<bool> waiting_{false};
  std::atomic<bool> gaveUp_{false};
};

// Cancels once a row is written, noting whether the input was waiting then.
class TCancelAtFirstRow : public TBatchMonitor {
 public:
  void Watch(const TIdleInput& input) { input_ = &input; }
  void Progress(std::uint64_t done, std::uint64_t, std::uint64_t) override {
    if (done == 0 || Cancel.load()) return;
    InputWaitingAtFirstRow = input_->Waiting();
    Cancel.store(true);
  }
  bool CancelRequested() override { return Cancel.load(); }

  std::atomic<bool> Cancel{false};
  std::atomic<bool> InputWaitingAtFirstRow{false};

 private:
  const TIdleInput* input_ = nullptr;
};

// A row done is written while the input waits for the next one, and a cancel then ends the
// batch without the input ending. The next row, cut off in a quoted field when the read gives
// up, is not a row.
TEST(BatchTest, RowDoneIsWrittenWhileTheInputWaits) {
  for (unsigned jobs : {1u, 2u}) {
    TCancelAtFirstRow monitor;
    TIdleInput input("label,planned-tokens\r\n\"first\r\nrow\",110000000\r\n\"second",
                     monitor.Cancel);
    monitor.Watch(input);
    std::istream in(&input);
    std::ostringstream out;
    TBatchSettings settings;
    settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
    settings.Jobs = jobs;
    EXPECT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Cancelled) << jobs;
    EXPECT_TRUE(monitor.InputWaitingAtFirstRow) << jobs;
    EXPECT_TRUE(input.GaveUp()) << jobs;
    EXPECT_EQ(
        out.str(),
        "label,planned-tokens,result,status,messages\n" +
            CsvLine({"first\r\nrow", "110000000",
                     RunSingle({"100000000", "2000000", "1000000", "110000000", "", "1"}, 0).result,
                     "ok", ""},
                    ','))
        << jobs;
  }
}

// Hands out its text, then fails as a read error does (a stream's bad state).
class TBrokenInput : public std::streambuf {
 public:
  explicit TBrokenInput(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string text_;
};

// A read that fails in the middle of the rows is no end of the input: the batch is not done.
TEST(BatchTest, ReadErrorAfterTheFirstRowsIsAnError) {
  for (const char* text : {"planned-tokens\n110000000\n", "planned-tokens\n110000000\n1200"}) {
    TBrokenInput input(text);
    std::istream in(&input);
    std::ostringstream out;
    TBatchMonitor monitor;
    TBatchSettings settings;
    settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
    EXPECT_THROW(RunBatch(in, out, settings, monitor), TBatchInputError) << text;
    EXPECT_TRUE(out.str().starts_with("planned-tokens,result,status,messages\n")) << text;
  }
}

// A cancel that ends the wait for the header is a cancelled batch, not an empty input.
TEST(BatchTest, CancelWhileTheHeaderIsAwaitedIsNoEmptyInput) {
  class TCancelNow : public TBatchMonitor {
   public:
    bool CancelRequested() override { return true; }
  } monitor;
  const std::atomic<bool> giveUp{true};
  TIdleInput input("", giveUp);
  std::istream in(&input);
  std::ostringstream out;
  EXPECT_EQ(RunBatch(in, out, TBatchSettings{}, monitor), TBatchOutcome::Cancelled);
  EXPECT_EQ(out.str(), "");
}

// Lets the input go when the batch stops reading.
class TStopReadingMonitor : public TBatchMonitor {
 public:
  void StopReading() override { Stopped.store(true); }
  std::atomic<bool> Stopped{false};
};

// A failed write ends the batch while the input waits: the reader is told to stop waiting.
TEST(BatchTest, FailedWriteEndsTheBatchWhileTheInputWaits) {
  const std::string header = "planned-tokens,result,status,messages\n";
  TStopReadingMonitor monitor;
  TIdleInput input("planned-tokens\n110000000\n", monitor.Stopped);
  std::istream in(&input);
  TFailingBuffer buffer(header.size());
  std::ostream out(&buffer);
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
  EXPECT_THROW(RunBatch(in, out, settings, monitor), TBatchOutputError);
  EXPECT_TRUE(input.GaveUp());
}

// A frequency search of some 10^8 classes runs beside the lanes: the rows growing beside it in
// the same worker's lanes are done and written while it searches, so a cancel after them finds
// the search unfinished. Run in the worker, it would hold them back until it ends.
TEST(BatchTest, LongFrequencySearchHoldsUpNoLane) {
  const std::string text =
      "planned-tokens,planned-types,times\n"
      "150000000,,1\n150000000,,2\n150000000,,3\n"  // 5 * 10^7 steps each
      "100000010,60,\n";                            // 10 steps, then the search
  std::istringstream in(text);
  std::ostringstream out;
  TBatchSettings settings;
  settings.Boxes = {"100000000", "2000000", "1000000", "", "", ""};
  settings.Jobs = 1;
  TCancelAfter monitor(3);
  EXPECT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Cancelled);
  const auto rows = ReadAll(out.str());
  ASSERT_EQ(rows.size(), 4u) << out.str();
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][4], "ok") << out.str();
}

// A failed write ends the batch with the error, whether it is the header or a row that fails.
// A result that is the growth cap has a status of its own, so that a script cannot take it for
// a size; a frequency that no planned corpus of its size holds stays "ok" with what it cannot be
// in its messages, after the answer's other messages.
TEST(BatchTest, UnreachedTypesAndImpossibleFrequenciesAreSaid) {
  std::istringstream in(
      "tokens,types,hapax,planned-tokens,planned-types,times\n"
      "9999999990,1000,500,,1000.5,1\n"
      "10000,2000,1000,20000,30000,\n");
  std::ostringstream out;
  TBatchSettings settings;
  settings.Jobs = 2;
  TBatchMonitor monitor;
  ASSERT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);
  const TNumberFormat point;
  const std::vector<std::vector<std::string>> rows = ReadAll(out.str());
  ASSERT_EQ(rows.size(), 3u) << out.str();
  EXPECT_EQ(rows[1], (std::vector<std::string>{
                         "9999999990", "1000", "500", "", "1000.5", "1", "10000000000", "unreached",
                         MessageText({TReason::TypesBeyondCap, kGrowthCap}, point)}));
  EXPECT_EQ(rows[2][6], "1");
  EXPECT_EQ(rows[2][7], "ok");
  const std::string remarks = MessageText({TReason::FrequencyBeyondTokens, 30000}, point) + " | " +
                              MessageText({TReason::FewerTypesInAll, 2828.48}, point);
  EXPECT_TRUE(rows[2][8].ends_with(" | " + remarks)) << rows[2][8];
}

TEST(BatchTest, FailedWriteIsAnError) {
  const std::string text = "planned-tokens\n110000000\n120000000\n";
  for (std::size_t room : {std::size_t{0}, std::size_t{60}}) {
    std::istringstream in(text);
    TFailingBuffer buffer(room);
    std::ostream out(&buffer);
    TBatchSettings settings;
    settings.Boxes = {"100000000", "2000000", "1000000", "", "", "2"};
    TBatchMonitor monitor;
    EXPECT_THROW(RunBatch(in, out, settings, monitor), TBatchOutputError) << room;
  }
}

// A quote never closed ends the batch with the line it opened in, after the rows before it are
// written: the rest of the file is no row, and the batch is not done.
TEST(BatchTest, UnclosedQuoteIsAnErrorAfterTheRowsBeforeIt) {
  const struct {
    std::string text;
    std::size_t rows;
    const char* what;
  } cases[] = {
      {"\"label,planned-tokens\n1,110000000\n", 0, "a quote opened in line 1 is never closed"},
      {"label,planned-tokens\r\"a\rb\",110000000\r\"c,120000000\rd,130000000\r", 1,
       "a quote opened in line 4 is never closed"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    std::ostringstream out;
    TBatchSettings settings;
    settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
    settings.Jobs = 2;
    TBatchMonitor monitor;
    try {
      RunBatch(in, out, settings, monitor);
      ADD_FAILURE() << "an unclosed quote passed: " << c.text;
    } catch (const TBatchInputError& error) {
      EXPECT_STREQ(error.what(), c.what);
    }
    const auto rows = ReadAll(out.str());
    EXPECT_EQ(rows.size(), c.rows == 0 ? 0 : c.rows + 1) << out.str();
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][3], "ok") << out.str();
  }
}

// Takes the writes of a batch until the one that holds `failingOn`, which fails; keeps each one
// before it, and counts the writes tried after it.
class TRecordingOutput : public TBatchOutput {
 public:
  explicit TRecordingOutput(const char* failingOn) : failingOn_(failingOn) {}
  void Write(const std::string& lines) override {
    if (failed_) ++WritesAfterTheFailure;
    if (failingOn_ != nullptr && lines.find(failingOn_) != std::string::npos) {
      failed_ = true;
      throw TBatchOutputError("No space left on device");
    }
    Writes.push_back(lines);
  }
  std::vector<std::string> Writes;
  int WritesAfterTheFailure = 0;

 private:
  const char* failingOn_;
  bool failed_ = false;
};

// Every write is the header or whole rows, so that an output that fails in one can end at the
// last whole row; the rows before the failed write are each written once, in order, and no write
// comes after it. Which rows share a write depends on when they are done: a write is named by a
// row it holds.
TEST(BatchTest, EveryWriteIsWholeRows) {
  std::string text = "label,planned-tokens\n";
  for (int i = 0; i < 40; ++i) {
    text += "\"row\n" + std::to_string(i) + "\"," + std::to_string(100000001 + i * 1000) + "\n";
  }
  const struct {
    const char* failingOn;
    std::size_t mostRows;  // written before the failed write
  } cases[] = {{"label,", 0}, {"\"row\n0\"", 0}, {"\"row\n20\"", 20}, {nullptr, 40}};
  for (const auto& c : cases) {
    const std::string name = c.failingOn != nullptr ? c.failingOn : "none";
    std::istringstream in(text);
    TRecordingOutput out(c.failingOn);
    TBatchSettings settings;
    settings.Boxes = {"100000000", "2000000", "1000000", "", "", "1"};
    settings.Jobs = 2;
    TBatchMonitor monitor;
    if (c.failingOn != nullptr) {
      EXPECT_THROW(RunBatch(in, out, settings, monitor), TBatchOutputError) << name;
    } else {
      EXPECT_EQ(RunBatch(in, out, settings, monitor), TBatchOutcome::Done);
    }
    EXPECT_EQ(out.WritesAfterTheFailure, 0) << name;
    std::size_t rows = 0;
    for (std::size_t i = 0; i < out.Writes.size(); ++i) {
      const std::string& write = out.Writes[i];
      ASSERT_FALSE(write.empty()) << i;
      EXPECT_EQ(write.back(), '\n') << write;
      std::istringstream lines(write);
      TCsvReader reader(lines);
      std::vector<std::string> fields;
      ASSERT_TRUE(reader.ReadHeader(fields));  // the write's first line
      if (i == 0) {
        EXPECT_EQ(fields[0], "label") << write;
        EXPECT_FALSE(reader.ReadRow(fields)) << write;
        continue;
      }
      do {
        EXPECT_EQ(fields.size(), 5u) << write;
        EXPECT_EQ(fields[0], "row\n" + std::to_string(rows)) << write;
        ++rows;
      } while (reader.ReadRow(fields));
    }
    if (c.failingOn != nullptr) {
      EXPECT_LE(rows, c.mostRows) << name;
    } else {
      EXPECT_EQ(rows, c.mostRows);
    }
  }
}

}  // namespace
}  // namespace quorsel
