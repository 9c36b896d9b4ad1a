#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "base/exception.h"
#include "env/user/uNvApplication.h"
#include "env/user/uNvWinUser.h"
#include "platform/files.h"
#include "platform/process_env.h"
#include "system_fixture.h"
#include "temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

TEST(LocalKeyNumber, ReadFromDescripIni) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string number;
  };
  const Case cases[] = {
      {"upper case", "[GENERAL]\r\nNUMEROLLAVE=12345\r\n", "12345"},
      {"lower case", "[Otra]\r\nnumerollave=1\r\n[general]\r\nnumerollave=777\r\n", "777"},
      {"blanks kept", "[GENERAL]\r\nNUMEROLLAVE=   \r\n", "   "},
      {"value as stored", "[GENERAL]\r\nNUMEROLLAVE = 42 \r\n", " 42 "},
      {"first line wins", "[GENERAL]\r\nNUMEROLLAVE=1\r\nNUMEROLLAVE=2\r\n", "1"},
      {"no key", "[GENERAL]\r\nOTRA=1\r\n", ""},
      {"empty value", "[GENERAL]\r\nNUMEROLLAVE=\r\n", ""},
      {"other section", "[DATOS]\r\nNUMEROLLAVE=9\r\n", ""},
      {"no file", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (c.file) WriteFile(dir.File("DESCRIP.INI"), *c.file);
    EXPECT_EQ(TNvApplication::ReadHLNumber(dir.File("app.exe")), c.number) << c.name;
    EXPECT_EQ(TNvApplication::ReadHLNumber(dir.path()), c.number) << c.name;
  }
}

// DESCRIP.INI beside the test executable, removed at the end.
class BesideExecutable {
 public:
  explicit BesideExecutable(const std::string& text) {
    std::string exe = platform::ExecutablePath();
    path_ = exe.substr(0, exe.find_last_of(platform::kPathDelimiter) + 1) + "DESCRIP.INI";
    WriteFile(path_, text);
  }
  ~BesideExecutable() { platform::RemoveFile(path_).IgnoreError("cleanup only"); }

 private:
  std::string path_;
};

TEST(LocalKeyNumber, FoundBesideTheExecutable) {
  {
    BesideExecutable descrip("[general]\r\nNumeroLlave=0815\r\n");
    EXPECT_EQ(TNvApplication::GetLocalHLNumber(false), "0815");
    // The code runs in the executable itself: the same file.
    EXPECT_EQ(TNvApplication::GetLocalHLNumber(true), "0815");
  }
  for (bool library : {false, true}) {
    try {
      TNvApplication::GetLocalHLNumber(library);
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Llave local no encontrada.");
    }
  }
  BesideExecutable empty("[GENERAL]\r\nNUMEROLLAVE=\r\n");
  EXPECT_THROW(TNvApplication::GetLocalHLNumber(false), Exception);
}

// A copy of this program run from a folder whose path passes 260
// characters: POSIX names modules without a limit and finds the file beside
// it, never the one a cut path would name. (Windows cuts module names at 260
// characters and gives none then; the platform test checks that, since cmd
// cannot start a program at such a path.)
TEST(LocalKeyNumber, ModuleAtALongPath) {
  constexpr const char* kReport = "VELMO_KEY_NUMBER_REPORT";
  if (auto report = platform::EnvVar(kReport); report && !report->empty()) {
    std::string answer;
    try {
      answer = TNvApplication::GetLocalHLNumber(true);
    } catch (const Exception& e) {
      answer = e.Message();
    }
    WriteFile(*report, answer);
    return;
  }
  const char d = platform::kPathDelimiter;
  if (d == '\\') GTEST_SKIP() << "cmd cannot start a program at a path past 260 characters";
  TempDir dir;
  std::string folder = dir.path();
  while (folder.size() <= 300) folder += std::string(40, 'k') + d;
  ASSERT_TRUE(platform::CreateFolders(folder).ok());
  const std::string exe = platform::ExecutablePath();
  const std::string copy = folder + exe.substr(exe.find_last_of(d) + 1);
  ASSERT_TRUE(platform::CopyWholeFile(exe, copy, false).ok());
  WriteFile(folder + "DESCRIP.INI", "[GENERAL]\r\nNUMEROLLAVE=beside\r\n");
  // Where a path cut at 260 characters would lead.
  WriteFile(folder.substr(0, folder.rfind(d, 259) + 1) + "DESCRIP.INI",
            "[GENERAL]\r\nNUMEROLLAVE=elsewhere\r\n");

  const std::string report = dir.File("report.txt");
  testing_support::ScopedEnvVar child(kReport, report);
  testing_support::ScopedEnvVar no_xml("GTEST_OUTPUT", std::nullopt);  // the report is ours
  // Two quotes only: cmd keeps them around an executable's name.
  std::string command = "\"" + copy + "\" --gtest_filter=LocalKeyNumber.ModuleAtALongPath";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(testing_support::ReadFile(report), "beside");
}

}  // namespace

namespace {

TEST(Application, RemoteSessionOnPosixIsAnSshLogin) {
  if (platform::kPathDelimiter == '\\') GTEST_SKIP() << "Windows asks the session metric";
  {
    testing_support::ScopedEnvVar ssh("SSH_CONNECTION", "10.0.0.1 5000 10.0.0.2 22");
    EXPECT_TRUE(TNvApplication::IsTerminalServer());
  }
  testing_support::ScopedEnvVar no_ssh("SSH_CONNECTION", std::nullopt);
  EXPECT_FALSE(TNvApplication::IsTerminalServer());
}

}  // namespace
