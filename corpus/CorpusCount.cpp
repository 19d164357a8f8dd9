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
  int FaultError = 0;  // the system's reason of a failed read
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
  // Waits (on POSIX systems) for a file that is not a regular one (a FIFO, a pipe, a terminal, a
  // device): its bytes may come late or never, so a read waits for them in short polls, between
  // which the cancel is looked at.
  TReadSource Source;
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
    input.Source.File = stdin;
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
    input.Source.File = _wfopen(path.c_str(), L"rb");
    if (!input.Source.File) return errno != 0 ? errno : ENOENT;
    input.Owned = true;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (!error) size = bytes;
    return 0;
  }
#else
  static int OpenStandardInput(TInput& input) {
    input.Source.Descriptor = STDIN_FILENO;
    struct stat status;
    input.Source.Waits = ::fstat(input.Source.Descriptor, &status) != 0 || !S_ISREG(status.st_mode);
    return 0;
  }

  // 0, or the system's reason; `size` when the file is a regular one. Opened without waiting: a
  // FIFO opened for reading waits for a writer otherwise, where no cancel can reach it. A regular
  // file goes back to plain reads.
  static int OpenFile(const std::string& name, TInput& input, std::optional<std::uint64_t>& size) {
    input.Source.Descriptor = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (input.Source.Descriptor < 0) return errno;
    input.Owned = true;
    struct stat status;
    if (::fstat(input.Source.Descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
      const int flags = ::fcntl(input.Source.Descriptor, F_GETFL);
      if (flags != -1) ::fcntl(input.Source.Descriptor, F_SETFL, flags & ~O_NONBLOCK);
      size = static_cast<std::uint64_t>(status.st_size);
    } else {
      input.Source.Waits = true;
    }
    return 0;
  }
#endif

  static void Close(const TInput& input) {
    if (!input.Owned) return;
#ifdef _WIN32
    std::fclose(input.Source.File);
#else
    ::close(input.Source.Descriptor);
#endif
  }

  const std::vector<std::string>* files_ = nullptr;
  std::vector<TInput> inputs_;
  TInput current_;  // the regular file being read
  std::uint64_t totalBytes_ = 0;
};

}  // namespace

#ifndef _WIN32
// A regular file whose pieces the counting threads read themselves, each thread its own, so that
// the reading thread copies only the bytes where it looks for the end of a piece: most of the
// time a count spends outside its tables goes to copying bytes out of the system's cache. Holds a
// descriptor of its own, closed once the last of the file's pieces is read.
class TPieceSource {
 public:
  // `size`: the file's when it was opened.
  TPieceSource(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}
  ~TPieceSource() { ::close(descriptor_); }
  TPieceSource(const TPieceSource&) = delete;
  TPieceSource& operator=(const TPieceSource&) = delete;

  std::uint64_t Size() const { return size_; }

  // Reads up to `size` bytes from `offset` into `into`, fewer only where the file ends; 0, or
  // the system's reason when a read failed.
  int Read(char* into, std::size_t size, std::uint64_t offset, std::size_t& got) const {
    got = 0;
    while (got < size) {
      const ssize_t n =
          ::pread(descriptor_, into + got, size - got, static_cast<off_t>(offset + got));
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        return errno;
      }
    }
    return 0;
  }

 private:
  int descriptor_;
  std::uint64_t size_;
};
#endif

