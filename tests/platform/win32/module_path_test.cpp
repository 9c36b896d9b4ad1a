#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/module_path.h"
#include "platform/process_env.h"
#include "platform/win32/wide.h"
#include "temp_dir.h"

namespace {

using platform::Widen;

// An address inside this test program.
void ModulePathTestAnchor() {}

TEST(ModulePath, NamesTheModuleThatHoldsAnAddress) {
  EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(&ModulePathTestAnchor)),
            platform::ExecutablePath());
}

// A module name that does not fit 260 characters gives no name rather than
// a cut one, which could name another folder.
TEST(ModulePath, ModuleAtALongPathHasNoName) {
  testing_support::TempDir dir;
  std::string folder = dir.path();
  while (folder.size() <= 300) folder += std::string(40, 'k') + "\\";
  ASSERT_TRUE(platform::CreateFolders(folder).ok());
  const std::string exe = platform::ExecutablePath();
  const std::string fixture = exe.substr(0, exe.rfind('\\') + 1) + "fixtures\\all_strings.dll";
  const std::string copy = folder + "all_strings.dll";
  ASSERT_TRUE(CopyFileW(Widen(fixture).c_str(), Widen("\\\\?\\" + copy).c_str(), TRUE)) << copy;
  HMODULE module = LoadLibraryW(Widen("\\\\?\\" + copy).c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(platform::ModulePathOf(reinterpret_cast<const void*>(module)), "");
  FreeLibrary(module);
}

}  // namespace
