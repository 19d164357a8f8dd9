// Reads of a file that may keep its reader waiting (a pipe, a FIFO, a terminal), in waits short
// enough that a cancel or a signal ends them: the one reader of the count's files and of a
// batch's input. The standard library and the system's file interface.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

namespace quorsel {

// What a read takes its bytes from, open and not closed by the read: on POSIX systems a file
// descriptor and whether its reads may wait; on Windows a C stream.
struct TReadSource {
#ifdef _WIN32
  std::FILE* File = nullptr;
#else
  int Descriptor = -1;
  bool Waits = false;
#endif
};

struct TReadOutcome {
  std::size_t Bytes = 0;
  int Error = 0;  // the system's reason of a failed read or wait
};

#ifndef _WIN32
// Whether reads of `descriptor` may wait: anything but a regular file, and a descriptor whose kind
// cannot be told.
bool ReadsWait(int descriptor);
#endif

// Reads up to `size` bytes of `source` into `into`. `fill` reads until there are `size` bytes (a
// pipe may give them in many reads); otherwise the first read that gives any bytes returns them.
// Fewer bytes, or none, come at the end of the file, on an error and once `giveUp` returns true.
// `giveUp` is asked before each read and, while a source that waits has no data, every 50 ms; a
// signal caught while it waits has `giveUp` asked at once (poll() is never restarted after a
// signal handler, whatever SA_RESTART says). Only once a waiting source has data or its writer
// has gone is it read: a FIFO that no writer has opened yet reads 0 bytes, as its end does. On
// Windows, whose consoles and pipes have no wait that a cancel ends, one read of the C stream.
TReadOutcome ReadWaiting(const TReadSource& source, char* into, std::size_t size,
                         const std::function<bool()>& giveUp, bool fill);

}  // namespace quorsel
