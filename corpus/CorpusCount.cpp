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
#include <thread>

#include "corpus/ChunkCounter.h"

namespace quorsel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A piece with no boundary in it is never cut at a guess below this size: the price is memory
// for one pathological line, not a word counted twice.
constexpr std::size_t kLongestUncutPiece = std::size_t{1} << 30;

// Pieces waiting for a counting thread, and the buffers the threads have finished with.
class TChunkQueue {
 public:
  explicit TChunkQueue(std::size_t capacity) : capacity_(capacity) {}

  // Returns false when the queue was closed before the piece could be put in.
  bool Push(TChunk&& chunk) {
    std::unique_lock lock(mutex_);
    spaceFree_.wait(lock, [&] { return closed_ || waiting_.size() < capacity_; });
    if (closed_) return false;
    waiting_.push_back(std::move(chunk));
    chunkReady_.notify_one();
    return true;
  }

  // Returns false when the queue is closed and nothing is left.
  bool Pop(TChunk& chunk) {
    std::unique_lock lock(mutex_);
    chunkReady_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
    if (waiting_.empty()) return false;
    chunk = std::move(waiting_.front());
    waiting_.pop_front();
    spaceFree_.notify_one();
    return true;
  }

  // No more pieces; with `discard`, the waiting ones are dropped too.
  void Close(bool discard) {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (discard) waiting_.clear();
    chunkReady_.notify_all();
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
  std::condition_variable chunkReady_;
  std::condition_variable spaceFree_;
  std::deque<TChunk> waiting_;
  std::vector<TPieceBytes> spare_;
  std::size_t capacity_;
  bool closed_ = false;
};

// A counting thread: its own counter and table, and the first fault it met.
struct TWorker {
  explicit TWorker(const TCountSettings& settings) : Counter(settings) {}
  TChunkCounter Counter;
  TCountStatus Fault = TCountStatus::Counted;
  std::size_t FaultFile = 0;
  std::uint64_t FaultLine = 0;
};

// Where the next piece may end: after the last line break, or in running text without one, after
// the last ASCII space followed by ASCII (UAX #29 always breaks there, except between two
// spaces, which are no word either way). 0 when the piece must grow. The bytes before `from`
// hold no such place.
std::size_t CutPoint(std::string_view bytes, std::size_t from, TInputFormat format) {
  const auto* data = bytes.data();
  for (std::size_t i = bytes.size(); i > from; --i) {
    if (data[i - 1] == '\n') return i;
  }
  if (format != TInputFormat::Text) return 0;
  for (std::size_t i = bytes.size(); i > std::max<std::size_t>(from, 2); --i) {
    if (data[i - 2] == ' ' && static_cast<unsigned char>(data[i - 1]) < 0x80) return i - 1;
  }
  return 0;
}

struct TInput {
  std::FILE* File = nullptr;
  bool Owned = false;
};

}  // namespace

