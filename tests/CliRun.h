// Runs quorsel-cli as a script would: its output streams and exit status. The test target
// defines QUORSEL_CLI_PATH.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorsel::test {

struct TRun {
  int status;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Starts quorsel-cli in the C locale with `args` and `input` as standard input; `whileRunning`
// gets its process id.
template <class F>
TRun RunCli(const std::vector<std::string>& args, F&& whileRunning,
            const std::string& input = "/dev/null") {
  char outPath[] = "/tmp/quorsel-cli-out-XXXXXX";
  char errPath[] = "/tmp/quorsel-cli-err-XXXXXX";
  const int out = mkstemp(outPath);
  const int err = mkstemp(errPath);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    const int in = open(input.c_str(), O_RDONLY);
    dup2(in, STDIN_FILENO);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv{const_cast<char*>(QUORSEL_CLI_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(QUORSEL_CLI_PATH, argv.data());
    _exit(127);
  }
  whileRunning(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out);
  close(err);
  TRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadAll(outPath),
           ReadAll(errPath)};
  unlink(outPath);
  unlink(errPath);
  return run;
}

inline TRun RunCli(const std::vector<std::string>& args) {
  return RunCli(args, [](pid_t) {});
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace quorsel::test
