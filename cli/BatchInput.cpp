#include "cli/BatchInput.h"

#ifdef _WIN32
#include <iostream>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#endif

#include <utility>

#include "files/Utf8Path.h"

namespace quorsel {

#ifndef _WIN32

namespace {

// How long a read waits for data before it asks whether to give up.
constexpr int kWaitSliceMilliseconds = 100;

bool IsRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

TDescriptorInput::TDescriptorInput(int fd, std::function<bool()> giveUp)
    : fd_(fd),
      waits_(!IsRegularFile(fd)),
      giveUp_(std::move(giveUp)),
      buffer_(std::size_t{1} << 16) {}

TDescriptorInput::int_type TDescriptorInput::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    if (giveUp_()) return traits_type::eof();
    if (waits_) {
      pollfd ready{fd_, POLLIN, 0};
      const int polled = poll(&ready, 1, kWaitSliceMilliseconds);
      if (polled == 0 || (polled < 0 && errno == EINTR)) continue;
      if (polled < 0) throw std::system_error(errno, std::generic_category(), "poll");
    }
    const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
      return traits_type::to_int_type(buffer_[0]);
    }
    if (got == 0) return traits_type::eof();
    // A descriptor left non-blocking by whoever passed it on reads nothing until data comes.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    throw std::system_error(errno, std::generic_category(), "read");
  }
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
