#include "ProcessRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;
#endif

namespace quorsel::test {
namespace {

// A file that cannot be opened yields an empty string, not an error. Binary mode keeps CR LF pairs
// as they are.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The command line a failure names.
std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const std::string& arg : args) line += ' ' + arg;
  return line;
}

void FailTimedOut(const std::string& commandLine) {
  ADD_FAILURE() << commandLine << " did not end within " << kTimeLimitSeconds
                << " s and was ended by the test";
}

}  // namespace

#ifdef _WIN32

namespace {

// One argument as the C run-time's command-line parser reads it back unchanged.
std::string Quoted(const std::string& arg) {
  // An empty argument needs its quotes, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  // Example: a\"b c becomes "a\\\"b c": one backslash stood before the quote, so 2 * 1 + 1 = 3 are
  // written.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote, which is escaped itself.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');  // before the closing quote
  return quoted + '"';
}

// Arguments and names are UTF-8; Windows takes them wide, whatever its ANSI code page lacks.
std::wstring Wide(const std::string& utf8) {
  // MultiByteToWideChar treats a length of 0 as an error.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string ErrorText(const char* what) {
  return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

// A temporary file the child can inherit as its standard output or error.
HANDLE CreateCaptureFile(std::string& path) {
  char directory[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  if (GetTempPathA(sizeof directory, directory) == 0 ||
      GetTempFileNameA(directory, "qrs", 0, name) == 0) {
    throw std::runtime_error(ErrorText("GetTempFileName"));
  }
  path = name;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The read sharing lets OutSoFar and ErrSoFar open the file while the child still holds it for
  // writing.
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error(ErrorText("CreateFile"));
  return file;
}

}  // namespace

struct TProcess::TImpl {
  PROCESS_INFORMATION Info{};
  std::string OutPath, ErrPath;
  std::string CommandLine;
  bool Waited = false;
};

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input)
    : impl_(std::make_unique<TImpl>()) {
  impl_->CommandLine = CommandLine(program, args);
  std::string commandLine = Quoted(program);
  for (const std::string& arg : args) commandLine += ' ' + Quoted(arg);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE in =
      CreateFileW(Wide(input).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                  OPEN_EXISTING, 0, nullptr);
  const HANDLE out = CreateCaptureFile(impl_->OutPath);
  const HANDLE err = CreateCaptureFile(impl_->ErrPath);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  // A console of its own without a window: Ctrl-C goes to everyone attached to a console, and a
  // test program may have none (under Wine it has none).
  std::wstring wideCommandLine = Wide(commandLine);
  const BOOL started =
      CreateProcessW(Wide(program).c_str(), wideCommandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_NO_WINDOW, nullptr, nullptr, &startup, &impl_->Info);
  const std::string failure =
      started ? "" : kNotStarted + ErrorText(("CreateProcess " + program).c_str());
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    DeleteFileA(impl_->OutPath.c_str());
    DeleteFileA(impl_->ErrPath.c_str());
    throw std::runtime_error(failure);
  }
}

TProcess::~TProcess() {
  if (!impl_->Waited) Wait();
}

namespace {

// Keeps the test program running when it sends Ctrl-C to a console it has joined.
BOOL WINAPI SwallowCtrlC(DWORD event) { return event == CTRL_C_EVENT; }

}  // namespace

void TProcess::Interrupt() {
  // Static, so the handler is registered once however often Interrupt is called. It must be in
  // place before the console is joined, since the event reaches this process too.
  static const BOOL swallowing = SetConsoleCtrlHandler(SwallowCtrlC, TRUE);
  (void)swallowing;
  // A process is attached to one console at a time: join the program's for the event.
  FreeConsole();
  if (AttachConsole(impl_->Info.dwProcessId)) {
    // Group 0 means every process attached to the console just joined.
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
  }
  AttachConsole(ATTACH_PARENT_PROCESS);
}

TProcessResult TProcess::Wait() {
  impl_->Waited = true;
  const DWORD limit = static_cast<DWORD>(kTimeLimitSeconds) * 1000;
  const bool timedOut = WaitForSingleObject(impl_->Info.hProcess, limit) == WAIT_TIMEOUT;
  if (timedOut) {
    TerminateProcess(impl_->Info.hProcess, 1);
    WaitForSingleObject(impl_->Info.hProcess, INFINITE);
    FailTimedOut(impl_->CommandLine);
  }
  DWORD code = 0;
  GetExitCodeProcess(impl_->Info.hProcess, &code);
  CloseHandle(impl_->Info.hProcess);
  CloseHandle(impl_->Info.hThread);
  TProcessResult result{ReadAll(impl_->OutPath), ReadAll(impl_->ErrPath)};
  result.Status = timedOut ? -1 : static_cast<int>(code);
  result.TimedOut = timedOut;
  DeleteFileA(impl_->OutPath.c_str());
  DeleteFileA(impl_->ErrPath.c_str());
  return result;
}

std::string PlatformLines(const std::string& text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n') lines += '\r';
    lines += c;
  }
  return lines;
}

#else

