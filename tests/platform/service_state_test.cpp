/*
 * Covers a service status lookup on a name no service has, and an exclusive file lock that must
 * serialize read-modify-write steps. The lock must hold across threads of this process and across
 * separate child processes. The counter test starts two children that run this program's "count"
 * job and three threads, each doing fifty locked increments of one shared file. It then expects 5
 * × 50 = 250, since any increment lost to an unserialized overlap would leave the count lower.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/file_lock.h"
#include "platform/service_state.h"
#include "temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(ServiceState, AServiceThatDoesNotExistIsNotFound) {
  int state = -1;
  // The failed lookup must leave the output at its -1 starting value rather than writing a state
  // into it.
  platform::Status status = platform::GetServiceState("", "VelmoNoSuchService4711", &state);
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(status.IsNotFound()) << status.message();
  EXPECT_EQ(state, -1);
}

// Adds one to the number in a counter file `times` times, each under the
// lock, the way a service merges into a record.
bool CountUnderLock(const std::string& lock_path, const std::string& counter, int times) {
  for (int i = 0; i < times; ++i) {
    // The lock lives for one loop pass only, so each increment releases it before the next one
    // takes it.
    std::unique_ptr<platform::FileLock> lock;
    if (!platform::LockFileExclusive(lock_path, &lock).ok()) return false;
    std::string text = ReadFile(counter);
    int value = text.empty() ? 0 : std::stoi(text);
    // Gives another taker the chance to come between the read and the write.
    std::this_thread::yield();
    WriteFile(counter, std::to_string(value + 1));
  }
  return true;
}

int CountJob(const std::vector<std::string>& args) {
  return CountUnderLock(args.at(0), args.at(1), std::stoi(args.at(2))) ? 0 : 1;
}

[[maybe_unused]] const int kChildJobs = testing_support::RunIfChild({{"count", CountJob}});

TEST(FileLock, ThreadsAndProcessesLoseNoIncrement) {
  TempDir dir;
  const std::string lock = dir.File("counter.lock");
  const std::string counter = dir.File("counter");
  WriteFile(counter, "0");
  constexpr int kTimes = 50;
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int i = 0; i < 2; ++i) {
    children.push_back(std::make_unique<ChildProcess>(
        "count", std::vector<std::string>{lock, counter, std::to_string(kTimes)}));
  }
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) {
    threads.emplace_back([&] {
      if (!CountUnderLock(lock, counter, kTimes)) ++failed;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  for (auto& child : children) EXPECT_EQ(child->Wait(), 0);
  // Five takers: the two child processes plus the three threads.
  EXPECT_EQ(ReadFile(counter), std::to_string(5 * kTimes));
}

TEST(FileLock, AFolderThatDoesNotExistFails) {
  TempDir dir;
  std::unique_ptr<platform::FileLock> lock;
  platform::Status status = platform::LockFileExclusive(dir.File("none/x.lock"), &lock);
  EXPECT_TRUE(status.IsNotFound()) << status.message();
  EXPECT_EQ(lock, nullptr);
}

}  // namespace
