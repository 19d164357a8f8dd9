#include "command/Batch.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/Csv.h"
#include "model/LaneGrowth.h"

namespace quorsel {

const std::array<const char*, 6> kBoxColumns = {"tokens",         "types",         "hapax",
                                                "planned-tokens", "planned-types", "times"};
const char* const kModeColumn = "mode";

namespace {

// Rows read but not yet written, at most: a row whose growth is long holds back the writing of
// every row after it, so reading waits rather than keeping them all.
constexpr std::uint64_t kMaxRowsInFlight = std::uint64_t{1} << 16;

enum class TRowStatus { Ok, Stopped, Error, Invalid };

const char* StatusText(TRowStatus status) {
  switch (status) {
    case TRowStatus::Ok:
      return "ok";
    case TRowStatus::Stopped:
      return "stopped";
    case TRowStatus::Error:
      return "error";
    case TRowStatus::Invalid:
      break;
  }
  return "invalid";
}

// Where each box and the mode come from: a column of the file, or the settings.
struct TColumns {
  std::array<std::optional<std::size_t>, 6> Boxes;
  std::optional<std::size_t> Mode;
  std::size_t Count = 0;
};

TColumns FindColumns(const std::vector<std::string>& header) {
  TColumns columns;
  columns.Count = header.size();
  bool any = false;
  for (std::size_t i = 0; i < header.size(); ++i) {
    for (std::size_t box = 0; box < kBoxColumns.size(); ++box) {
      if (header[i] == kBoxColumns[box] && !columns.Boxes[box]) columns.Boxes[box] = i, any = true;
    }
    if (header[i] == kModeColumn && !columns.Mode) columns.Mode = i, any = true;
  }
  if (!any) {
    throw TBatchInputError(
        "the header names none of the columns tokens, types, hapax, planned-tokens, "
        "planned-types, times, mode");
  }
  return columns;
}

// One row's boxes and mode as its Calculate command sees them; the messages it shows are
// collected in order.
class TRowWindow : public TCalculatorWindow, public TMessageContext {
 public:
  TRowWindow(const TNumberFormat& format, TBatchMonitor& monitor)
      : TMessageContext(format), monitor_(monitor) {}

  std::string Text(TBox box) const override { return Boxes[static_cast<std::size_t>(box)]; }
  int ItemIndex() const override { return static_cast<int>(Mode); }
  void SetText(TBox, const std::string& text) override { Result = NormalizedBoxText(text); }
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  bool CancelRequested() override { return monitor_.CancelRequested(); }

  std::array<std::string, 6> Boxes;
  TMode Mode = TMode::OrMore;
  std::string Result;
  std::vector<std::string> Messages;

 private:
  TBatchMonitor& monitor_;
};

struct TRow {
  TRow(std::uint64_t number, std::vector<std::string> fields, const TNumberFormat& format,
       TBatchMonitor& monitor)
      : Number(number), Fields(std::move(fields)), Window(format, monitor) {}

  std::uint64_t Number;
  std::vector<std::string> Fields;
  TRowWindow Window;
  TRowStatus Status = TRowStatus::Stopped;
  std::optional<TSolveOrder> Order;
  std::optional<TSolverStart> Start;
};

// Runs `step` of a row's command; a message that ends it and a floating-point error end the row
// as the window would end the command.
template <class TStep>
void EndingRow(TRow& row, TStep&& step) {
  try {
    step();
  } catch (const TNoResult& stop) {
    row.Window.ShowNotice(stop.Notice());
    row.Status = TRowStatus::Stopped;
  } catch (const TFloatError& error) {
    row.Window.Messages.push_back(ErrorReportText(FaultText(error.Fault())));
    row.Status = TRowStatus::Error;
  }
}

class TBatchFeed : public TGrowthFeed {
 public:
  TBatchFeed(TCsvReader& reader, std::ostream& out, const TBatchSettings& settings,
             const TColumns& columns, TBatchMonitor& monitor, std::uint64_t rowsTotal)
      : reader_(reader),
        out_(out),
        settings_(settings),
        columns_(columns),
        monitor_(monitor),
        rowsTotal_(rowsTotal) {}

  bool Next(TGrowthJob& job, std::uint64_t& tag) override {
    for (;;) {
      std::unique_ptr<TRow> row = ReadRow();
      if (!row) return false;
      if (StartRow(*row)) {
        job = row->Start->Growth;
        tag = row->Number;
        std::lock_guard lock(mutex_);
        growing_.emplace(tag, std::move(row));
        return true;
      }
      Complete(std::move(row));
    }
  }

  void Finish(std::uint64_t tag, const TGrowthEnd& end) override {
    std::unique_ptr<TRow> row;
    {
      std::lock_guard lock(mutex_);
      auto found = growing_.find(tag);
      row = std::move(found->second);
      growing_.erase(found);
    }
    TRowWindow& window = row->Window;
    EndingRow(*row, [&] {
      if (end.Fault) throw TFloatError(*end.Fault);
      TPacer pacer(window);
      const double result =
          FinishSolver(row->Order->Call, *row->Start, end.N, end.c, window, pacer);
      WriteResult(window, row->Order->Target, result, window.Format());
      row->Status = TRowStatus::Ok;
    });
    Complete(std::move(row));
  }

