/*
 * Tests TNvWinUser against a FakeSystem installed through UseSystem. The fake's public fields
 * describe the current user, the remote flag, the shell value, the process snapshot, the sessions
 * and the owners. Each override answers from those fields and returns false when the matching
 * field is empty. The WinUser fixture installs its own fake in SetUp and removes it in TearDown,
 * while a LogCapture collects the diagnostic lines. The tests drive the interactive-user decision,
 * the internal steps reached through Probe and the chain of logged errors, and the last two tests
 * run against the real machine with UseSystem(nullptr).
 */
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include "base/exception.h"
#include "env/user/uNvApplication.h"
#include "env/user/uNvWinUser.h"
#include "env_log_sandbox.h"
#include "platform/registry.h"

namespace {

using env_testing::LogCapture;
using platform::ProcessEntry;

// An owner whose user and domain are both empty stands for one that cannot be read, because
// AddProcess records no owner for it.
struct Owner {
  std::string user, domain;
};

// A machine described by the test.
class FakeSystem : public TWinUserSystem {
 public:
  // By default the current process is 100 in session 1, run by CASA\ana, and the snapshot is
  // empty, so a test that adds no process sees no shell running.
  std::optional<std::string> user = "CASA\\ana";
  bool remote = false;
  std::optional<std::string> shell;
  // nullopt makes SnapshotProcesses fail, while an empty vector succeeds and lists nothing.
  std::optional<std::vector<ProcessEntry>> processes = std::vector<ProcessEntry>{};
  std::map<uint32_t, uint32_t> sessions = {{100, 1}};
  std::map<uint32_t, Owner> owners;
  uint32_t self = 100;
  // Makes ProcessSessionId throw, which starts the error chain checked in
  // FailureIsLoggedAndRaisedAtEachLevel.
  bool session_lookup_raises = false;

  // Dereferences processes, so it must not be called after processes.reset(). An empty Owner
  // leaves the id out of owners, and ProcessOwnerAccount then returns false for that id.
  void AddProcess(uint32_t id, const std::string& exe, uint32_t session, const Owner& owner) {
    processes->push_back(ProcessEntry{id, exe});
    sessions[id] = session;
    if (!owner.user.empty() || !owner.domain.empty()) owners[id] = owner;
  }

  bool ProcessUserName(std::string* name) override {
    if (user) *name = *user;
    return user.has_value();
  }
  bool IsRemoteSession() override { return remote; }
  bool ReadShellValue(std::string* value) override {
    if (shell) *value = *shell;
    return shell.has_value();
  }
  bool SnapshotProcesses(std::vector<ProcessEntry>* list) override {
    if (processes) *list = *processes;
    return processes.has_value();
  }
  // An id missing from sessions gives false, as for process 13 after the erase in
  // OwnersAndSessionsOfAProcessName.
  bool ProcessSessionId(uint32_t id, uint32_t* session) override {
    if (session_lookup_raises) throw Exception("sin sesión");
    auto it = sessions.find(id);
    if (it == sessions.end()) return false;
    *session = it->second;
    return true;
  }
  uint32_t CurrentProcessId() override { return self; }
  bool ProcessOwnerAccount(uint32_t id, std::string* u, std::string* d) override {
    auto it = owners.find(id);
    if (it == owners.end()) return false;
    *u = it->second.user;
    *d = it->second.domain;
    return true;
  }
};

// Reaches the internal steps.
struct Probe : TNvWinUser {
  using TNvWinUser::Internal_getOwnersFromProcessName;
  using TNvWinUser::Internal_getSessionsIdsFromProcessName;
  using TNvWinUser::Internal_getShellName;
  using TNvWinUser::Internal_isProcessExists;
};

// log_ is built before SetUp runs, so the lines written by the first call already land in the
// sandbox.
class WinUser : public testing::Test {
 protected:
  void SetUp() override { TNvWinUser::UseSystem(&system_); }
  void TearDown() override { TNvWinUser::UseSystem(nullptr); }

