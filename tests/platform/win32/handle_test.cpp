// Tests of the Windows backend's kernel handle owner.
#include "platform/win32/handle.h"

#include <gtest/gtest.h>

#include <utility>

#include "temp_dir.h"

namespace {

using testing_support::FsPath;
using testing_support::TempDir;
using testing_support::WriteFile;

// Opens an existing file for reading, sharing reads only, and returns the raw handle, which is
// INVALID_HANDLE_VALUE on failure.
HANDLE OpenForReading(const std::string& path) {
  return CreateFileW(FsPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// GetHandleInformation succeeds only on a handle open in this process, so it serves as an
// open/closed probe.
bool IsOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(Win32Handle, CloseReportsAFailureNamingTheFile) {
  TempDir dir;
  WriteFile(dir.File("f"), "x");
  // The path given here must appear in the message Close returns.
  platform::Handle file(OpenForReading(dir.File("f")), dir.File("f"));
  ASSERT_TRUE(file.valid());
  ASSERT_TRUE(CloseHandle(file.get()));  // behind the owner's back
  platform::Status closed = file.Close();
  EXPECT_FALSE(closed.ok());
  EXPECT_NE(closed.message().find(dir.File("f")), std::string::npos) << closed.message();
}

TEST(Win32Handle, ClosesOnceWhetherClosedEarlyMovedOrDestroyed) {
  TempDir dir;
  WriteFile(dir.File("f"), "x");

  HANDLE reused = nullptr;
  {
    platform::Handle file(OpenForReading(dir.File("f")));
    HANDLE handle = file.get();
    EXPECT_TRUE(file.Close().ok());
    EXPECT_FALSE(IsOpen(handle));
    EXPECT_TRUE(file.Close().ok()) << "closing nothing succeeds";
    // If the freed value is handed out again here, an owner that closed a second time would close
    // this new handle, which the check after the block catches.
    reused = OpenForReading(dir.File("f"));  // most likely the value just freed
  }
  EXPECT_TRUE(IsOpen(reused)) << "the owner must not close a value it gave up";
  CloseHandle(reused);

  platform::Handle first(OpenForReading(dir.File("f")));
  HANDLE handle = first.get();
  platform::Handle second(std::move(first));
  // The moved-from owner is empty, so closing it must succeed and must leave the handle open.
  EXPECT_FALSE(first.valid());
  EXPECT_TRUE(first.Close().ok());
  EXPECT_TRUE(IsOpen(handle));
  platform::Handle third;
  third = std::move(second);
  EXPECT_TRUE(IsOpen(handle));
  EXPECT_EQ(third.get(), handle);
  { platform::Handle last(std::move(third)); }
  EXPECT_FALSE(IsOpen(handle));
}

}  // namespace
