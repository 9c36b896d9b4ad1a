// Child processes, POSIX half: posix_spawn(), kill() and waitpid().
#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

extern char** environ;

namespace testing_support {

void ChildProcess::Start(const Program& program) {
  // argv[0] is the program path itself, followed by the caller's arguments; the pointer list ends
  // with the null that posix_spawn requires.
  std::vector<std::string> args{program.exe};
  args.insert(args.end(), program.args.begin(), program.args.end());
  std::vector<char*> argv;
  // These pointers point into `args`, so `args` must not grow or go away before posix_spawn has
  // run.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    // An entry without '=' takes its whole text as its name.
    std::string name(*entry, equals != nullptr ? equals - *entry : std::strlen(*entry));
    // A name listed in program.env is dropped here whatever its change: one mapped to nothing
    // stays removed, and one mapped to a value is added once below.
    if (!program.env.contains(name)) variables.emplace_back(*entry);
  }
  for (const auto& [name, value] : program.env) {
    if (value) variables.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  pid_t pid = 0;
  // When the chdir action or the spawn fails, process_ stays -1, so Reap finds nothing to wait for
  // and exit_code_ keeps -1.
  if ((program.folder.empty() ||
       posix_spawn_file_actions_addchdir_np(&actions, program.folder.c_str()) == 0) &&
      posix_spawn(&pid, program.exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    process_ = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
}

void ChildProcess::Terminate() {
  if (process_ >= 0) kill(static_cast<pid_t>(process_), SIGTERM);
}

bool ChildProcess::Reap(bool block) {
  if (process_ < 0) return true;
  int status = 0;
  pid_t rc = waitpid(static_cast<pid_t>(process_), &status, block ? 0 : WNOHANG);
  if (rc == 0) return false;
  if (rc > 0 && WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
  // A child ended by a signal reports 128 plus the signal number, as shells do; the SIGTERM of
  // Terminate gives 143.
  if (rc > 0 && WIFSIGNALED(status)) exit_code_ = 128 + WTERMSIG(status);
  // Also after a waitpid error, so the pid is never waited on again.
  process_ = -1;
  return true;
}

}  // namespace testing_support
