// Child runs of the test program, POSIX half: posix_spawn() and waitpid().
#include "child_process.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

void ChildProcess::Start(const std::string& exe) {
  std::string program = exe;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ) == 0) process_ = pid;
}

bool ChildProcess::Reap(bool block) {
  if (process_ < 0) return true;
  int status = 0;
  pid_t rc = waitpid(static_cast<pid_t>(process_), &status, block ? 0 : WNOHANG);
  if (rc == 0) return false;
  if (rc > 0 && WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
  if (rc > 0 && WIFSIGNALED(status)) exit_code_ = 128 + WTERMSIG(status);
  process_ = -1;
  return true;
}

}  // namespace testing_support
