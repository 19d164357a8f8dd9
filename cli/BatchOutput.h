// The output of --batch on POSIX: standard output written with the system's own calls, each
// group of rows in full or, on a regular file, cut back to the rows before it, so that a full
// disk or a file-size limit never leaves half a row. The batch command and the system's file
// interface.
#pragma once

#ifndef _WIN32

#include <string>

#include "command/Batch.h"

namespace quorsel {

// Writes the open file descriptor `fd`, which it does not close. Nothing else may write to `fd`
// while it lives: a regular file is cut back to the offset where a failed Write began.
class TDescriptorOutput : public TBatchOutput {
 public:
  explicit TDescriptorOutput(int fd);
  void Write(const std::string& lines) override;

 private:
  int fd_;
  bool regular_;
};

}  // namespace quorsel

#endif
