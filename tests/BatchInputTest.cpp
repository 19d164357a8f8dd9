// The input and output of --batch on POSIX: a pipe is read to its end whatever pieces it comes
// in, a read that waits gives up when asked and goes on waiting after a signal that asks nothing,
// and a read that fails leaves the stream bad; a write that fails leaves the file ending in a
// whole group of rows.
#include "cli/BatchInput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "cli/BatchOutput.h"
#include "command/Batch.h"
#include "files/WaitingRead.h"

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

// A signal whose handler cancels nothing (installed without SA_RESTART, as the front ends' are)
// interrupts the wait in poll(), or a blocking read() when the source does not wait: the read
// goes on and gives what the writer sends after it, no error. With `fill` it takes both writes.
TEST(BatchInputTest, ReadInterruptedBySignalGoesOnWaiting) {
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  for (const bool waits : {true, false}) {
    for (const bool fill : {false, true}) {
      TPipe pipe;
      const pthread_t reader = pthread_self();
      std::thread writer([&] {
        // Most likely the read waits by now; if not, the signal comes before it and proves less.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pthread_kill(reader, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pipe.Write("tokens\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pipe.Write("types\n");
        pipe.CloseWriter();
      });
      char buffer[64];
      const TReadOutcome read = ReadWaiting(
          {pipe.Reader(), waits}, buffer, sizeof buffer, [] { return false; }, fill);
      writer.join();
      EXPECT_EQ(read.Error, 0) << waits << fill;
      EXPECT_EQ(std::string(buffer, read.Bytes), fill ? "tokens\ntypes\n" : "tokens\n")
          << waits << fill;
    }
  }
  sigaction(SIGUSR1, &before, nullptr);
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

struct TFileSizeCase {
  const char* name;
  rlim_t limit;            // bytes the file may grow to
  int failingWrite;        // the write that fails, -1 for none
  std::size_t keptWrites;  // the writes the file holds at the end
};

void PrintTo(const TFileSizeCase& c, std::ostream* out) { *out << c.name; }

class DescriptorOutputTest : public ::testing::TestWithParam<TFileSizeCase> {};

// A file that may grow to a few bytes only (a full disk without a file system of its own: the
// process's file-size limit, in a child process) ends with the writes made whole before the one
// that failed, whether that one wrote part of itself or nothing.
TEST_P(DescriptorOutputTest, FailedWriteLeavesTheFileAtTheLastWholeWrite) {
  const std::vector<std::string> writes = {"header\n", "row 1\nrow 2\n", "row 3\n"};
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("quorsel-output-" + std::to_string(getpid()) + ".csv"))
                               .string();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{GetParam().limit, GetParam().limit};
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) _exit(101);
    TDescriptorOutput out(fd);
    for (std::size_t i = 0; i < writes.size(); ++i) {
      try {
        out.Write(writes[i]);
      } catch (const TBatchOutputError& error) {
        _exit(std::strcmp(error.what(), std::strerror(EFBIG)) == 0 ? static_cast<int>(10 + i)
                                                                   : 102);
      }
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  std::ifstream file(path, std::ios::binary);
  const std::string kept{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::filesystem::remove(path);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), GetParam().failingWrite < 0 ? 0 : 10 + GetParam().failingWrite);
  std::string expected;
  for (std::size_t i = 0; i < GetParam().keptWrites; ++i) expected += writes[i];
  EXPECT_EQ(kept, expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, DescriptorOutputTest,
                         ::testing::Values(TFileSizeCase{"InTheHeader", 3, 0, 0},
                                           TFileSizeCase{"InTheFirstGroup", 10, 1, 1},
                                           TFileSizeCase{"AtTheEndOfAGroup", 19, 2, 2},
                                           TFileSizeCase{"InTheLastGroup", 22, 2, 2},
                                           TFileSizeCase{"RoomForAll", 25, -1, 3}),
                         test::CaseName<TFileSizeCase>);

// A device that takes nothing is the system's reason, with nothing to cut back.
TEST(DescriptorOutputTest, FullDeviceIsTheSystemsReason) {
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  TDescriptorOutput out(fd);
  try {
    out.Write("header\n");
    ADD_FAILURE() << "a write to /dev/full succeeded";
  } catch (const TBatchOutputError& error) {
    EXPECT_STREQ(error.what(), std::strerror(ENOSPC));
  }
  close(fd);
}

}  // namespace
}  // namespace quorsel
