#include "command/Batch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "command/BoxText.h"
#include "command/Calculate.h"
#include "command/Csv.h"
#include "command/TextWindow.h"
#include "model/LaneGrowth.h"
#include "threads/Workers.h"

namespace quorsel {

const std::array<const char*, 6> kBoxColumns = {"tokens",         "types",         "hapax",
                                                "planned-tokens", "planned-types", "times"};
const char* const kModeColumn = "mode";
const char* const kGrowthExponentColumn = "growth-exponent";

namespace {

// A solver's scalar walk before or after its growth longer than this runs beside the lanes.
constexpr std::uint64_t kLongWalkSteps = kChunkSteps;

// How long a worker with empty lanes waits for a row before it looks for a cancel again.
constexpr std::chrono::milliseconds kAwaitSlice{50};

// Rows the reader keeps ready for the lanes, at most. More would only be memory that the lanes
// reach cold (a row is made when a lane takes it, and freed by the thread that writes it).
constexpr std::size_t kReadAhead = 256;

enum class TRowStatus { Ok, Unreached, Stopped, Error, Invalid };

const char* StatusText(TRowStatus status) {
  switch (status) {
    case TRowStatus::Ok:
      return "ok";
    case TRowStatus::Unreached:
      return "unreached";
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
  std::optional<std::size_t> GrowthExponent;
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
    if (header[i] == kGrowthExponentColumn && !columns.GrowthExponent) {
      columns.GrowthExponent = i, any = true;
    }
  }
  if (!any) {
    throw TBatchInputError(
        "the header names none of the columns tokens, types, hapax, planned-tokens, "
        "planned-types, times, mode, growth-exponent");
  }
  return columns;
}

// One row's boxes and mode as its Calculate command sees them; the messages it shows are
// collected in order.
class TRowWindow : public TTextWindow {
 public:
  TRowWindow(const TNumberFormat& format, TBatchMonitor& monitor,
             std::function<void(std::uint64_t)> stepped)
      : TTextWindow(format), monitor_(monitor), stepped_(std::move(stepped)) {}

  bool CancelRequested() override { return monitor_.CancelRequested(); }
  // The steps of a solver's own walks, passed on as they are taken.
  void Progress(std::uint64_t done, std::uint64_t) override {
    if (done > reported_) stepped_(done - reported_);
    reported_ = done;
  }
  // A new pacer counts from 0.
  void NewPhase() { reported_ = 0; }

 private:
  TBatchMonitor& monitor_;
  std::function<void(std::uint64_t)> stepped_;
  std::uint64_t reported_ = 0;
};

struct TRow {
  TRow(std::uint64_t number, std::vector<std::string> fields, const TNumberFormat& format,
       TBatchMonitor& monitor, std::function<void(std::uint64_t)> stepped)
      : Number(number), Fields(std::move(fields)), Window(format, monitor, std::move(stepped)) {}

  std::uint64_t Number;
  std::vector<std::string> Fields;
  TRowWindow Window;
  TRowStatus Status = TRowStatus::Stopped;
  std::optional<double> Value;  // the result, when there is one
  std::optional<TSolveOrder> Order;
  std::optional<TSolverStart> Start;
  std::optional<TGrowthEnd> End;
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

// A row done: its fields as read, and what its command gave.
struct TRowOutcome {
  std::vector<std::string> Fields;
  std::string Result;
  std::optional<double> Value;
  TRowStatus Status;
  std::vector<std::string> Messages;
};

// A row as read: its number in the input and its fields.
struct TReadRow {
  std::uint64_t Number;
  std::vector<std::string> Fields;
};

// Where the rows of a batch come from: false at the end of the input.
class TRowSource {
 public:
  virtual ~TRowSource() = default;
  virtual bool Read(std::vector<std::string>& fields) = 0;
  // After Read gave false: the input failed rather than ended.
  virtual bool Failed() const { return false; }
};

// Where the rows go, in input order, one group at a time; EndGroup throws TBatchOutputError when
// the rows could not be written.
class TRowSink {
 public:
  virtual ~TRowSink() = default;
  virtual void Put(TRowOutcome&& row) = 0;
  virtual void EndGroup() = 0;
};

// The rows of a batch: read by one reader (RunReader), started, grown in the lanes, finished, and
// written in input order. A row whose solver walks long before or after its growth goes to the
// side threads (RunSide) for that walk.
class TBatchFeed : public TGrowthFeed {
 public:
  TBatchFeed(TRowSource& source, TRowSink& sink, const TBatchSettings& settings,
             const TColumns& columns, TBatchMonitor& monitor, std::uint64_t rowsTotal)
      : source_(source),
        sink_(sink),
        settings_(settings),
        columns_(columns),
        monitor_(monitor),
        rowsTotal_(rowsTotal) {}

