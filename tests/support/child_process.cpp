// Child processes of the tests: testing_support::ChildProcess and the job
// dispatch of a child run of the test program.
#include "child_process.h"

#include <cstdlib>

#include "platform/process_env.h"

namespace testing_support {

namespace {

// The job of a child run: its name and arguments, separated by '|', a
// character no path of the tests holds.
constexpr const char* kJobVariable = "VELMO_TEST_CHILD_JOB";
constexpr char kSeparator = '|';

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == kSeparator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

int RunIfChild(const std::map<std::string, ChildJob>& jobs) {
  std::optional<std::string> job = platform::EnvVar(kJobVariable);
  if (!job) return 0;
  std::vector<std::string> args = Split(*job);
  auto found = jobs.find(args.front());
  if (found == jobs.end()) return 0;
  args.erase(args.begin());
  std::exit(found->second(args));
}

ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args) {
  std::string job = name;
  for (const std::string& arg : args) job += kSeparator + arg;
  Start(Program{platform::ExecutablePath(), {}, {{kJobVariable, job}}, ""});
}

ChildProcess::ChildProcess(const Program& program) { Start(program); }

ChildProcess::~ChildProcess() { Wait(); }

int ChildProcess::Wait() {
  if (!ended_) ended_ = Reap(true);
  return exit_code_;
}

bool ChildProcess::Finished() {
  if (!ended_) ended_ = Reap(false);
  return ended_;
}

}  // namespace testing_support
