// What quorsel-cli reports when an exception escapes the calculation, and with which exit status.
// A floating-point error is the default error report of the window; anything else is a fault of
// the program itself and is never passed off as one. The model's errors and the command's words.
#pragma once

#include <exception>
#include <string>

namespace quorsel {

// Exit statuses of escaped errors. 70 is sysexits' EX_SOFTWARE, an internal software error.
constexpr int kFloatErrorStatus = 3;
constexpr int kInternalErrorStatus = 70;
// Standard output could not be written (a full disk, a file-size limit): like a file that cannot
// be read, a fault of the surroundings rather than of the program. A pipe whose reader has gone
// (`| head -1`) ends the program quietly by SIGPIPE instead, status 141, as it ends every filter;
// only where SIGPIPE is ignored, or on Windows, which has none, is it this error.
constexpr int kOutputErrorStatus = 2;
// The threads a run needs could not be started (an address-space limit): the surroundings' fault.
constexpr int kNoThreadStatus = 2;

struct TEscapedError {
  int Status;
  std::string Text;  // one line for standard error, without its line end
};

// Caller guarantees a non-null `error`.
TEscapedError ReportEscapedError(const std::exception_ptr& error);

}  // namespace quorsel