  TFeedAnswer Next(TGrowthJob& job, std::uint64_t& tag) override {
    for (;;) {
      std::unique_ptr<TRow> row;
      TReadRow fields;
      {
        std::lock_guard lock(mutex_);
        if (stopped_) return TFeedAnswer::Done;
        if (!started_.empty()) {
          row = std::move(started_.front());
          started_.pop_front();
        } else if (!read_.empty()) {
          fields = std::move(read_.front());
          read_.pop_front();
          // The reader waits for room below half the queue, so that it is not woken for each row.
          if (read_.size() == kReadAhead / 2) room_.notify_one();
        } else {
          return allRead_ && sideStarts_ == 0 ? TFeedAnswer::Done : TFeedAnswer::NotYet;
        }
      }
      if (!row) row = MakeRow(fields);
      if (!row->Start) {
        if (!PrepareRow(*row)) {
          Complete(std::move(row));
          continue;
        }
        if (ClassSteps(row->Order->Call.novykolikrat, row->Order->Call.mód) > kLongWalkSteps) {
          ToSide(std::move(row), true);
          continue;
        }
        StartRow(*row);
        if (!row->Start) {
          Complete(std::move(row));
          continue;
        }
      }
      job = row->Start->Growth;
      tag = row->Number;
      std::lock_guard lock(mutex_);
      growing_.emplace(tag, std::move(row));
      return TFeedAnswer::Growth;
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
    row->End = end;
    // The frequency search walks the classes of the planned corpus, up to 2^31 of them.
    if (!end.Fault && row->Order->Call.Solver == TSolverKind::ChceFrekvenci) {
      ToSide(std::move(row), false);
      return;
    }
    FinishRow(*row);
    Complete(std::move(row));
  }

  void Progress(std::uint64_t steps) override {
    const std::uint64_t total = steps_.fetch_add(steps) + steps;
    monitor_.Progress(written_.load(), rowsTotal_, total);
  }
  // A fault elsewhere stops the lanes as a cancel would; the fault is what the caller sees.
  bool CancelRequested() override { return stopping_.load() || monitor_.CancelRequested(); }

  void AwaitGrowth() override {
    std::unique_lock lock(mutex_);
    const std::uint64_t seen = changes_;
    rowsCame_.wait_for(lock, kAwaitSlice, [&] { return changes_ != seen || stopped_; });
  }

  // The reader: the one thread that reads the source, outside every lock, so that a read that
  // waits holds up no lane and no writing. It stays at most MaxRowsInFlight rows ahead of the
  // writing, and kReadAhead ahead of the lanes. A read may have been cut short by a cancel, so
  // after a cancel neither the row nor the end it gives is the input's: the batch ends there,
  // cancelled.
  void RunReader() {
    for (std::uint64_t number = 0;; ++number) {
      if (!AwaitRoom(number)) return;
      TReadRow row{number, {}};
      const bool more = source_.Read(row.Fields);
      if (monitor_.CancelRequested()) throw TCancelled();
      // The rows after a failed read are unknown: the batch is not done.
      if (!more && source_.Failed()) throw TBatchInputError("the input cannot be read");
      std::lock_guard lock(mutex_);
      if (more) {
        read_.push_back(std::move(row));
      } else {
        allRead_ = true;
      }
      RowsCame();
      if (!more) return;
    }
  }

  // A side thread: the long walks of rows, until the lanes have ended and none is left.
  void RunSide() {
    for (;;) {
      std::unique_ptr<TRow> row;
      bool starting = false;
      {
        std::unique_lock lock(mutex_);
        walks_.wait(lock, [&] { return stopped_ || !side_.empty() || lanesEnded_; });
        if (stopped_ || side_.empty()) return;
        row = std::move(side_.front().first);
        starting = side_.front().second;
        side_.pop_front();
      }
      if (!starting) {
        FinishRow(*row);
        Complete(std::move(row));
        continue;
      }
      StartRow(*row);
      std::unique_ptr<TRow> unstarted;
      {
        std::lock_guard lock(mutex_);
        --sideStarts_;
        if (row->Start) {
          started_.push_back(std::move(row));
        } else {
          unstarted = std::move(row);
        }
        RowsCame();
      }
      if (unstarted) Complete(std::move(unstarted));
    }
  }

  // The lanes have taken every row there will be.
  void LanesEnded() {
    std::lock_guard lock(mutex_);
    lanesEnded_ = true;
    walks_.notify_all();
  }

  // A fault or a cancel: every thread stops as soon as it can, the reader too.
  void Stop() noexcept {
    stopping_.store(true);
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      RowsCame();
      walks_.notify_all();
      room_.notify_all();
    }
    monitor_.StopReading();
  }