  LogCapture log_;
  FakeSystem system_;
};

// Each case sets up a machine and states the expected answer, the way line that is logged first,
// the shell name, and the interactive user.
TEST_F(WinUser, InteractiveAnswerForEachKindOfSession) {
  struct Case {
    const char* name;
    std::function<void(FakeSystem&)> machine;
    bool interactive;
    const char* way;
    const char* shell;
    const char* interactive_user;
  };
  const Owner ana{"ana", "CASA"}, pepe{"pepe", "CASA"};
  const Case cases[] = {
      {"user at the console", [&](FakeSystem& s) { s.AddProcess(10, "EXPLORER.EXE", 1, ana); },
       true, "//Normal", "explorer.exe", "CASA\\ana"},
      {"system account",
       [&](FakeSystem& s) {
         s.user = "WORKGROUP\\CASA$";
         s.AddProcess(10, "explorer.exe", 1, ana);
       },
       false, "//Run As System or Diferent User", "explorer.exe", "CASA\\ana"},
      {"no user name", [&](FakeSystem& s) { s.user.reset(); }, false,
       "//Run As System or Diferent User", "explorer.exe", ""},
      {"no shell running", [](FakeSystem&) {}, false, "//Normal", "explorer.exe", ""},
      {"no snapshot", [](FakeSystem& s) { s.processes.reset(); }, false, "//Normal", "explorer.exe",
       ""},
      // No shell in this session and another user at the desktop.
      {"shell of another user in another session",
       [&](FakeSystem& s) {
         s.sessions[100] = 2;
         s.AddProcess(10, "explorer.exe", 1, pepe);
       },
       true, "//Normal", "explorer.exe", "CASA\\pepe"},
      {"shell of another user in this session",
       [&](FakeSystem& s) { s.AddProcess(10, "explorer.exe", 1, pepe); }, false,
       "//Run As System or Diferent User", "explorer.exe", "CASA\\pepe"},
      {"own shell in another session",
       [&](FakeSystem& s) {
         s.sessions[100] = 2;
         s.AddProcess(10, "explorer.exe", 1, ana);
       },
       false, "//Run As System or Diferent User", "explorer.exe", "CASA\\ana"},
      {"remote application",
       [&](FakeSystem& s) {
         s.remote = true;
         s.AddProcess(10, "explorer.exe", 1, pepe);
         s.AddProcess(11, "rdpshell.exe", 3, ana);
       },
       true, "//Is remote application", "rdpshell.exe", "CASA\\ana"},
      {"remote desktop",
       [&](FakeSystem& s) {
         s.remote = true;
         s.AddProcess(10, "explorer.exe", 3, ana);
         s.AddProcess(11, "rdpshell.exe", 3, pepe);
       },
       true, "//Is remote desktop", "explorer.exe", "CASA\\ana"},
      {"remote desktop of a system account",
       [&](FakeSystem& s) {
         s.remote = true;
         s.user = "CASA$";
         s.AddProcess(10, "explorer.exe", 3, ana);
       },
       false, "//Is remote desktop", "explorer.exe", "CASA\\ana"},
      {"remote desktop without a shell", [](FakeSystem& s) { s.remote = true; }, false,
       "//Is remote desktop", "explorer.exe", ""},
  };
  // Each case gets its own LogCapture and FakeSystem, so it sees only its own five lines.
  // UseSystem is called per case, and the case's machine is then the one that is asked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    FakeSystem system;
    c.machine(system);
    TNvWinUser::UseSystem(&system);
    EXPECT_EQ(TNvWinUser::UserInteractive(), c.interactive);
    // With no user name, the "Current User Name" line ends empty.
    const std::string current = system.user.value_or("");
    // The five diagnostic lines are expected in this order: the way, the shell, the current user,
    // the interactive user and the answer.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               std::string("T_TECH | ") + c.way,
                               std::string("T_TECH | Shell Name           : ") + c.shell,
                               "T_TECH | Current User Name    : " + current,
                               std::string("T_TECH | Interactive User Name: ") + c.interactive_user,
                               std::string("T_TECH | Is Interactive User  : ") +
                                   (c.interactive ? "True" : "False")}));
    EXPECT_EQ(TNvWinUser::InteractiveUserName(), c.interactive_user);
    TNvWinUser::UseSystem(nullptr);
  }
}

// Six calls through TNvWinUser and TNvApplication still give only five lines, so the diagnostics
// are written only once, on the first computation.
TEST_F(WinUser, DiagnosticLinesAppearOnceOnTheFirstCall) {
  system_.AddProcess(10, "explorer.exe", 1, {"ana", "CASA"});
  EXPECT_EQ(TNvWinUser::CurrentUserName_Short(), "ana");
  EXPECT_TRUE(TNvWinUser::UserInteractive());
  EXPECT_EQ(TNvWinUser::CurrentUserName(), "CASA\\ana");
  EXPECT_EQ(TNvApplication::CurrentUserName(), "CASA\\ana");
  EXPECT_TRUE(TNvApplication::UserInteractive());
  EXPECT_EQ(TNvWinUser::DiferentUsersErrorMsg(), "");
  EXPECT_EQ(log_.Lines().size(), 5u);
}

