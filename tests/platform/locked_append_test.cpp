#include "platform/locked_append.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "file_hold.h"
#include "platform/files.h"
#include "temp_dir.h"

namespace {

using testing_support::ChildProcess;
using testing_support::FsPath;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* kSeal = "SEAL";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void AwaitFile(const std::string& path) {
  while (!platform::FileExists(path)) std::this_thread::yield();
}

// Child job: once the start file appears, appends the lines "<tag>-<n>" to
// a file as fast as it can, one attempt each, and lists the lines whose
// append reported success in a report file.
// Arguments: file, start file, tag, number of lines, report.
int AppendLines(const std::vector<std::string>& args) {
  const std::string &file = args.at(0), &tag = args.at(2);
  const int count = std::stoi(args.at(3));
  AwaitFile(args.at(1));
  std::string appended;
  for (int i = 0; i < count; ++i) {
    std::string line = tag + "-" + std::to_string(i) + "\n";
    if (platform::AppendExclusive(file, line).ok()) appended += line;
  }
  WriteFile(args.at(4), appended);
  return 0;
}

// Child job: once the start file appears and until the stop file does,
// rolls the file over whenever it holds a line, to "<prefix><n>" (a new
// name each time, so nothing is deleted), and seals each generation.
// Between attempts it sleeps briefly: waking, it takes the processor from
// an appender wherever that one is, also between its open and its lock.
// Arguments: file, start file, stop file, generation prefix, report of the
// number of generations.
int RollOver(const std::vector<std::string>& args) {
  const std::string &file = args.at(0), &stop = args.at(2), &prefix = args.at(3);
  AwaitFile(args.at(1));
  int generations = 0;
  while (!platform::FileExists(stop)) {
    if (testing_support::RollOverSealed(file, prefix + std::to_string(generations), 0,
                                        std::string(kSeal) + "\n")) {
      ++generations;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  WriteFile(args.at(4), std::to_string(generations));
  return 0;
}

[[maybe_unused]] const int kChildJobs =
    testing_support::RunIfChild({{"append-lines", AppendLines}, {"roll-over", RollOver}});

TEST(LockedAppend, AppendsAtTheEndAndCreatesAMissingFile) {
  TempDir dir;
  ASSERT_TRUE(platform::AppendExclusive(dir.File("new.log"), "one\r\n").ok());
  ASSERT_TRUE(platform::AppendExclusive(dir.File("new.log"), "two\r\n").ok());
  EXPECT_EQ(ReadFile(dir.File("new.log")), "one\r\ntwo\r\n");
}

// Several processes append while another rolls the file over at every
// line. A line whose append reported success must be found exactly once,
// and never after the seal of a generation: there it went into a file that
// had lost its name, which a later rollover of the log deletes.
TEST(LockedAppend, EveryReportedLineLandsOnceInTheNamedFileUnderRollover) {
  constexpr int kWriters = 3;
  constexpr int kLinesEach = 3000;
  TempDir dir;
  const std::string log = dir.File("app.log"), start = dir.File("start");
  ChildProcess roller("roll-over",
                      {log, start, dir.File("stop"), dir.File("gen-"), dir.File("generations")});
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (int w = 0; w < kWriters; ++w) {
    std::string tag = std::string("w") + std::to_string(w);
    writers.push_back(std::make_unique<ChildProcess>(
        "append-lines", std::vector<std::string>{log, start, tag, std::to_string(kLinesEach),
                                                 dir.File(tag + ".report")}));
  }
  WriteFile(start, "");
  for (auto& writer : writers) ASSERT_EQ(writer->Wait(), 0);
  WriteFile(dir.File("stop"), "");
  ASSERT_EQ(roller.Wait(), 0);

  std::map<std::string, int> reported, found;
  for (int w = 0; w < kWriters; ++w) {
    for (const std::string& line :
         Lines(ReadFile(dir.File(std::string("w") + std::to_string(w) + ".report"))))
      ++reported[line];
  }
  std::vector<std::string> after_seal;
  int generations = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir.path()))) {
    std::string name = entry.path().filename().string();
    bool generation = name.starts_with("gen-");
    if (!generation && name != "app.log") continue;
    generations += generation ? 1 : 0;
    bool sealed = false;
    for (const std::string& line : Lines(ReadFile(dir.File(name)))) {
      if (line == kSeal) {
        EXPECT_FALSE(sealed) << name << " is sealed twice";
        sealed = true;
      } else {
        ++found[line];
        if (sealed) after_seal.push_back(line + " in " + name);
      }
    }
    EXPECT_EQ(sealed, generation) << name;
  }
  std::vector<std::string> not_once, unreported;
  for (const auto& [line, times] : reported) {
    if (found[line] != 1) not_once.push_back(line + " found " + std::to_string(found[line]));
  }
  for (const auto& [line, times] : found) {
    if (!reported.contains(line)) unreported.push_back(line);
  }

  EXPECT_EQ(generations, std::stoi(ReadFile(dir.File("generations"))));
  EXPECT_GT(generations, 0) << "no rollover to race with";
  EXPECT_TRUE(after_seal.empty()) << after_seal.size() << " of " << reported.size()
                                  << " lines went into a renamed file, e.g. " << after_seal.front();
  EXPECT_TRUE(not_once.empty()) << not_once.size() << " reported lines, e.g. " << not_once.front();
  EXPECT_TRUE(unreported.empty()) << unreported.size() << " lines reported as failed, e.g. "
                                  << unreported.front();
}

}  // namespace