 private:
  // With mutex_ held: wakes the lanes that wait for a row.
  void RowsCame() {
    ++changes_;
    rowsCame_.notify_all();
  }

  // Waits until row `number` may be read without more than MaxRowsInFlight rows waiting to be
  // written or kReadAhead waiting for a lane; false when the batch stops first (a cancel stops
  // it: the lanes see the cancel between chunks of steps).
  bool AwaitRoom(std::uint64_t number) {
    std::unique_lock lock(mutex_);
    while (!stopped_ &&
           (number - written_.load() >= settings_.MaxRowsInFlight || read_.size() >= kReadAhead)) {
      room_.wait(lock);
    }
    return !stopped_;
  }

  std::unique_ptr<TRow> MakeRow(TReadRow& read) {
    return std::make_unique<TRow>(read.Number, std::move(read.Fields), settings_.Format, monitor_,
                                  [this](std::uint64_t steps) { Progress(steps); });
  }

  void ToSide(std::unique_ptr<TRow> row, bool starting) {
    std::lock_guard lock(mutex_);
    if (starting) ++sideStarts_;
    side_.emplace_back(std::move(row), starting);
    walks_.notify_one();
  }

  // Fills the row's boxes and prepares its command; true when it has a solver to run.
  bool PrepareRow(TRow& row) {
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
    window.ModeIndex = static_cast<int>(settings_.Mode);
    if (columns_.Mode && !row.Fields[*columns_.Mode].empty()) {
      const std::optional<TMode> mode = ModeOfText(row.Fields[*columns_.Mode]);
      if (!mode) {
        row.Status = TRowStatus::Invalid;
        window.Messages.push_back("Unknown mode '" + row.Fields[*columns_.Mode] +
                                  "': use or more, exactly or or less.");
        return false;
      }
      window.ModeIndex = static_cast<int>(*mode);
    }
    window.GrowthExponent = settings_.GrowthExponent;
    if (columns_.GrowthExponent && !row.Fields[*columns_.GrowthExponent].empty()) {
      window.GrowthExponent = row.Fields[*columns_.GrowthExponent];
    }
    EndingRow(row, [&] { row.Order = PrepareCalculation(window, window.Format()); });
    return row.Order.has_value();
  }

  // Runs the row's solver up to its growth; row.Start holds the growth when it needs one.
  static void StartRow(TRow& row) {
    EndingRow(row, [&] {
      row.Window.NewPhase();
      TPacer pacer(row.Window);
      row.Start = StartSolver(row.Order->Call, row.Window, pacer);
    });
  }

  // Runs the row's solver from the end of its growth to the result.
  static void FinishRow(TRow& row) {
    TRowWindow& window = row.Window;
    const TGrowthEnd& end = *row.End;
    EndingRow(row, [&] {
      if (end.Fault) throw TFloatError(*end.Fault);
      window.NewPhase();
      TPacer pacer(window);
      const double result = FinishSolver(row.Order->Call, *row.Start, end.N, end.c, window, pacer);
      WriteResult(window, row.Order->Target, result, window.Format());
      row.Value = result;
      row.Status = StoppedAtCap(row.Order->Call, result) ? TRowStatus::Unreached : TRowStatus::Ok;
    });
  }

