// Many Calculate commands from the rows of a CSV file, their growths carried in the lanes of the
// growth engine on several threads, and the rows written in input order as soon as each and
// every row before it is done. Standard library, the command and the model.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/GrowthModel.h"
#include "numbers/NumberText.h"

namespace quorsel {

struct TBatchSettings {
  // The texts of the boxes for which the file has no column, in the order of TBox, and the mode
  // of rows without a mode.
  std::array<std::string, 6> Boxes;
  TMode Mode = TMode::OrMore;
  // The growth exponent of rows without one, as typed; empty for the model's own growth.
  std::string GrowthExponent;
  unsigned Jobs = 0;  // threads; 0 for one per hardware thread
  TNumberFormat Format;
  // Rows read but not yet written, at most: a row whose growth is long holds back the writing of
  // every row after it, so reading waits rather than keeping them all.
  std::uint64_t MaxRowsInFlight = std::uint64_t{1} << 16;
};

// Watches a batch from any of its threads.
class TBatchMonitor {
 public:
  virtual ~TBatchMonitor() = default;
  // Rows written so far, the rows in all (0 while unknown) and growth steps taken so far.
  virtual void Progress(std::uint64_t /*rowsDone*/, std::uint64_t /*rowsTotal*/,
                        std::uint64_t /*steps*/) {}
  virtual bool CancelRequested() { return false; }
  // The batch ends before its input does (a cancel, a failed write): a read of the input that
  // waits for more (a pipe, a terminal) should give up, as at the input's end. Called once, from
  // any thread; must not throw.
  virtual void StopReading() {}
};

// The batch cannot start: its input is empty or unreadable, or its header names none of the
// columns; or its input failed after it started, when the rows done before may have been
// written; or a quote in it is never closed, when every row before the quote's has been written.
// what() says which.
class TBatchInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The column names of the boxes, in the order of TBox, of the mode and of the growth exponent.
extern const std::array<const char*, 6> kBoxColumns;
extern const char* const kModeColumn;
extern const char* const kGrowthExponentColumn;

// Writing a row to the output failed (a full disk, a pipe whose reader has gone where SIGPIPE does
// not end the program first); what() gives the system's reason. The rows before it may have been
// written.
class TBatchOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TBatchOutcome { Done, Cancelled };

// Where the lines of a batch go. Each Write hands over whole lines (the header, or a group of
// rows), so that an output that fails can end at the last of them written whole.
class TBatchOutput {
 public:
  virtual ~TBatchOutput() = default;
  // Writes every byte of `lines` or throws TBatchOutputError with the system's reason; after a
  // failure the output must end where it ended before this call, or hold none of it that a reader
  // could take for a row.
  virtual void Write(const std::string& lines) = 0;
};

// Reads the rows of `in`, writes the header and every row with its result, status and messages
// to `out`, one Write for each group of rows done. `rowsTotal` is the number of rows when known,
// for progress. Throws TBatchInputError before anything is written when the batch cannot start, or
// when reading `in` fails after it started, TBatchOutputError when `out` fails. The growths run in
// the lanes of the growth engine; the solvers' long scalar walks (a frequency search, the classes
// of a high frequency) run on threads of their own beside it, so that they hold up no lane.
//
// `in` is read on the calling thread alone, outside every lock, so a row done is written at once
// however long the input keeps the next one waiting. A read that waits must end by itself when
// the monitor asks to cancel or is told StopReading; the rows read up to a cancel, the last one
// perhaps cut short by it, are dropped.
TBatchOutcome RunBatch(std::istream& in, TBatchOutput& out, const TBatchSettings& settings,
                       TBatchMonitor& monitor, std::uint64_t rowsTotal = 0);

// The same into a stream, flushed after each group. A stream cannot be cut back: after a failed
// write it may hold part of the group.
TBatchOutcome RunBatch(std::istream& in, std::ostream& out, const TBatchSettings& settings,
                       TBatchMonitor& monitor, std::uint64_t rowsTotal = 0);

// One calculation of a batch given as the texts of its boxes, in the order of TBox, as typed,
// its mode and its growth exponent (empty for none); TBatchSettings::Boxes, Mode and
// GrowthExponent play no part.
struct TBatchRow {
  std::array<std::string, 6> Boxes;
  TMode Mode = TMode::OrMore;
  std::string GrowthExponent = {};
};

// What a row gave: the text the window would write (empty when none), the result itself, the
// status ("ok", "unreached" for a result that is the growth cap, the types asked for not reached
// before it, "stopped", "error" or "invalid", as RunBatch writes it) and the messages the window
// would show, in order.
struct TBatchRowResult {
  std::string Result;
  std::optional<double> Value;
  std::string Status;
  std::vector<std::string> Messages;
};

// The rows, each the calculation RunBatch makes of a line of a file, carried in the lanes of the
// growth engine as RunBatch carries them: every result is the one a single run gives, to the
// last bit. Results in the order of the rows; nothing when the monitor asked to cancel.
std::optional<std::vector<TBatchRowResult>> RunBatchRows(const std::vector<TBatchRow>& rows,
                                                         const TBatchSettings& settings,
                                                         TBatchMonitor& monitor);

// The rows of a CSV file as RunBatch counts them (for progress), reading it once.
std::uint64_t CountBatchRows(std::istream& in);

}  // namespace quorsel