namespace {

// An unset or empty TMPDIR falls back to /tmp. mkstemp requires the six X characters at the end
// and overwrites them in place.
std::string TempPattern() {
  const char* directory = std::getenv("TMPDIR");
  return std::string(directory && *directory ? directory : "/tmp") + "/quorsel-run-XXXXXX";
}

// A temporary file for the child's standard output or error; its descriptor in `fd`.
std::string CreateCaptureFile(int& fd) {
  std::string path = TempPattern();
  fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("mkstemp: " + std::string(std::strerror(errno)));
  return path;
}

}  // namespace

struct TProcess::TImpl {
  pid_t Pid = 0;  // always a started child: the constructor throws otherwise
  std::string OutPath, ErrPath;
  std::string CommandLine;
  bool Waited = false;
};

namespace {

// Starts `program` with standard input from the file `inputPath`, or when that is null, from the
// descriptor `inputDescriptor`, its output to the files it names in `outPath` and `errPath`.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
            const std::string* inputPath, int inputDescriptor, std::string& outPath,
            std::string& errPath) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "LC_ALL=", 7) != 0) environment.push_back(*entry);
  }
  environment.push_back("LC_ALL=C");

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out = -1;
  int err = -1;
  outPath = CreateCaptureFile(out);
  errPath = CreateCaptureFile(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputPath) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inputPath->c_str(), O_RDONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, inputDescriptor, STDIN_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  close(err);
  if (error != 0) {
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    throw std::runtime_error(kNotStarted + "posix_spawn " + program + ": " + std::strerror(error));
  }
  return pid;
}

// Whether the program ends within the time limit. It is not reaped here, so that its process id
// stays its own until Wait has done with it; and no thread is started, which a test that starts
// programs by the hundred on a busy machine might not get.
bool EndsInTime(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeLimitSeconds);
#ifdef SYS_pidfd_open
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (ended >= 0) {
    int ready = 0;
    do {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd wait{ended, POLLIN, 0};
      ready = left.count() > 0 ? poll(&wait, 1, static_cast<int>(left.count())) : 0;
    } while (ready < 0 && errno == EINTR);
    close(ended);
    return ready != 0;  // on an error, waitpid waits
  }
#endif
  // A kernel without process descriptors: a look every few milliseconds.
  for (auto pause = std::chrono::milliseconds(1); std::chrono::steady_clock::now() < deadline;
       pause = std::min(2 * pause, std::chrono::milliseconds(20))) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno != EINTR) return true;  // waitpid says what is wrong
    } else if (info.si_pid == pid) {
      return true;
    }
    std::this_thread::sleep_for(pause);
  }
  return false;
}

}  // namespace

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input)
    : impl_(std::make_unique<TImpl>()) {
  impl_->CommandLine = CommandLine(program, args);
  impl_->Pid = Spawn(program, args, &input, -1, impl_->OutPath, impl_->ErrPath);
}

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args, int input)
    : impl_(std::make_unique<TImpl>()) {
  impl_->CommandLine = CommandLine(program, args);
  impl_->Pid = Spawn(program, args, nullptr, input, impl_->OutPath, impl_->ErrPath);
}

TProcess::~TProcess() {
  if (!impl_->Waited) Wait();
}

// Only valid before Wait: once the child has been collected, its process number may belong to
// another process.
void TProcess::Interrupt() { kill(impl_->Pid, SIGINT); }

void TProcess::Signal(int signal) { kill(impl_->Pid, signal); }

int TProcess::Pid() const { return static_cast<int>(impl_->Pid); }

TProcessResult TProcess::Wait() {
  impl_->Waited = true;
  const bool timedOut = !EndsInTime(impl_->Pid);
  if (timedOut) {
    kill(impl_->Pid, SIGKILL);
    FailTimedOut(impl_->CommandLine);
  }
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(impl_->Pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  TProcessResult result{ReadAll(impl_->OutPath), ReadAll(impl_->ErrPath)};
  result.TimedOut = timedOut;
  if (waited == impl_->Pid && !timedOut) {
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Signalled = WIFSIGNALED(status);
  }
  unlink(impl_->OutPath.c_str());
  unlink(impl_->ErrPath.c_str());
  return result;
}

std::string PlatformLines(const std::string& text) { return text; }

#endif

// With "\n" as line end, "a\n\nb\n" gives "a", "" and "b": empty lines count, but a final line end
// adds none. An unended last line moves `from` past the size, which ends the loop.
std::vector<std::string> Lines(const std::string& text) {
  const std::string end = PlatformLines("\n");
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t to = text.find(end, from);
    if (to == std::string::npos) to = text.size();
    lines.push_back(text.substr(from, to - from));
    from = to + end.size();
  }
  return lines;
}

// Rereads the whole file on each call; after Wait the file is deleted, so use the result's Out
// instead.
std::string TProcess::OutSoFar() const { return ReadAll(impl_->OutPath); }
std::string TProcess::ErrSoFar() const { return ReadAll(impl_->ErrPath); }

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input) {
  return TProcess(program, args, input).Wait();
}

}  // namespace quorsel::test
