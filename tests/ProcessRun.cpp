#include "ProcessRun.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;
#endif

namespace quorsel::test {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

#ifdef _WIN32

namespace {

// One argument as the C run-time's command-line parser reads it back unchanged.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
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
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error(ErrorText("CreateFile"));
  return file;
}

}  // namespace

struct TProcess::TImpl {
  PROCESS_INFORMATION Info{};
  std::string OutPath, ErrPath;
  bool Waited = false;
};

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input)
    : impl_(std::make_unique<TImpl>()) {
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
  const std::string failure = started ? "" : ErrorText(("CreateProcess " + program).c_str());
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
  static const BOOL swallowing = SetConsoleCtrlHandler(SwallowCtrlC, TRUE);
  (void)swallowing;
  // A process is attached to one console at a time: join the program's for the event.
  FreeConsole();
  if (AttachConsole(impl_->Info.dwProcessId)) {
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    FreeConsole();
  }
  AttachConsole(ATTACH_PARENT_PROCESS);
}

TProcessResult TProcess::Wait() {
  impl_->Waited = true;
  WaitForSingleObject(impl_->Info.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(impl_->Info.hProcess, &code);
  CloseHandle(impl_->Info.hProcess);
  CloseHandle(impl_->Info.hThread);
  TProcessResult result{ReadAll(impl_->OutPath), ReadAll(impl_->ErrPath)};
  result.Status = static_cast<int>(code);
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
  bool Waited = false;
};

TProcess::TProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& input)
    : impl_(std::make_unique<TImpl>()) {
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
  impl_->OutPath = CreateCaptureFile(out);
  impl_->ErrPath = CreateCaptureFile(err);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  const int error =
      posix_spawn(&impl_->Pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  close(err);
  if (error != 0) {
    unlink(impl_->OutPath.c_str());
    unlink(impl_->ErrPath.c_str());
    throw std::runtime_error("posix_spawn " + program + ": " + std::strerror(error));
  }
}

TProcess::~TProcess() {
  if (!impl_->Waited) Wait();
}

void TProcess::Interrupt() { kill(impl_->Pid, SIGINT); }

void TProcess::Signal(int signal) { kill(impl_->Pid, signal); }

int TProcess::Pid() const { return static_cast<int>(impl_->Pid); }

TProcessResult TProcess::Wait() {
  impl_->Waited = true;
  int status = 0;
  pid_t waited = 0;
  do {
    waited = waitpid(impl_->Pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  TProcessResult result{ReadAll(impl_->OutPath), ReadAll(impl_->ErrPath)};
  if (waited == impl_->Pid) {
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Signalled = WIFSIGNALED(status);
  }
  unlink(impl_->OutPath.c_str());
  unlink(impl_->ErrPath.c_str());
  return result;
}

std::string PlatformLines(const std::string& text) { return text; }

#endif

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

std::string TProcess::OutSoFar() const { return ReadAll(impl_->OutPath); }
std::string TProcess::ErrSoFar() const { return ReadAll(impl_->ErrPath); }

TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                          const std::string& input) {
  return TProcess(program, args, input).Wait();
}

}  // namespace quorsel::test