namespace {

#ifndef _WIN32
// A source for the file of `input`, or none when it is not a regular file or no descriptor is
// left for it: then the reading thread reads it whole.
std::shared_ptr<const TPieceSource> SourceOf(const TInput& input) {
  struct stat status;
  if (::fstat(input.Source.Descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  const int copy = ::fcntl(input.Source.Descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  return std::make_shared<const TPieceSource>(copy, static_cast<std::uint64_t>(status.st_size));
}
#endif

struct TBlock {
  std::size_t Bytes = 0;
  int Error = 0;  // the system's reason of a failed read
};

// Up to `size` bytes of `input`: fewer only at its end, on an error, or when a cancel is
// requested. A terminal or a pipe may give a block in many reads (files/WaitingRead.h).
TBlock ReadBlock(const TInput& input, char* into, std::size_t size, TCountObserver& observer) {
  const TReadOutcome read = ReadWaiting(
      input.Source, into, size, [&observer] { return observer.CancelRequested(); }, true);
  return {read.Bytes, read.Error};
}

std::size_t BlockBytes(const TCountSettings& settings) {
  return std::max<std::size_t>(settings.PieceSize, 1);
}

#ifndef _WIN32
// The bytes the reading thread reads at the end of each block of a file whose pieces the counting
// threads read, to find where the piece ends: they hold a line break but where lines are longer,
// and in running text a place to cut but in a word as long.
constexpr std::size_t kCutWindow = std::size_t{64} << 10;

// Cuts file `f` into pieces that the counting threads read themselves through `source`, at places
// of the kind ReadPieces cuts at, up to the size the file had when it was opened. False when the
// count is to stop: a failed read or a cancel is then in `result`, or a counting thread's fault
// closed the queue.
bool CutRanges(std::size_t f, const std::shared_ptr<const TPieceSource>& source,
               const TCountSettings& settings, TCountObserver& observer, TTextCut* textCut,
               TPieceQueue& queue, TCountResult& result, std::uint64_t& bytesRead,
               std::uint64_t totalBytes, std::uint64_t& pieces, std::uint64_t& piecesBytes) {
  const std::size_t blockBytes = BlockBytes(settings);
  const std::size_t windowBytes = std::min(blockBytes, kCutWindow);
  std::string window(std::max(windowBytes, kByteOrderMark.size()), '\0');
  std::size_t got = 0;
  const auto failed = [&](int error) {
    result.Status = TCountStatus::CannotRead;
    result.File = f;
    result.SystemError = error;
    return false;
  };
  std::uint64_t size = source->Size();
  if (const int error = source->Read(window.data(), kByteOrderMark.size(), 0, got); error != 0) {
    return failed(error);
  }
  std::uint64_t offset = std::string_view(window.data(), got) == kByteOrderMark ? got : 0;
  while (offset < size) {
    // The piece ends at the last place to cut in the window before the block's end, or, when
    // the window holds none, in the window before the next block's end, and so on.
    std::uint64_t end = offset;
    std::uint64_t cut = 0;
    for (bool found = false; !found;) {
      if (observer.CancelRequested()) {
        result.Status = TCountStatus::Cancelled;
        return false;
      }
      end = std::min<std::uint64_t>(end + blockBytes, size);
      if (end == size) {
        cut = size;
        break;
      }
      const std::uint64_t from = std::max<std::uint64_t>(offset, end - windowBytes);
      const auto wanted = static_cast<std::size_t>(end - from);
      if (const int error = source->Read(window.data(), wanted, from, got); error != 0) {
        return failed(error);
      }
      found = true;
      if (got < wanted) {
        size = cut = from + got;  // the file has shrunk since it was opened
      } else if (const std::size_t at = CutPoint({window.data(), got}, 0, textCut); at != 0) {
        cut = from + at;
      } else if (end - offset < kLongestUncutPiece) {
        found = false;
      } else {
        cut = end;
      }
    }
    if (cut == offset) break;
    TPiece piece;
    piece.File = f;
    piece.Offset = offset;
    piece.Size = static_cast<std::size_t>(cut - offset);
    piece.Source = source;
    piece.Number = pieces++;
    // A piece read later holds at most Size bytes (fewer if the file shrinks), so its positions
    // stay below the next piece's.
    piece.Start = std::exchange(piecesBytes, piecesBytes + piece.Size);
    bytesRead += cut - offset;
    offset = cut;
    observer.Progress(bytesRead, totalBytes);
    if (!queue.Push(std::move(piece))) return false;  // a thread met a fault
  }
  return true;
}
#endif

// Reads the files in order and cuts them into pieces for the counting threads. Runs on the
// calling thread, where the observer is called. Sets a file that no longer opens, a failed read
// or a cancel in `result`; stops early as well when the queue is closed by a counting thread's
// fault.
void ReadPieces(TInputs& inputs, const TCountSettings& settings, TCountObserver& observer,
                TPieceQueue& queue, TCountResult& result) {
  const bool countLines = settings.Format == TInputFormat::FrequencyList;
  const std::size_t blockBytes = BlockBytes(settings);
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
#ifndef _WIN32
    // A frequency list's pieces need the numbers of their lines, which only reading all that
    // comes before them gives.
    if (const auto source = countLines ? nullptr : SourceOf(*input)) {
      if (!CutRanges(f, source, settings, observer, textCut ? &*textCut : nullptr, queue, result,
                     bytesRead, inputs.TotalBytes(), pieces, piecesBytes)) {
        return;
      }
      continue;
    }
#endif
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
#ifndef _WIN32
    if (piece.Source) {
      // No more than the piece: a buffer of a piece and the block read after it would be held
      // by every thread.
      piece.Bytes = queue.TakeBuffer(piece.Size);
      piece.Bytes.Resize(piece.Size);
      std::size_t got = 0;
      const int error = piece.Source->Read(piece.Bytes.data(), piece.Size, piece.Offset, got);
      piece.Bytes.Resize(got);
      piece.Source.reset();  // the last piece of a file closes it
      if (error != 0) {
        // No piece after it is counted, and none before it can fail (the file is not a
        // frequency list, whose lines may): the earliest read fault of all threads is the one.
        if (worker.Fault == TCountStatus::Counted ||
            std::pair(piece.File, piece.Offset) < std::pair(worker.FaultFile, worker.FaultLine)) {
          worker.Fault = TCountStatus::CannotRead;
          worker.FaultFile = piece.File;
          worker.FaultLine = piece.Offset;
          worker.FaultError = error;
        }
        queue.Close(true);
        queue.GiveBack(std::move(piece.Bytes));
        continue;
      }
    }
#endif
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
                    TCountResult& result, TCorpusOrder* order, TTypeTable* types) {
  for (const auto& worker : workers) {
    if (worker->Fault == TCountStatus::Counted) continue;
    if (result.Status == TCountStatus::Counted || IsReadFault(result.Status) ||
        std::pair(worker->FaultFile, worker->FaultLine) < std::pair(result.File, result.Line)) {
      result.Status = worker->Fault;
      result.File = worker->FaultFile;
      result.Line = worker->Fault == TCountStatus::CannotRead ? 0 : worker->FaultLine;
      result.SystemError = worker->FaultError;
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
    if (types) *types = std::move(workers.front()->Counter.Table);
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
                         TCountObserver& observer, TCorpusOrder* order, TTypeTable* types) {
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
  CollectFigures(workers, threads, result, order, types);
  return result;
}

}  // namespace quorsel
