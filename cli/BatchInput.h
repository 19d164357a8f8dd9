// The input of --batch, a file or standard input, as a stream whose reads can stop waiting: on
// POSIX a pipe, a FIFO or a terminal is waited for in short slices, so that Ctrl-C, or a batch
// that ends before its input, ends a read that waits for data that does not come. On Windows the
// standard streams as they were. The standard library and the system's file interface.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace quorsel {

#ifndef _WIN32
// Reads the open file descriptor `fd`, which it does not close, by files/WaitingRead.h: a read of
// anything but a regular file (a pipe, a FIFO, a terminal) waits for data in short slices and
// gives up, as at the end of the input, once `giveUp` returns true; `giveUp` is also asked before
// every read. A failed read throws std::system_error, which the stream that reads turns into its
// bad state.
class TDescriptorInput : public std::streambuf {
 public:
  TDescriptorInput(int fd, std::function<bool()> giveUp);

 protected:
  int_type underflow() override;

 private:
  int fd_;
  bool waits_;
  std::function<bool()> giveUp_;
  std::vector<char> buffer_;
};
#endif

class TBatchInput : public std::istream {
 public:
  // Opens the file `path` (UTF-8, files/Utf8Path.h), or standard input for "-"; `giveUp` as for
  // TDescriptorInput.
  TBatchInput(const std::string& path, std::function<bool()> giveUp);
  ~TBatchInput() override;
  TBatchInput(const TBatchInput&) = delete;
  TBatchInput& operator=(const TBatchInput&) = delete;

  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
#ifdef _WIN32
  std::filebuf file_;
#else
  int fd_ = -1;  // a file opened here, closed with the input
  std::unique_ptr<TDescriptorInput> buffer_;
#endif
};

}  // namespace quorsel