  // The row, handed on with every row before it that is done.
  void Complete(std::unique_ptr<TRow> row) {
    TRowOutcome outcome{std::move(row->Fields), row->Window.Result, row->Value, row->Status,
                        std::move(row->Window.Messages)};
    outcome.Fields.resize(columns_.Count);

    std::uint64_t next = 0;
    {
      std::lock_guard lock(outMutex_);
      done_.emplace(row->Number, std::move(outcome));
      next = written_.load();
      if (done_.begin()->first != next) return;
      for (auto it = done_.begin(); it != done_.end() && it->first == next; it = done_.erase(it)) {
        sink_.Put(std::move(it->second));
        ++next;
      }
      sink_.EndGroup();
      written_.store(next);
    }
    {
      // Room for more rows.
      std::lock_guard lock(mutex_);
      room_.notify_one();
    }
    monitor_.Progress(next, rowsTotal_, steps_.load());
  }

  TRowSource& source_;
  TRowSink& sink_;
  const TBatchSettings& settings_;
  const TColumns& columns_;
  TBatchMonitor& monitor_;
  const std::uint64_t rowsTotal_;

  // The rows read, growing and waiting, and the threads' state. Three conditions, so that a row
  // read wakes only the lanes, a walk only the side threads, a row written only the reader.
  std::mutex mutex_;
  std::condition_variable rowsCame_;  // for the lanes: rows to take, or none will come
  std::condition_variable walks_;     // for the side threads
  std::condition_variable room_;      // for the reader: rows written
  std::uint64_t changes_ = 0;
  bool allRead_ = false;
  bool lanesEnded_ = false;
  bool stopped_ = false;
  std::uint64_t sideStarts_ = 0;  // rows on the side threads that may yet need a growth
  std::deque<TReadRow> read_;     // by the reader, not yet taken by a lane
  std::map<std::uint64_t, std::unique_ptr<TRow>> growing_;
  std::deque<std::unique_ptr<TRow>> started_;                // by the side threads
  std::deque<std::pair<std::unique_ptr<TRow>, bool>> side_;  // walks waiting; true: a start
  std::atomic<bool> stopping_{false};

  std::mutex outMutex_;  // the output and the rows done but not written
  std::map<std::uint64_t, TRowOutcome> done_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<std::uint64_t> steps_{0};
};

class TCsvSource : public TRowSource {
 public:
  explicit TCsvSource(TCsvReader& reader) : reader_(reader) {}
  bool Read(std::vector<std::string>& fields) override { return reader_.ReadRow(fields); }
  bool Failed() const override { return reader_.Failed(); }

 private:
  TCsvReader& reader_;
};

// Each row as a line of the input's fields with result, status and messages; a group of rows
// goes out in one write, so that a failed one leaves no row in part.
class TCsvSink : public TRowSink {
 public:
  TCsvSink(TBatchOutput& out, char separator) : out_(out), separator_(separator) {}

  void Put(TRowOutcome&& row) override {
    std::string messages;
    for (const std::string& message : row.Messages) {
      messages += (messages.empty() ? "" : " | ") + message;
    }
    row.Fields.push_back(std::move(row.Result));
    row.Fields.push_back(StatusText(row.Status));
    row.Fields.push_back(std::move(messages));
    group_ += CsvLine(row.Fields, separator_);
  }

  void EndGroup() override {
    out_.Write(group_);
    group_.clear();
  }

 private:
  TBatchOutput& out_;
  char separator_;
  std::string group_;
};

class TStreamOutput : public TBatchOutput {
 public:
  explicit TStreamOutput(std::ostream& out) : out_(out) {}
  void Write(const std::string& lines) override {
    errno = 0;
    out_.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    out_.flush();
    if (!out_) {
      const int error = errno;
      throw TBatchOutputError(error != 0 ? std::strerror(error) : "the output failed");
    }
  }

 private:
  std::ostream& out_;
};

// Rows given as box texts: the fields are the six boxes, the mode's number and the growth
// exponent.
class TListSource : public TRowSource {
 public:
  explicit TListSource(const std::vector<TBatchRow>& rows) : rows_(rows) {}
  bool Read(std::vector<std::string>& fields) override {
    if (next_ == rows_.size()) return false;
    const TBatchRow& row = rows_[next_++];
    fields.assign(row.Boxes.begin(), row.Boxes.end());
    fields.push_back(std::to_string(static_cast<int>(row.Mode)));
    fields.push_back(row.GrowthExponent);
    return true;
  }