// The first call sees an empty snapshot and answers "". The next call looks again. Of the two
// explorer owners, it picks the one equal to CASA\ana ignoring case, even though pepe is listed
// first.
TEST_F(WinUser, InteractiveUserIsLookedForUntilFound) {
  EXPECT_EQ(TNvWinUser::InteractiveUserName(), "");
  system_.AddProcess(10, "explorer.exe", 1, {"pepe", "CASA"});
  system_.AddProcess(12, "explorer.exe", 1, {"ANA", "casa"});
  // The owner who is the current user, compared without regard to case.
  EXPECT_EQ(TNvWinUser::InteractiveUserName(), "casa\\ANA");
  EXPECT_EQ(TNvWinUser::DiferentUsersErrorMsg(),
            "El CurrentUser (CASA\\ana) y el InteractiveUser (casa\\ANA) son distintos. El "
            "CurrentUser debe tener permisos de administrador.");
}

// A current user name without a backslash is its own short name.
TEST_F(WinUser, ShortNameAndMessageForOtherNames) {
  system_.user = "ana";
  system_.AddProcess(10, "explorer.exe", 1, {"y", "A"});
  EXPECT_EQ(TNvWinUser::CurrentUserName_Short(), "ana");
  EXPECT_EQ(TNvWinUser::InteractiveUserName(), "A\\y");
  // The test relies on this second UseSystem call so that the changed user "A\x" is read again for
  // the message.
  TNvWinUser::UseSystem(&system_);
  system_.user = "A\\x";
  EXPECT_EQ(TNvWinUser::DiferentUsersErrorMsg(),
            "El CurrentUser (A\\x) y el InteractiveUser (A\\y) son distintos. El CurrentUser "
            "debe tener permisos de administrador.");
}

// A missing or empty value gives "explorer.exe". Otherwise the path is cut after the last
// backslash or colon, the name is lowered ("Explorer.EXE"), and only the part before a comma is
// kept.
TEST_F(WinUser, ShellNameFromTheLogonValue) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "explorer.exe"},
      {"", "explorer.exe"},
      {"C:\\Windows\\Explorer.EXE", "explorer.exe"},
      {"C:\\Tools\\kiosk.exe", "kiosk.exe"},
      {"D:kiosk.exe", "kiosk.exe"},
      {"kiosk.exe", "kiosk.exe"},
      {"explorer.exe,other.exe", "explorer.exe"}};
  for (const auto& [value, shell] : cases) {
    system_.shell = value;
    EXPECT_EQ(Probe::Internal_getShellName(), shell) << value.value_or("(none)");
  }
}

TEST_F(WinUser, OwnersAndSessionsOfAProcessName) {
  system_.AddProcess(10, "explorer.exe", 1, {"ana", "CASA"});
  system_.AddProcess(11, "cmd.exe", 1, {"pepe", "CASA"});
  system_.AddProcess(12, "Explorer.exe", 4, {});  // owner cannot be read
  system_.AddProcess(13, "explorer.exe", 0, {"", "NT AUTHORITY"});
  system_.sessions.erase(13);  // session cannot be read
  EXPECT_EQ(Probe::Internal_getOwnersFromProcessName("EXPLORER.exe"),
            "CASA\\ana\r\nUnknownDomain\\UnknownUser\r\nNT AUTHORITY\\\r\n");
  EXPECT_EQ(Probe::Internal_getSessionsIdsFromProcessName("explorer.exe"), "1\r\n4\r\n0\r\n");
  EXPECT_EQ(Probe::Internal_getOwnersFromProcessName("none.exe"), "");
}

// A process matches by its file name or by its whole path, ignoring case. A failed snapshot gives
// false.
TEST_F(WinUser, ProcessExistsByFileNameOrWholeName) {
  system_.AddProcess(10, "C:\\Windows\\Explorer.exe", 1, {});
  system_.AddProcess(11, "cmd.exe", 1, {});
  EXPECT_TRUE(Probe::Internal_isProcessExists("explorer.exe"));
  EXPECT_TRUE(Probe::Internal_isProcessExists("c:\\windows\\explorer.exe"));
  EXPECT_TRUE(Probe::Internal_isProcessExists("CMD.EXE"));
  EXPECT_FALSE(Probe::Internal_isProcessExists("rdpshell.exe"));
  system_.processes.reset();
  EXPECT_FALSE(Probe::Internal_isProcessExists("cmd.exe"));
}

