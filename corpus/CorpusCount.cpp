#include "corpus/CorpusCount.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "corpus/Occurrences.h"
#include "corpus/PieceCounter.h"
#include "corpus/TextCut.h"
#include "files/Utf8Path.h"
#include "files/WaitingRead.h"
#include "threads/Workers.h"

namespace quorsel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A piece with no boundary in it is never cut at a guess below this size: the price is memory
// for one pathological line, not a word counted twice.
constexpr std::size_t kLongestUncutPiece = std::size_t{1} << 30;

// Pieces waiting for a counting thread, and the buffers the threads have finished with.
class TPieceQueue {
 public:
  explicit TPieceQueue(std::size_t capacity) : capacity_(capacity) {}

  // Returns false when the queue was closed before the piece could be put in.
  bool Push(TPiece&& piece) {
    std::unique_lock lock(mutex_);
    spaceFree_.wait(lock, [&] { return closed_ || waiting_.size() < capacity_; });
    if (closed_) return false;
    waiting_.push_back(std::move(piece));
    pieceReady_.notify_one();
    return true;
  }

  // Returns false when the queue is closed and nothing is left.
  bool Pop(TPiece& piece) {
    std::unique_lock lock(mutex_);
    pieceReady_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
    if (waiting_.empty()) return false;
    piece = std::move(waiting_.front());
    waiting_.pop_front();
    spaceFree_.notify_one();
    return true;
  }

  // No more pieces; with `discard`, the waiting ones are dropped too.
  void Close(bool discard) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (discard) waiting_.clear();
    pieceReady_.notify_all();
    spaceFree_.notify_all();
  }

  void GiveBack(TPieceBytes&& buffer) {
    std::lock_guard lock(mutex_);
    buffer.Resize(0);
    spare_.push_back(std::move(buffer));
  }

  // A spare buffer, or a new one of `capacity` bytes.
  TPieceBytes TakeBuffer(std::size_t capacity) {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) {
      TPieceBytes buffer;
      buffer.Reserve(capacity);
      return buffer;
    }
    TPieceBytes buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }

 private:
  std::mutex mutex_;
  std::condition_variable pieceReady_;
  std::condition_variable spaceFree_;
  std::deque<TPiece> waiting_;
  std::vector<TPieceBytes> spare_;
  std::size_t capacity_;
  bool closed_ = false;
};

// A counting thread: its own counter, which fills the tables all threads share, and the first
// fault it met.
struct TWorker {
  TWorker(const TCountSettings& settings, bool inOrder, TCountTables* tables)
      : Counter(settings, inOrder, tables) {}
  TPieceCounter Counter;
  TCountStatus Fault = TCountStatus::Counted;
  std::size_t FaultFile = 0;
  std::uint64_t FaultLine = 0;
};

// Where the next piece may end: after the last line break, or in running text, wherever its
// words stay what they are (see TTextCut). 0 when the piece must grow. The bytes before `from`
// hold no such place.
std::size_t CutPoint(std::string_view bytes, std::size_t from, TTextCut* text) {
  if (text) return text->Cut(bytes, from);
  const auto* data = bytes.data();
  for (std::size_t i = bytes.size(); i > from; --i) {
    if (data[i - 1] == '\n') return i;
  }
  return 0;
}

// One file of a count, as it is read.
struct TInput {
#ifdef _WIN32
  std::FILE* File = nullptr;
#else
  int Descriptor = -1;
  // Not a regular file (a FIFO, a pipe, a terminal, a device): its bytes may come late or never,
  // so a read waits for them in short polls, between which the cancel is looked at.
  bool Waits = false;
#endif
  bool Owned = false;
  // A regular file, closed once it was found to open and opened again when its turn comes.
  bool Reopens = false;
};

// The files of a count. Each is opened before any work, so that a wrong name stops the count at
// once. A regular file is closed again at once and opened anew when its turn comes, so that a
// count of any number of files holds few of them open (the default limit is 1024). Any other
// file stays open: opened a second time, a FIFO could meet another writer, or none.
class TInputs {
 public:
  TInputs() = default;
  TInputs(const TInputs&) = delete;
  TInputs& operator=(const TInputs&) = delete;
  ~TInputs() {
    for (const TInput& input : inputs_) Close(input);
    Close(current_);
  }

