#include "cli/BatchInput.h"

#ifdef _WIN32
#include <iostream>
#else
#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#endif

#include <utility>

#include "files/Utf8Path.h"
#include "files/WaitingRead.h"

namespace quorsel {

#ifndef _WIN32

TDescriptorInput::TDescriptorInput(int fd, std::function<bool()> giveUp)
    : fd_(fd), waits_(ReadsWait(fd)), giveUp_(std::move(giveUp)), buffer_(std::size_t{1} << 16) {}

TDescriptorInput::int_type TDescriptorInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const TReadOutcome read =
      ReadWaiting({fd_, waits_}, buffer_.data(), buffer_.size(), giveUp_, false);
  if (read.Error != 0) throw std::system_error(read.Error, std::generic_category(), "read");
  if (read.Bytes == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + read.Bytes);
  return traits_type::to_int_type(buffer_[0]);
}

TBatchInput::TBatchInput(const std::string& path, std::function<bool()> giveUp)
    : std::istream(nullptr) {
  int fd = STDIN_FILENO;
  if (path != "-") {
    // Without a wait in open(): a FIFO that no writer has opened yet is waited for in the reads,
    // where a Ctrl-C ends the wait.
    fd = fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
  }
  buffer_ = std::make_unique<TDescriptorInput>(fd, std::move(giveUp));
  rdbuf(buffer_.get());
  open_ = true;
}

TBatchInput::~TBatchInput() {
  if (fd_ >= 0) close(fd_);
}

#else

// The console and pipes of Windows have no wait that a Ctrl-C ends; the streams read as before.
TBatchInput::TBatchInput(const std::string& path, std::function<bool()>) : std::istream(nullptr) {
  if (path == "-") {
    rdbuf(std::cin.rdbuf());
    open_ = true;
  } else if (file_.open(Utf8Path(path), std::ios::in | std::ios::binary)) {
    rdbuf(&file_);
    open_ = true;
  }
}

TBatchInput::~TBatchInput() = default;

#endif

}  // namespace quorsel
