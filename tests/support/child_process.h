#pragma once

#include <map>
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

// This test program started again to do the job `name` with `args`. The
// destructor waits for it.
class ChildProcess {
 public:
  ChildProcess(const std::string& name, const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for the end of the child; its exit code, or -1 when it could not
  // be started.
  int Wait();
  // Whether the child has ended, without waiting.
  bool Finished();

 private:
  // The backend half: starts the program at `exe` with the current
  // environment; Windows: CreateProcessW. POSIX: posix_spawn().
  void Start(const std::string& exe);
  // Waits for the end when `block`, else only looks; false while running.
  bool Reap(bool block);

  long long process_ = -1;
  bool ended_ = false;
  int exit_code_ = -1;
};

}  // namespace testing_support
