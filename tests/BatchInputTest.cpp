// The input of --batch on POSIX: a pipe is read to its end whatever pieces it comes in, a read
// that waits gives up when asked, and a read that fails leaves the stream bad.
#include "cli/BatchInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "command/Batch.h"

namespace quorsel {
namespace {

// Both ends of a pipe; the writing end closed when asked or at the end.
class TPipe {
 public:
  TPipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
  }
  ~TPipe() {
    CloseWriter();
    close(ends_[0]);
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  int Reader() const { return ends_[0]; }
  void Write(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t wrote = write(ends_[1], text.data() + at, text.size() - at);
      if (wrote <= 0) throw std::runtime_error("write");
      at += static_cast<std::size_t>(wrote);
    }
  }
  void CloseWriter() {
    if (ends_[1] >= 0) close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// A line of 3 MB, longer than a pipe holds and than one read takes, written in pieces of odd
// sizes, then more lines: the stream gives every byte in order and ends with the writer.
TEST(BatchInputTest, PipeIsReadToItsEndInWhateverPiecesItComes) {
  std::string text(std::size_t{3} << 20, 'x');
  text += "\r\n\"a\nb\",1\n";
  TPipe pipe;
  std::thread writer([&] {
    for (std::size_t at = 0, piece = 1; at < text.size(); at += piece, piece = piece * 7 + 1) {
      pipe.Write(text.substr(at, piece));
    }
    pipe.CloseWriter();
  });
  TDescriptorInput buffer(pipe.Reader(), [] { return false; });
  std::istream in(&buffer);
  const std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  writer.join();
  EXPECT_TRUE(read == text) << read.size() << " bytes of " << text.size();
  EXPECT_FALSE(in.bad());
}

// A read that waits for a pipe whose writer stays open gives up once asked, with what came
// before it read and the stream ended as at the input's end, not failed.
TEST(BatchInputTest, WaitingReadGivesUpWhenAsked) {
  TPipe pipe;
  pipe.Write("planned-tokens\n");
  std::atomic<bool> giveUp{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> writerClosed{false};
  TDescriptorInput buffer(pipe.Reader(), [&] { return giveUp.load(); });
  std::istream in(&buffer);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "planned-tokens");
  std::thread asker([&] {
    // Most likely the read waits by now; if not, it gives up before it begins to.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    giveUp.store(true);
    // A bound for a read that never gives up: the input ends after it.
    for (int i = 0; i < 1000 && !returned.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (returned.load()) return;
    writerClosed.store(true);
    pipe.CloseWriter();
  });
  const int next = in.get();
  returned.store(true);
  asker.join();
  EXPECT_EQ(next, std::char_traits<char>::eof());
  const bool ended = writerClosed.load();
  EXPECT_FALSE(ended) << "the read waited for the input's end";
  EXPECT_TRUE(in.eof());
  EXPECT_FALSE(in.bad());
}

// A file that cannot be read (a folder) is a failed input, not an empty one; a missing file
// does not open.
TEST(BatchInputTest, UnreadableFileIsAFailedInput) {
  TBatchInput folder(std::filesystem::temp_directory_path().string(), [] { return false; });
  ASSERT_TRUE(folder.IsOpen());
  std::ostringstream out;
  TBatchMonitor monitor;
  try {
    RunBatch(folder, out, TBatchSettings{}, monitor);
    ADD_FAILURE() << "a folder was read as a batch";
  } catch (const TBatchInputError& error) {
    EXPECT_STREQ(error.what(), "the input cannot be read");
  }
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(TBatchInput("/nonexistent/rows.csv", [] { return false; }).IsOpen());
}

}  // namespace
}  // namespace quorsel
