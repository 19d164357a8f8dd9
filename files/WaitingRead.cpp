#include "files/WaitingRead.h"

#include <cerrno>

#ifndef _WIN32
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quorsel {

#ifdef _WIN32

TReadOutcome ReadWaiting(const TReadSource& source, char* into, std::size_t size,
                         const std::function<bool()>& giveUp, bool) {
  TReadOutcome outcome;
  if (giveUp()) return outcome;
  outcome.Bytes = std::fread(into, 1, size, source.File);
  if (outcome.Bytes < size && std::ferror(source.File)) outcome.Error = errno != 0 ? errno : EIO;
  return outcome;
}

#else

namespace {

// How long a read waits for input that has not come before it asks whether to give up.
constexpr int kWaitMilliseconds = 50;

}  // namespace

bool ReadsWait(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode);
}

TReadOutcome ReadWaiting(const TReadSource& source, char* into, std::size_t size,
                         const std::function<bool()>& giveUp, bool fill) {
  TReadOutcome outcome;
  while (outcome.Bytes < size && !(outcome.Bytes > 0 && !fill) && !giveUp()) {
    if (source.Waits) {
      pollfd wait{source.Descriptor, POLLIN, 0};
      const int ready = ::poll(&wait, 1, kWaitMilliseconds);
      if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
      if (ready < 0) {
        outcome.Error = errno;
        break;
      }
    }
    const ssize_t got = ::read(source.Descriptor, into + outcome.Bytes, size - outcome.Bytes);
    if (got > 0) {
      outcome.Bytes += static_cast<std::size_t>(got);
    } else if (got == 0) {
      break;
    } else if (source.Waits && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Another reader took what poll saw, or a descriptor left non-blocking by whoever passed it
      // on: poll waits for the next data. A file that does not wait has no poll to wait in, and
      // its EAGAIN is an error rather than a loop that spins.
      continue;
    } else if (errno != EINTR) {
      outcome.Error = errno;
      break;
    }
  }
  return outcome;
}

#endif

}  // namespace quorsel