  // Opens every file; false, with the file and the system's reason in `result`, when one cannot
  // be opened. Names are UTF-8 (on POSIX systems, the bytes of the name as they are).
  bool Open(const std::vector<std::string>& files, TCountResult& result) {
    files_ = &files;
    bool sizesKnown = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
      TInput input;
      std::optional<std::uint64_t> size;
      const int error =
          files[i] == "-" ? OpenStandardInput(input) : OpenFile(files[i], input, size);
      if (error != 0) {
        result.Status = TCountStatus::CannotOpen;
        result.File = i;
        result.SystemError = error;
        return false;
      }
      if (size) {
        totalBytes_ += *size;
        Close(input);
        input = TInput{};
        input.Reopens = true;
      } else {
        sizesKnown = false;
      }
      inputs_.push_back(input);
    }
    if (!sizesKnown) totalBytes_ = 0;
    return true;
  }

  // File `i`, to be read now; the file taken before it is closed. Files are taken in their
  // order, each once. 0, or the system's reason when a regular file no longer opens.
  int Take(std::size_t i, const TInput*& input) {
    Close(current_);
    current_ = TInput{};
    input = &inputs_[i];
    if (!inputs_[i].Reopens) return 0;
    input = &current_;
    std::optional<std::uint64_t> size;
    return OpenFile((*files_)[i], current_, size);
  }

  std::size_t size() const { return inputs_.size(); }
  // The size of all files, 0 when one of them has no size known in advance.
  std::uint64_t TotalBytes() const { return totalBytes_; }

 private:
#ifdef _WIN32
  // Standard input is a text stream on Windows, which reads Ctrl-Z (0x1A) as the end of the file
  // and CR LF as LF: a corpus is read as its bytes, as a named file is.
  static int OpenStandardInput(TInput& input) {
    input.File = stdin;
    if (_setmode(_fileno(stdin), _O_BINARY) == -1) return errno != 0 ? errno : EBADF;
    return 0;
  }

  // 0, or the system's reason; `size` when the file has one.
  static int OpenFile(const std::string& name, TInput& input, std::optional<std::uint64_t>& size) {
    std::filesystem::path path;
    try {
      path = Utf8Path(name);
    } catch (const std::filesystem::filesystem_error& error) {
      return error.code().value() != 0 ? error.code().value() : EILSEQ;
    }
    errno = 0;
    input.File = _wfopen(path.c_str(), L"rb");
    if (!input.File) return errno != 0 ? errno : ENOENT;
    input.Owned = true;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (!error) size = bytes;
    return 0;
  }
#else
  static int OpenStandardInput(TInput& input) {
    input.Descriptor = STDIN_FILENO;
    struct stat status;
    input.Waits = ::fstat(input.Descriptor, &status) != 0 || !S_ISREG(status.st_mode);
    return 0;
  }

  // 0, or the system's reason; `size` when the file is a regular one. Opened without waiting: a
  // FIFO opened for reading waits for a writer otherwise, where no cancel can reach it. A regular
  // file goes back to plain reads.
  static int OpenFile(const std::string& name, TInput& input, std::optional<std::uint64_t>& size) {
    input.Descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (input.Descriptor < 0) return errno;
    input.Owned = true;
    struct stat status;
    if (::fstat(input.Descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
      const int flags = ::fcntl(input.Descriptor, F_GETFL);
      if (flags != -1) ::fcntl(input.Descriptor, F_SETFL, flags & ~O_NONBLOCK);
      size = static_cast<std::uint64_t>(status.st_size);
    } else {
      input.Waits = true;
    }
    return 0;
  }
#endif

  static void Close(const TInput& input) {
    if (!input.Owned) return;
#ifdef _WIN32
    std::fclose(input.File);
#else
    ::close(input.Descriptor);
#endif
  }

  const std::vector<std::string>* files_ = nullptr;
  std::vector<TInput> inputs_;
  TInput current_;  // the regular file being read
  std::uint64_t totalBytes_ = 0;
};

struct TBlock {
  std::size_t Bytes = 0;
  int Error = 0;  // the system's reason of a failed read
};

// Up to `size` bytes of `input`: fewer only at its end, on an error, or when a cancel is
// requested. A terminal or a pipe may give a block in many reads (files/WaitingRead.h).
TBlock ReadBlock(const TInput& input, char* into, std::size_t size, TCountObserver& observer) {
#ifdef _WIN32
  const TReadSource source{input.File};
#else
  const TReadSource source{input.Descriptor, input.Waits};
#endif
  const TReadOutcome read = ReadWaiting(
      source, into, size, [&observer] { return observer.CancelRequested(); }, true);
  return {read.Bytes, read.Error};
}

