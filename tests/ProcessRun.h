// Runs a program as a script would: arguments as given, standard input empty, standard output and
// error captured byte for byte, and Ctrl-C on request; a program that does not end within the
// time limit is ended, and fails its test. POSIX (posix_spawn) and Windows (CreateProcess); the
// standard library, the system's process interface and, for that failure, GoogleTest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TimeLimit.h"

namespace quorsel::test {

// The empty standard input: the null device.
#ifdef _WIN32
inline const std::string kNoInput = "NUL";
#else
inline const std::string kNoInput = "/dev/null";
#endif

// How the message of a program that could not be started begins. Under Wine the start itself
// fails now and then (CreateProcess with Wine's internal error 1359); tests/ctest-rerun-silent.sh
// runs a test whose only failures carry this text once more.
inline const std::string kNotStarted = "test process not started: ";

struct TProcessResult {
  std::string Out;         // standard output, raw bytes (CR LF stays CR LF)
  std::string Err;         // standard error, raw bytes
  int Status = -1;         // the exit status, 128 + the signal that ended the program, or -1
  bool Signalled = false;  // a signal ended the program: it did not exit by itself
  bool TimedOut = false;   // still running after kTimeLimitSeconds, ended by the test: Status -1
};

// One started program. Its output goes to temporary files, not pipes: a program that leaves a
// helper process behind (Wine does) keeps a pipe open long after it has ended.
class TProcess {
 public:
  // Starts `program` (a path) with `args` in the C locale, standard input read from the file
  // `input`; throws std::runtime_error, its message kNotStarted and the system's reason, when the
  // program cannot be started. Names and arguments are UTF-8 (on POSIX systems, bytes as they
  // are).
  TProcess(const std::string& program, const std::vector<std::string>& args,
           const std::string& input = kNoInput);
#ifndef _WIN32
  // The same with standard input the caller's descriptor `input`, shared with the program as a
  // shell's pipe is: its file status flags (O_NONBLOCK) are the program's too.
  TProcess(const std::string& program, const std::vector<std::string>& args, int input);
#endif
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess();  // waits for the program when Wait has not

  // What Ctrl-C does in a terminal: SIGINT on POSIX, a Ctrl-C console event on Windows.
  void Interrupt();
#ifndef _WIN32
  // What kill, timeout or a closed terminal does: `signal` sent to the program.
  void Signal(int signal);
  // The program's process id, for what /proc tells of it.
  int Pid() const;
#endif

  // What the program has written to standard output and standard error so far.
  std::string OutSoFar() const;
  std::string ErrSoFar() const;

  // Waits for the program to end, at most kTimeLimitSeconds: a program still running then is
  // ended, and a test failure names its command line. Call once.
  TProcessResult Wait();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// Starts `program` with `args` (and standard input from the file `input`) and waits for it.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input = kNoInput);

// `text` with each "\n" written as the platform writes a line end in a text stream.
std::string PlatformLines(const std::string& text);

// The lines of `text`, each ended by the platform's line end (the last one may have none).
std::vector<std::string> Lines(const std::string& text);

}  // namespace quorsel::test
