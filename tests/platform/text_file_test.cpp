#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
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
using testing_support::MakeReadOnly;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// What every writer of the race below writes: long enough that a reader
// could catch a part of it.
std::string Contents() {
  std::string text = "[LogFileHelp]\r\n";
  for (int i = 0; i < 100; ++i) text += "Archivo_Texto_Nivel" + std::to_string(i) + "=-1\r\n";
  return text;
}

void AwaitFile(const std::string& path) {
  while (!platform::FileExists(path)) std::this_thread::yield();
}

// Child job: once the start file appears, deletes and writes the file anew
// as fast as it can, the given number of times.
// Arguments: file, start file, times.
int Rewrite(const std::vector<std::string>& args) {
  const std::string& file = args.at(0);
  const int times = std::stoi(args.at(2));
  const std::string contents = Contents();
  AwaitFile(args.at(1));
  for (int i = 0; i < times; ++i) {
    platform::RemoveFile(file).IgnoreError("another writer may have deleted it");
    platform::WriteWholeFile(file, contents).IgnoreError("another opener may hold it");
  }
  return 0;
}

// Child job: once the start file appears and until the stop file does,
// reads the file with short pauses (waking, it takes the processor from a
// writer wherever that one is). Reports "<whole reads> <other reads>" and
// the first bytes read that were neither the whole file nor a refusal.
// Arguments: file, start file, stop file, report.
int Read(const std::vector<std::string>& args) {
  const std::string& file = args.at(0);
  const std::string contents = Contents();
  AwaitFile(args.at(1));
  int whole = 0, other = 0;
  std::string first_other;
  while (!platform::FileExists(args.at(2))) {
    std::string bytes;
    platform::Status read = platform::ReadWholeFile(file, &bytes);
    if (read.ok() && bytes == contents) {
      ++whole;
    } else if (read.ok() || (!read.IsNotFound() && !read.IsBusy())) {
      if (other++ == 0) first_other = read.ok() ? "'" + bytes + "'" : read.message();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  WriteFile(args.at(3), std::to_string(whole) + " " + std::to_string(other) + "\n" + first_other);
  return 0;
}

[[maybe_unused]] const int kChildJobs =
    testing_support::RunIfChild({{"rewrite", Rewrite}, {"read", Read}});

TEST(TextFile, WritesCreateOrReplaceAndReadsReturnTheWholeFile) {
  TempDir dir;
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(dir.File("f.ini"), &bytes).IsNotFound());
  ASSERT_TRUE(platform::WriteWholeFile(dir.File("f.ini"), "first, longer\r\n").ok());
  ASSERT_TRUE(platform::ReadWholeFile(dir.File("f.ini"), &bytes).ok());
  EXPECT_EQ(bytes, "first, longer\r\n");
  ASSERT_TRUE(platform::WriteWholeFile(dir.File("f.ini"), "second\r\n").ok());
  ASSERT_TRUE(platform::ReadWholeFile(dir.File("f.ini"), &bytes).ok());
  EXPECT_EQ(bytes, "second\r\n");
  EXPECT_EQ(ReadFile(dir.File("f.ini")), "second\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FsPath(dir.path())),
                          std::filesystem::directory_iterator()),
            1)
      << "no temporary file may stay behind";
}

TEST(TextFile, AReadOnlyFileIsNotReplaced) {
  TempDir dir;
  WriteFile(dir.File("f.ini"), "kept");
  MakeReadOnly(dir.File("f.ini"));
  EXPECT_FALSE(platform::WriteWholeFile(dir.File("f.ini"), "lost").ok());
  EXPECT_EQ(ReadFile(dir.File("f.ini")), "kept");
}

TEST(TextFile, AHeldFileIsNeitherReadNorReplaced) {
  TempDir dir;
  WriteFile(dir.File("f.ini"), "kept");
  testing_support::ExclusiveFileHold hold(dir.File("f.ini"));
  std::string bytes;
  EXPECT_TRUE(platform::ReadWholeFile(dir.File("f.ini"), &bytes).IsBusy());
  EXPECT_TRUE(platform::WriteWholeFile(dir.File("f.ini"), "lost").IsBusy());
  hold.Release();
  EXPECT_EQ(ReadFile(dir.File("f.ini")), "kept");
}

// Writers delete and create the file over and over while readers read it:
// a reader finds no file, or a held one, or the whole file, never an empty
// or partly written one.
TEST(TextFile, AReaderNeverSeesAFileBeingWritten) {
  constexpr int kWriters = 2, kReaders = 2;
  TempDir dir;
  const std::string file = dir.File("Log.Ini"), start = dir.File("start");
  std::vector<std::unique_ptr<ChildProcess>> writers, readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.push_back(std::make_unique<ChildProcess>(
        "read", std::vector<std::string>{file, start, dir.File("stop"),
                                         dir.File("reader" + std::to_string(r))}));
  }
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(
        std::make_unique<ChildProcess>("rewrite", std::vector<std::string>{file, start, "1000"}));
  }
  WriteFile(start, "");
  for (auto& writer : writers) ASSERT_EQ(writer->Wait(), 0);
  WriteFile(dir.File("stop"), "");
  int whole = 0;
  for (int r = 0; r < kReaders; ++r) {
    ASSERT_EQ(readers[r]->Wait(), 0);
    std::string report = ReadFile(dir.File("reader" + std::to_string(r)));
    int reader_whole = 0, reader_other = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "%d %d", &reader_whole, &reader_other), 2) << report;
    whole += reader_whole;
    EXPECT_EQ(reader_other, 0) << "reads of a file being written, the first: "
                               << report.substr(report.find('\n') + 1);
  }
  EXPECT_GT(whole, 0) << "no read found the file";
}

}  // namespace
