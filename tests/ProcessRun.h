// Runs a program as a script would: arguments as given, standard input empty, standard output and
// error captured byte for byte, and Ctrl-C on request. POSIX (posix_spawn) and Windows
// (CreateProcess); the standard library and the system's process interface only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorsel::test {

struct TProcessResult {
  std::string Out;  // standard output, raw bytes (CR LF stays CR LF)
  std::string Err;  // standard error, raw bytes
  int Status = -1;  // the exit status, 128 + the signal that ended the program, or -1
};

// One started program. Its output goes to temporary files, not pipes: a program that leaves a
// helper process behind (Wine does) keeps a pipe open long after it has ended.
class TProcess {
 public:
  // Starts `program` (a path) with `args` in the C locale; throws std::runtime_error when the
  // program cannot be started.
  TProcess(const std::string& program, const std::vector<std::string>& args);
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess();  // waits for the program when Wait has not

  // What Ctrl-C does in a terminal: SIGINT on POSIX, a Ctrl-C console event on Windows.
  void Interrupt();

  // What the program has written to standard error so far.
  std::string ErrSoFar() const;

  // Waits for the program to end; call once.
  TProcessResult Wait();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// Starts `program` with `args` and waits for it.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

// `text` with each "\n" written as the platform writes a line end in a text stream.
std::string PlatformLines(const std::string& text);

}  // namespace quorsel::test