  void Progress(std::uint64_t steps) override {
    const std::uint64_t total = steps_.fetch_add(steps) + steps;
    monitor_.Progress(written_.load(), rowsTotal_, total);
  }
  bool CancelRequested() override { return monitor_.CancelRequested(); }

  // Every row of the input has been read.
  bool AllRead() const {
    std::lock_guard lock(mutex_);
    return allRead_;
  }

 private:
  // The next row, or nothing at the end of the input or while too many rows wait to be written.
  std::unique_ptr<TRow> ReadRow() {
    std::lock_guard lock(mutex_);
    if (allRead_ || read_ - written_.load() >= kMaxRowsInFlight) return nullptr;
    std::vector<std::string> fields;
    if (!reader_.ReadRow(fields)) {
      allRead_ = true;
      return nullptr;
    }
    return std::make_unique<TRow>(read_++, std::move(fields), settings_.Format, monitor_);
  }

  // Fills the row's boxes and runs its command up to the growth; true when it needs one.
  bool StartRow(TRow& row) {
    TRowWindow& window = row.Window;
    if (row.Fields.size() != columns_.Count) {
      row.Status = TRowStatus::Invalid;
      window.Messages.push_back("This row has " + std::to_string(row.Fields.size()) +
                                " fields; the header has " + std::to_string(columns_.Count) + ".");
      return false;
    }
    for (std::size_t box = 0; box < window.Boxes.size(); ++box) {
      const std::optional<std::size_t> column = columns_.Boxes[box];
      window.Boxes[box] = NormalizedBoxText(column ? row.Fields[*column] : settings_.Boxes[box]);
    }
    window.Mode = settings_.Mode;
    if (columns_.Mode && !row.Fields[*columns_.Mode].empty()) {
      const std::optional<TMode> mode = ModeOfText(row.Fields[*columns_.Mode]);
      if (!mode) {
        row.Status = TRowStatus::Invalid;
        window.Messages.push_back("Unknown mode '" + row.Fields[*columns_.Mode] +
                                  "': use or more, exactly or or less.");
        return false;
      }
      window.Mode = *mode;
    }
    bool grows = false;
    EndingRow(row, [&] {
      row.Order = PrepareCalculation(window, window.Format());
      if (!row.Order) return;
      TPacer pacer(window);
      row.Start = StartSolver(row.Order->Call, window, pacer);
      grows = true;
    });
    return grows;
  }

  // The row's line, written with every row before it that is done.
  void Complete(std::unique_ptr<TRow> row) {
    std::vector<std::string> fields = std::move(row->Fields);
    fields.resize(columns_.Count);
    std::string messages;
    for (const std::string& message : row->Window.Messages) {
      messages += (messages.empty() ? "" : " | ") + message;
    }
    fields.push_back(row->Window.Result);
    fields.push_back(StatusText(row->Status));
    fields.push_back(messages);
    std::string line = CsvLine(fields, reader_.Separator());

    std::lock_guard lock(outMutex_);
    done_.emplace(row->Number, std::move(line));
    std::uint64_t next = written_.load();
    if (done_.begin()->first != next) return;
    for (auto it = done_.begin(); it != done_.end() && it->first == next; it = done_.erase(it)) {
      out_ << it->second;
      ++next;
    }
    out_.flush();
    written_.store(next);
    monitor_.Progress(next, rowsTotal_, steps_.load());
  }

  TCsvReader& reader_;
  std::ostream& out_;
  const TBatchSettings& settings_;
  const TColumns& columns_;
  TBatchMonitor& monitor_;
  const std::uint64_t rowsTotal_;

  mutable std::mutex mutex_;  // the reader and the rows growing
  bool allRead_ = false;
  std::uint64_t read_ = 0;
  std::map<std::uint64_t, std::unique_ptr<TRow>> growing_;

  std::mutex outMutex_;  // the output and the rows done but not written
  std::map<std::uint64_t, std::string> done_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> steps_{0};
};

}  // namespace

TBatchOutcome RunBatch(std::istream& in, std::ostream& out, const TBatchSettings& settings,
                       TBatchMonitor& monitor, std::uint64_t rowsTotal) {
  TCsvReader reader(in);
  std::vector<std::string> header;
  if (!reader.ReadHeader(header)) {
    throw TBatchInputError(reader.Failed() ? "the input cannot be read" : "the input is empty");
  }
  const TColumns columns = FindColumns(header);
  header.insert(header.end(), {"result", "status", "messages"});
  out << CsvLine(header, reader.Separator());
  out.flush();

  TBatchFeed feed(reader, out, settings, columns, monitor, rowsTotal);
  try {
    // The engine stops taking rows while too many wait to be written; it is started again once
    // it has finished every row it took, and so written them all.
    while (!feed.AllRead()) GrowInLanes(feed, settings.Jobs);
  } catch (const TCancelled&) {
    return TBatchOutcome::Cancelled;
  }
  return TBatchOutcome::Done;
}

std::uint64_t CountBatchRows(std::istream& in) {
  TCsvReader reader(in);
  std::vector<std::string> fields;
  if (!reader.ReadHeader(fields)) return 0;
  std::uint64_t rows = 0;
  while (reader.ReadRow(fields)) ++rows;
  return rows;
}

}  // namespace quorsel