// Each level logs its own name with the inner message and then raises "error en <inner level>".
// The exception that reaches the caller names only the level directly below it.
TEST_F(WinUser, FailureIsLoggedAndRaisedAtEachLevel) {
  system_.AddProcess(10, "explorer.exe", 1, {"ana", "CASA"});
  system_.session_lookup_raises = true;
  try {
    TNvWinUser::UserInteractive();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "error en Internal_isUserInteractive: error en Internal_isRunningAsDiferentUser");
  }
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{
                "T_TECH | Internal_getSessionIdfromProccessId: sin sesión",
                "T_TECH | Internal_GetSessionIdfromProccessId: error en "
                "Internal_getSessionIdfromProccessId",
                "T_TECH | Internal_isRunningAsDiferentUser: error en "
                "Internal_GetSessionIdfromProccessId",
                "T_TECH | Internal_isUserInteractive: error en Internal_isRunningAsDiferentUser"}));

  // Not cached: the next call computes again.
  system_.session_lookup_raises = false;
  // After the failure the answer is worked out again, so all five diagnostic lines follow the four
  // error lines.
  EXPECT_TRUE(TNvWinUser::UserInteractive());
  EXPECT_EQ(log_.Lines().size(), 4u + 5u);
}

// The raised message names the process in quotes, while the underlying "sin token" appears only in
// the log.
TEST_F(WinUser, OwnerLookupFailureNamesTheProcess) {
  struct Raising : FakeSystem {
    bool ProcessOwnerAccount(uint32_t, std::string*, std::string*) override {
      throw Exception("sin token");
    }
  } system;
  system.AddProcess(10, "explorer.exe", 1, {"ana", "CASA"});
  TNvWinUser::UseSystem(&system);
  try {
    Probe::Internal_getOwnersFromProcessName("explorer.exe");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "error en Internal_getOwnersFromProcessName('explorer.exe'): ");
  }
  EXPECT_EQ(log_.Lines(),
            (std::vector<std::string>{"T_TECH | Internal_getUserAndDomainFromPID: sin token",
                                      "T_TECH | Internal_getOwnersFromProcessName: error en "
                                      "Internal_getUserAndDomainFromPID"}));
}

// Uses the real system with the registry fixture. Once the WinLogon Shell value is removed, the
// default "explorer.exe" comes back.
TEST(WinUserOnThisMachine, ShellNameComesFromTheRegistry) {
  LogCapture log;
  log.Registry().Set(platform::RegistryRoot::kLocalMachine,
                     "Software\\Microsoft\\Windows NT\\CurrentVersion\\WinLogon", "Shell",
                     "C:\\Tools\\kiosk.exe");
  TNvWinUser::UseSystem(nullptr);
  EXPECT_EQ(Probe::Internal_getShellName(), "kiosk.exe");
  log.Registry().Remove(platform::RegistryRoot::kLocalMachine,
                        "Software\\Microsoft\\Windows NT\\CurrentVersion\\WinLogon", "Shell");
  EXPECT_EQ(Probe::Internal_getShellName(), "explorer.exe");
}

TEST(WinUserOnThisMachine, RealAnswer) {
  LogCapture log;
  TNvWinUser::UseSystem(nullptr);
  const std::string user = TNvWinUser::CurrentUserName();
  EXPECT_NE(user.find('\\'), std::string::npos) << user;
  EXPECT_EQ(TNvWinUser::CurrentUserName_Short(), user.substr(user.find('\\') + 1));
  // A shell runs only where there is one (Wine starts explorer.exe).
  bool shell = Probe::Internal_isProcessExists("explorer.exe");
  if (!shell) {
    EXPECT_FALSE(TNvWinUser::UserInteractive());
  }
  if (shell) {
    EXPECT_NE(TNvWinUser::InteractiveUserName(), "");
  }
  std::cout << "interactive: " << TNvWinUser::UserInteractive()
            << ", interactive user: " << TNvWinUser::InteractiveUserName() << "\n";
  TNvWinUser::UseSystem(nullptr);
}

}  // namespace
