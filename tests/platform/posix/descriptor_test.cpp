// Tests of the POSIX backend's descriptor owner.
#include "platform/posix/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

#include "temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// fcntl with F_GETFD returns -1 on a number that is not open, so this tests openness without
// changing the descriptor.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(PosixDescriptor, CloseReportsAFailureNamingTheFile) {
  TempDir dir;
  WriteFile(dir.File("f"), "x");
  platform::Descriptor file(open(dir.File("f").c_str(), O_RDONLY | O_CLOEXEC), dir.File("f"));
  ASSERT_TRUE(file.valid());
  ASSERT_EQ(close(file.get()), 0);  // behind the owner's back
  // The owner still holds the number, so its own close fails, and the message must name the path
  // given at construction.
  platform::Status closed = file.Close();
  EXPECT_FALSE(closed.ok());
  EXPECT_NE(closed.message().find(dir.File("f")), std::string::npos) << closed.message();
}

TEST(PosixDescriptor, ClosesOnceWhetherClosedEarlyMovedOrDestroyed) {
  TempDir dir;
  WriteFile(dir.File("f"), "x");
  auto open_file = [&] { return open(dir.File("f").c_str(), O_RDONLY | O_CLOEXEC); };

  int reused = -1;
  {
    platform::Descriptor file(open_file());
    int fd = file.get();
    EXPECT_TRUE(file.Close().ok());
    EXPECT_FALSE(IsOpen(fd));
    EXPECT_TRUE(file.Close().ok()) << "closing nothing succeeds";
    reused = open_file();  // most likely the number just freed
  }
  EXPECT_TRUE(IsOpen(reused)) << "the owner must not close a number it gave up";
  close(reused);

  platform::Descriptor first(open_file());
  int fd = first.get();
  platform::Descriptor second(std::move(first));
  // A moved-from owner holds nothing, so closing it succeeds and leaves the number open for its
  // new owner.
  EXPECT_FALSE(first.valid());
  EXPECT_TRUE(first.Close().ok());
  EXPECT_TRUE(IsOpen(fd));
  platform::Descriptor third;
  third = std::move(second);
  EXPECT_TRUE(IsOpen(fd));
  EXPECT_EQ(third.get(), fd);
  { platform::Descriptor last(std::move(third)); }
  EXPECT_FALSE(IsOpen(fd));
}

}  // namespace