TCountResult CountCorpus(const std::vector<std::string>& files, const TCountSettings& settings,
                         TCountObserver& observer) {
  TCountResult result;
  // Every file is opened first, so that a wrong name stops the count before any work.
  std::vector<TInput> inputs;
  auto closeAll = [&] {
    for (const TInput& input : inputs) {
      if (input.Owned) std::fclose(input.File);
    }
  };
  std::uint64_t totalBytes = 0;
  bool sizesKnown = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    TInput input;
    if (files[i] == "-") {
      input.File = stdin;
      sizesKnown = false;
    } else {
      errno = 0;
      input.File = std::fopen(files[i].c_str(), "rb");
      if (!input.File) {
        closeAll();
        result.Status = TCountStatus::CannotOpen;
        result.File = i;
        result.SystemError = errno;
        return result;
      }
      input.Owned = true;
      std::error_code error;
      const auto size = std::filesystem::file_size(files[i], error);
      if (error) {
        sizesKnown = false;
      } else {
        totalBytes += size;
      }
    }
    inputs.push_back(input);
  }
  if (!sizesKnown) totalBytes = 0;

  const unsigned threads = std::max(1u, settings.Threads);
  TChunkQueue queue(2 * std::size_t{threads});
  std::vector<std::unique_ptr<TWorker>> workers;
  std::vector<std::thread> running;
  for (unsigned t = 0; t < threads; ++t) {
    workers.push_back(std::make_unique<TWorker>(settings));
  }
  for (unsigned t = 0; t < threads; ++t) {
    running.emplace_back([&, worker = workers[t].get()] {
      TChunk chunk;
      while (queue.Pop(chunk)) {
        const TCountStatus status = worker->Counter.Count(chunk);
        if (status != TCountStatus::Counted) {
          // Pieces are taken in order, so every earlier piece is being counted by now: the
          // rest may be dropped, and the earliest fault of all threads is the file's first.
          if (worker->Fault == TCountStatus::Counted ||
              std::pair(chunk.File, worker->Counter.MalformedLine) <
                  std::pair(worker->FaultFile, worker->FaultLine)) {
            worker->Fault = status;
            worker->FaultFile = chunk.File;
            worker->FaultLine = worker->Counter.MalformedLine;
          }
          queue.Close(true);
        }
        queue.GiveBack(std::move(chunk.Bytes));
      }
    });
  }

  const bool countLines = settings.Format == TInputFormat::FrequencyList;
  const std::size_t blockBytes = std::max<std::size_t>(settings.ChunkBytes, 1);
  // Room for a block read after the unfinished line the previous piece left.
  const std::size_t bufferBytes = 2 * blockBytes;
  std::uint64_t bytesRead = 0;
  bool stopped = false;
  for (std::size_t f = 0; f < inputs.size() && !stopped; ++f) {
    TPieceBytes pending = queue.TakeBuffer(bufferBytes);
    std::uint64_t offset = 0;
    std::uint64_t line = 1;
    bool atStart = true;
    bool atEnd = false;
    while (!atEnd && !stopped) {
      const std::size_t kept = pending.size();
      pending.Resize(kept + blockBytes);
      const std::size_t got = std::fread(pending.data() + kept, 1, blockBytes, inputs[f].File);
      pending.Resize(kept + got);
      bytesRead += got;
      if (got < blockBytes) {
        if (std::ferror(inputs[f].File) && !observer.CancelRequested()) {
          result.Status = TCountStatus::CannotRead;
          result.File = f;
          result.SystemError = errno;
          stopped = true;
          break;
        }
        atEnd = true;
      }
      observer.Progress(bytesRead, totalBytes);
      if (observer.CancelRequested()) {
        result.Status = TCountStatus::Cancelled;
        stopped = true;
        break;
      }
      if (atStart && (pending.size() >= kByteOrderMark.size() || atEnd)) {
        atStart = false;
        if (pending.View().starts_with(kByteOrderMark)) {
          pending.EraseFront(kByteOrderMark.size());
          offset = kByteOrderMark.size();
        }
      }
      std::size_t cut = atEnd ? pending.size() : CutPoint(pending.View(), kept, settings.Format);
      if (cut == 0 && pending.size() >= kLongestUncutPiece) cut = pending.size();
      if (cut == 0) continue;
      // A piece cut before three bytes came in ends at a line break or a space, so the file did
      // not begin with a byte-order mark, and one further on is no mark but text.
      atStart = false;

      TChunk chunk;
      chunk.File = f;
      chunk.Offset = offset;
      chunk.FirstLine = line;
      chunk.Bytes = std::move(pending);
      pending = queue.TakeBuffer(bufferBytes);
      pending.AssignTail(chunk.Bytes, cut);
      chunk.Bytes.Resize(cut);
      offset += cut;
      if (countLines)
        line += static_cast<std::uint64_t>(std::ranges::count(chunk.Bytes.View(), '\n'));
      if (chunk.Bytes.empty()) continue;
      if (!queue.Push(std::move(chunk))) stopped = true;  // a thread met a fault
    }
  }
  queue.Close(stopped);
  for (std::thread& thread : running) thread.join();
  closeAll();
  if (result.Status != TCountStatus::Counted) return result;

  for (const auto& worker : workers) {
    if (worker->Fault == TCountStatus::Counted) continue;
    if (result.Status == TCountStatus::Counted ||
        std::pair(worker->FaultFile, worker->FaultLine) < std::pair(result.File, result.Line)) {
      result.Status = worker->Fault;
      result.File = worker->FaultFile;
      result.Line = worker->FaultLine;
    }
  }
  if (result.Status != TCountStatus::Counted) return result;

  std::vector<TTypeTable*> tables;
  for (const auto& worker : workers) {
    const TChunkCounter& counter = worker->Counter;
    result.Tokens += counter.Tokens;
    if (counter.ReplacedBytes > 0 &&
        (result.ReplacedBytes == 0 ||
         std::pair(counter.FirstReplacedFile, counter.FirstReplacedOffset) <
             std::pair(result.FirstReplacedFile, result.FirstReplacedOffset))) {
      result.FirstReplacedFile = counter.FirstReplacedFile;
      result.FirstReplacedOffset = counter.FirstReplacedOffset;
    }
    result.ReplacedBytes += counter.ReplacedBytes;
    tables.push_back(&worker->Counter.Table);
  }
  if (result.Tokens > kMaxCount) {
    result.Status = TCountStatus::TooManyTokens;
    return result;
  }
  const TTypeFigures figures = TTypeTable::Merge(tables, threads);
  result.Types = figures.Types;
  result.Hapax = figures.Hapax;
  return result;
}

}  // namespace quorsel
