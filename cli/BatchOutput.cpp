#include "cli/BatchOutput.h"

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorsel {

namespace {

bool IsRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Where the next write to the regular file `fd` begins, or -1. Opened for appending (`>>`), the
// file's offset stays where it was, 0 before the first write, while every write goes to its end.
off_t WriteStart(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1) return -1;
  if ((flags & O_APPEND) == 0) return lseek(fd, 0, SEEK_CUR);
  struct stat status {};
  return fstat(fd, &status) == 0 ? status.st_size : -1;
}

}  // namespace

TDescriptorOutput::TDescriptorOutput(int fd) : fd_(fd), regular_(IsRegularFile(fd)) {}

void TDescriptorOutput::Write(const std::string& lines) {
  const off_t start = regular_ ? WriteStart(fd_) : -1;
  for (std::size_t at = 0; at < lines.size();) {
    const ssize_t wrote = write(fd_, lines.data() + at, lines.size() - at);
    if (wrote > 0) {
      at += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno == EINTR) continue;
    const int error = wrote < 0 ? errno : EIO;
    // A pipe or a device cannot take back what it took; a closed pipe has no reader to see it.
    if (start >= 0 && at > 0 && ftruncate(fd_, start) == 0) lseek(fd_, start, SEEK_SET);
    throw TBatchOutputError(std::strerror(error));
  }
}

}  // namespace quorsel

#endif
