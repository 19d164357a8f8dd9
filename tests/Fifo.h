// A FIFO for the tests of input that keeps a count waiting, and the writers they give it: none
// at all, one that holds it open and writes nothing, one that comes and goes. POSIX only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace quorsel::test {

class TFifo {
 public:
  // Makes the FIFO at `path`; Made() tells whether that worked.
  explicit TFifo(std::string path)
      : Path(std::move(path)), made_(mkfifo(Path.c_str(), 0600) == 0) {}
  TFifo(const TFifo&) = delete;
  TFifo& operator=(const TFifo&) = delete;
  ~TFifo() {
    CloseWriter();
    if (made_) unlink(Path.c_str());
  }

  bool Made() const { return made_; }

  // A writer that holds the FIFO open and writes nothing: a reader waits for ever.
  void OpenIdleWriter() {
    CloseWriter();
    writer_ = open(Path.c_str(), O_RDWR | O_CLOEXEC);
  }

  // Ends whatever a reader waits for: the idle writer goes, and a writer comes and goes at once,
  // so that the reader is opened if it waited for that and then reads the end.
  void ComeAndGo() {
    CloseWriter();
    const int writer = open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) close(writer);
  }

  const std::string Path;

 private:
  void CloseWriter() {
    if (writer_ >= 0) close(std::exchange(writer_, -1));
  }

  bool made_;
  int writer_ = -1;
};

}  // namespace quorsel::test
