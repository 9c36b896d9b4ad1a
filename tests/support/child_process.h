#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A job a child run of the test program does instead of its tests; the
// result is the child's exit code.
using ChildJob = int (*)(const std::vector<std::string>& args);

// When this process was started by ChildProcess for one of `jobs`, runs it
// and exits with its result; otherwise returns at once. A test file calls it
// from a namespace-scope initializer, so that a child never reaches the
// tests.
int RunIfChild(const std::map<std::string, ChildJob>& jobs);

// A program to start: its arguments, the environment variables it gets
// besides those of this process (a name without a value is taken away), and
// its working folder (empty: this process's).
struct Program {
  std::string exe;
  std::vector<std::string> args;
  std::map<std::string, std::optional<std::string>> env;
  std::string folder;
};

// A child process: this test program started again to do a job, or another
// program. The destructor waits for it.
class ChildProcess {
 public:
  // This test program, to do the job `name` with `args`.
  ChildProcess(const std::string& name, const std::vector<std::string>& args);
  explicit ChildProcess(const Program& program);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the end of the child; its exit code, or -1 when it could not
  // be started.
  int Wait();
  // Whether the child has ended, without waiting.
  bool Finished();
  // Asks the child to end. POSIX: SIGTERM, which a service takes as its
  // stop. Windows: TerminateProcess with exit code 1, as nothing else stops a
  // program without a window.
  void Terminate();

 private:
  // The backend half: starts `program`, its environment built from the
  // current one. Windows: CreateProcessW with a Unicode environment block.
  // POSIX: posix_spawn(), with posix_spawn_file_actions_addchdir_np() for
  // the folder.
  void Start(const Program& program);
  // Waits for the end when `block`, else only looks; false while running.
  bool Reap(bool block);

  long long process_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
};

}  // namespace testing_support