// Reads the files in order and cuts them into pieces for the counting threads. Runs on the
// calling thread, where the observer is called. Sets a file that no longer opens, a failed read
// or a cancel in `result`; stops early as well when the queue is closed by a counting thread's
// fault.
void ReadPieces(TInputs& inputs, const TCountSettings& settings, TCountObserver& observer,
                TPieceQueue& queue, TCountResult& result) {
  const bool countLines = settings.Format == TInputFormat::FrequencyList;
  const std::size_t blockBytes = std::max<std::size_t>(settings.PieceSize, 1);
  // Room for a block read after the unfinished line the previous piece left.
  const std::size_t bufferBytes = 2 * blockBytes;
  std::uint64_t bytesRead = 0;
  std::uint64_t pieces = 0;
  std::uint64_t piecesBytes = 0;
  std::optional<TTextCut> textCut;
  if (settings.Format == TInputFormat::Text) textCut.emplace();
  for (std::size_t f = 0; f < inputs.size(); ++f) {
    const TInput* input = nullptr;
    if (const int error = inputs.Take(f, input); error != 0) {
      result.Status = TCountStatus::CannotOpen;
      result.File = f;
      result.SystemError = error;
      return;
    }
    TPieceBytes pending = queue.TakeBuffer(bufferBytes);
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
    bool atStart = true;
    bool atEnd = false;
    while (!atEnd) {
      const std::size_t kept = pending.size();
      pending.Resize(kept + blockBytes);
      const TBlock block = ReadBlock(*input, pending.data() + kept, blockBytes, observer);
      pending.Resize(kept + block.Bytes);
      bytesRead += block.Bytes;
      if (block.Error != 0 && !observer.CancelRequested()) {
        result.Status = TCountStatus::CannotRead;
        result.File = f;
        result.SystemError = block.Error;
        return;
      }
      atEnd = block.Bytes < blockBytes;
      observer.Progress(bytesRead, inputs.TotalBytes());
      if (observer.CancelRequested()) {
        result.Status = TCountStatus::Cancelled;
        return;
      }
      if (atStart && (pending.size() >= kByteOrderMark.size() || atEnd)) {
        atStart = false;
        if (pending.View().starts_with(kByteOrderMark)) {
          pending.EraseFront(kByteOrderMark.size());
          offset = kByteOrderMark.size();
        }
      }
      // Until three bytes came in, a byte-order mark may still be coming.
      if (atStart) continue;
      std::size_t cut =
          atEnd ? pending.size() : CutPoint(pending.View(), kept, textCut ? &*textCut : nullptr);
      if (cut == 0 && pending.size() >= kLongestUncutPiece) cut = pending.size();
      if (cut == 0) continue;

      TPiece piece;
      piece.File = f;
      piece.Offset = offset;
      piece.FirstLine = line;
      piece.Bytes = std::move(pending);
      pending = queue.TakeBuffer(bufferBytes);
      pending.AssignTail(piece.Bytes, cut);
      piece.Bytes.Resize(cut);
      offset += cut;
      if (countLines)
        line += static_cast<std::uint64_t>(std::ranges::count(piece.Bytes.View(), '\n'));
      if (piece.Bytes.empty()) continue;
      piece.Number = pieces++;
      piece.Start = std::exchange(piecesBytes, piecesBytes + piece.Bytes.size());
      if (!queue.Push(std::move(piece))) return;  // a thread met a fault
    }
  }
}

// A counting thread's loop: counts pieces until the queue is closed and empty, or until its
// first fault, which closes the queue for every thread.
void CountPieces(TWorker& worker, TPieceQueue& queue) {
  TPiece piece;
  while (queue.Pop(piece)) {
    const TCountStatus status = worker.Counter.Count(piece);
    if (status != TCountStatus::Counted) {
      // Pieces are taken in order, so every earlier piece is being counted by now: the rest may
      // be dropped, and the earliest fault of all threads is the file's first.
      if (worker.Fault == TCountStatus::Counted ||
          std::pair(piece.File, worker.Counter.MalformedLine) <
              std::pair(worker.FaultFile, worker.FaultLine)) {
        worker.Fault = status;
        worker.FaultFile = piece.File;
        worker.FaultLine = worker.Counter.MalformedLine;
      }
      queue.Close(true);
    }
    queue.GiveBack(std::move(piece.Bytes));
  }
}