 private:
  const std::vector<TBatchRow>& rows_;
  std::size_t next_ = 0;
};

class TListSink : public TRowSink {
 public:
  void Put(TRowOutcome&& row) override {
    Results.push_back(
        {std::move(row.Result), row.Value, StatusText(row.Status), std::move(row.Messages)});
  }
  void EndGroup() override {}
  std::vector<TBatchRowResult> Results;
};

TBatchInputError UnclosedQuote(const TCsvReader& reader) {
  return TBatchInputError("a quote opened in line " + std::to_string(reader.UnclosedQuoteLine()) +
                          " is never closed");
}

// Runs the rows of `source` into `sink` on the lanes and the side threads; false when cancelled.
bool RunRows(TRowSource& source, TRowSink& sink, const TColumns& columns,
             const TBatchSettings& settings, TBatchMonitor& monitor, std::uint64_t rowsTotal) {
  TBatchFeed feed(source, sink, settings, columns, monitor, rowsTotal);
  const unsigned threads =
      settings.Jobs != 0 ? settings.Jobs : std::max(1u, std::thread::hardware_concurrency());
  try {
    // Worker 0 reads the input on the calling thread, where the user's signals go (Ctrl-C ends a
    // read that waits there); worker 1 runs the lanes (on `threads` threads of their own, or as
    // many as the system grants), the others the long walks, which one of them can do alone.
    RunWorkers(
        2 + threads,
        [&](unsigned worker) {
          if (worker == 0) return feed.RunReader();
          if (worker > 1) return feed.RunSide();
          GrowInLanes(feed, threads);
          feed.LanesEnded();
        },
        [&] { feed.Stop(); }, 3);
  } catch (const TCancelled&) {
    return false;
  }
  return true;
}

}  // namespace

TBatchOutcome RunBatch(std::istream& in, TBatchOutput& out, const TBatchSettings& settings,
                       TBatchMonitor& monitor, std::uint64_t rowsTotal) {
  TCsvReader reader(in);
  std::vector<std::string> header;
  if (!reader.ReadHeader(header)) {
    // A read that gave up on a cancel while waiting for the header.
    if (monitor.CancelRequested()) return TBatchOutcome::Cancelled;
    if (reader.UnclosedQuoteLine() != 0) throw UnclosedQuote(reader);
    throw TBatchInputError(reader.Failed() ? "the input cannot be read" : "the input is empty");
  }
  const TColumns columns = FindColumns(header);
  header.insert(header.end(), {"result", "status", "messages"});
  out.Write(CsvLine(header, reader.Separator()));

  TCsvSource source(reader);
  TCsvSink sink(out, reader.Separator());
  if (!RunRows(source, sink, columns, settings, monitor, rowsTotal)) {
    return TBatchOutcome::Cancelled;
  }
  // The rows before the quote are written; the rest of the file is one field, not rows.
  if (reader.UnclosedQuoteLine() != 0) throw UnclosedQuote(reader);
  return TBatchOutcome::Done;
}

TBatchOutcome RunBatch(std::istream& in, std::ostream& out, const TBatchSettings& settings,
                       TBatchMonitor& monitor, std::uint64_t rowsTotal) {
  TStreamOutput stream(out);
  return RunBatch(in, stream, settings, monitor, rowsTotal);
}

std::optional<std::vector<TBatchRowResult>> RunBatchRows(const std::vector<TBatchRow>& rows,
                                                         const TBatchSettings& settings,
                                                         TBatchMonitor& monitor) {
  TColumns columns;
  for (std::size_t box = 0; box < columns.Boxes.size(); ++box) columns.Boxes[box] = box;
  columns.Mode = columns.Boxes.size();
  columns.GrowthExponent = columns.Boxes.size() + 1;
  columns.Count = columns.Boxes.size() + 2;
  // A row without an exponent grows with the hapax share, whatever the settings hold.
  TBatchSettings rowSettings = settings;
  rowSettings.GrowthExponent.clear();
  TListSource source(rows);
  TListSink sink;
  if (!RunRows(source, sink, columns, rowSettings, monitor, rows.size())) return std::nullopt;
  return std::move(sink.Results);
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