// A file that did not open or read, met by the reading thread: every byte a counting thread
// saw came before it.
bool IsReadFault(TCountStatus status) {
  return status == TCountStatus::CannotOpen || status == TCountStatus::CannotRead;
}

// The figures of all threads together, or the earliest fault any of them met.
void CollectFigures(const std::vector<std::unique_ptr<TWorker>>& workers, unsigned threads,
                    TCountResult& result, TCorpusOrder* order) {
  for (const auto& worker : workers) {
    if (worker->Fault == TCountStatus::Counted) continue;
    if (result.Status == TCountStatus::Counted || IsReadFault(result.Status) ||
        std::pair(worker->FaultFile, worker->FaultLine) < std::pair(result.File, result.Line)) {
      result.Status = worker->Fault;
      result.File = worker->FaultFile;
      result.Line = worker->FaultLine;
      result.SystemError = 0;
    }
  }
  if (result.Status != TCountStatus::Counted) return;

  for (const auto& worker : workers) {
    const TPieceCounter& counter = worker->Counter;
    result.Tokens += counter.Tokens;
    if (counter.ReplacedBytes > 0 &&
        (result.ReplacedBytes == 0 ||
         std::pair(counter.FirstReplacedFile, counter.FirstReplacedOffset) <
             std::pair(result.FirstReplacedFile, result.FirstReplacedOffset))) {
      result.FirstReplacedFile = counter.FirstReplacedFile;
      result.FirstReplacedOffset = counter.FirstReplacedOffset;
    }
    result.ReplacedBytes += counter.ReplacedBytes;
  }
  if (result.Tokens > kMaxCount) {
    result.Status = TCountStatus::TooManyTokens;
    return;
  }
  if (!order) {
    const TTypeFigures figures = TTypeTable::Merge({&workers.front()->Counter.Table}, threads);
    result.Types = figures.Types;
    result.Hapax = figures.Hapax;
    return;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;
  for (const auto& worker : workers) {
    const auto& counted = worker->Counter.PieceTokens;
    pieces.insert(pieces.end(), counted.begin(), counted.end());
  }
  std::ranges::sort(pieces);
  TOccurrenceTable& occurrences = workers.front()->Counter.Occurrences;
  const TTypeFigures figures = TOccurrenceTable::Merge({&occurrences}, threads);
  order->Take(std::move(occurrences), figures, pieces, threads);
  result.Types = order->Whole().Types;
  result.Hapax = order->Whole().Hapax;
}

}  // namespace

TCountResult CountCorpus(const std::vector<std::string>& files, const TCountSettings& settings,
                         TCountObserver& observer, TCorpusOrder* order) {
  if (order && settings.Format == TInputFormat::FrequencyList) {
    throw std::invalid_argument("a frequency list has no reading order");
  }
  TCountResult result;
  TInputs inputs;
  if (!inputs.Open(files, result)) return result;

  const unsigned threads =
      settings.Threads != 0 ? settings.Threads : std::max(1u, std::thread::hardware_concurrency());
  // Two pieces ahead keep the threads busy, as a piece is read far faster than it is counted;
  // more would only take memory, a piece's buffer each.
  TPieceQueue queue(2);
  // The threads fill one table together, so that its memory grows with the types alone; a single
  // thread fills its own, without locks.
  const auto shared = threads > 1 ? std::make_unique<TCountTables>() : nullptr;
  std::vector<std::unique_ptr<TWorker>> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.push_back(std::make_unique<TWorker>(settings, order != nullptr, shared.get()));
  // The calling thread reads; the others count. A fault of either kind closes the queue, which
  // stops the rest; it is rethrown here once every thread has ended.
  RunWorkers(
      threads + 1,
      [&](unsigned t) {
        if (t != 0) return CountPieces(*workers[t - 1], queue);
        ReadPieces(inputs, settings, observer, queue, result);
        // The pieces read before a file failed are still counted, so that a fault in them is
        // the one reported.
        queue.Close(result.Status == TCountStatus::Cancelled);
      },
      [&] { queue.Close(true); });
  if (result.Status == TCountStatus::Cancelled) return result;
  CollectFigures(workers, threads, result, order);
  return result;
}

}  // namespace quorsel
