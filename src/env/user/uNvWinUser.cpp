/*
 * Works out who the process runs as, who owns the desktop shell, and whether the process can show
 * windows to that user. Every public accessor first calls EnsureComputed, which runs
 * Internal_isUserInteractive until it succeeds once. That run fills the shared Cache with the
 * current user, the shell name, the interactive user and the interactive flag, and later calls
 * read from the cache. All system queries go through System(), which is the TWinUserSystem given
 * to UseSystem or else the built-in PlatformSystem. Most steps run inside Guarded, which logs an
 * Exception and raises a step-specific one in its place.
 */
#include "env/user/uNvWinUser.h"

#include <algorithm>

#include "base/exception.h"
#include "base/text.h"
#include "env/IniFile.h"
#include "log/uNvWriteToLog.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/user_session.h"

namespace {

const char* const kCrLf = "\r\n";
const char* const kDefaultShell = "explorer.exe";
const char* const kRemoteShell = "rdpshell.exe";

// Forwards each question to the platform layer; the shell is read from the machine-wide WinLogon
// key.
class PlatformSystem : public TWinUserSystem {
 public:
  bool ProcessUserName(std::string* name) override { return platform::ProcessUserName(name); }
  bool IsRemoteSession() override { return platform::IsRemoteSession(); }
  bool ReadShellValue(std::string* value) override {
    return platform::ReadRegistryString(platform::RegistryRoot::kLocalMachine,
                                        "Software\\Microsoft\\Windows NT\\CurrentVersion\\WinLogon",
                                        "Shell", value)
        .ok();
  }
  bool SnapshotProcesses(std::vector<platform::ProcessEntry>* processes) override {
    return platform::SnapshotProcesses(processes);
  }
  bool ProcessSessionId(uint32_t process_id, uint32_t* session_id) override {
    return platform::ProcessSessionId(process_id, session_id);
  }
  uint32_t CurrentProcessId() override { return platform::CurrentProcessId(); }
  bool ProcessOwnerAccount(uint32_t process_id, std::string* user, std::string* domain) override {
    return platform::ProcessOwnerAccount(process_id, user, domain);
  }
};

// The process-wide answers; not locked, as the first call does the work.
struct Cache {
  // Stays false until a computation finishes, so one that raised is tried again on the next call.
  bool computed = false;
  bool interactive = false;
  std::string currentUser;
  std::string interactiveUser;
  std::string shellName;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// Returns a reference to the pointer so UseSystem can assign it; nullptr selects the platform.
TWinUserSystem*& Chosen() {
  static TWinUserSystem* chosen = nullptr;
  return chosen;
}

TWinUserSystem& System() {
  static PlatformSystem platform_system;
  return Chosen() != nullptr ? *Chosen() : platform_system;
}

void Log(const std::string& text) { LogFile().Write(ltTech, text); }

// Runs `work`; a failure of the class Exception is logged after `logText`
// and raised again as `raised` (followed by the caught message when
// `withCause`).
template <typename Work>
auto Guarded(const std::string& logText, const std::string& raised, bool withCause, Work work)
    -> decltype(work()) {
  // Only Exception is caught; any other exception passes through unlogged and unchanged. The
  // result type follows work(), so the same wrapper serves the bool, text and number steps.
  try {
    return work();
  } catch (const Exception& e) {
    Log(logText + e.Message());
    throw Exception(raised + (withCause ? e.Message() : ""));
  }
}

using base::EqualNoCase;
using base::Trim;

// Computer and system accounts end in "$": the first "$" is the last
// character (an empty name counts too).
bool EndsInDollar(const std::string& name) {
  size_t first = name.find('$');
  // "HOST$" and "" give true; "alice" and "a$b" give false, and so does "a$b$", because its first
  // "$" is not its last character.
  return first == std::string::npos ? name.empty() : first + 1 == name.size();
}

// The registry's values are Windows paths on every platform.
std::string FileNamePart(const std::string& path) {
  // Cuts after the last '\', ':' or platform delimiter: "C:\Windows\explorer.exe" gives
  // "explorer.exe", and a name with none of them comes back whole.
  size_t cut = path.find_last_of(std::string("\\:") + platform::kPathDelimiter);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::vector<platform::ProcessEntry> Snapshot(bool* taken) {
  std::vector<platform::ProcessEntry> processes;
  *taken = System().SnapshotProcesses(&processes);
  return processes;
}

}  // namespace

void TNvWinUser::UseSystem(TWinUserSystem* system) {
  Chosen() = system;
  // Resetting the cache makes the next accessor compute everything again from the newly chosen
  // system.
  TheCache() = Cache();
}

void TNvWinUser::EnsureComputed() {
  // Internal_isUserInteractive sets computed itself inside its guarded block; the assignment here
  // only repeats the flag it already stored.
  if (!TheCache().computed) TheCache().interactive = Internal_isUserInteractive();
}

bool TNvWinUser::UserInteractive() {
  EnsureComputed();
  return TheCache().interactive;
}

std::string TNvWinUser::CurrentUserName() {
  EnsureComputed();
  // The name is stored during the first computation; only an empty one, from an unreadable user
  // name, is asked for again on each call.
  if (TheCache().currentUser.empty()) TheCache().currentUser = Internal_getCurrentUserName();
  return TheCache().currentUser;
}

std::string TNvWinUser::CurrentUserName_Short() {
  EnsureComputed();
  std::string name = CurrentUserName();
  size_t slash = name.find('\\');
  // "DOM\alice" gives "alice"; a name without a backslash comes back unchanged.
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string TNvWinUser::InteractiveUserName() {
  EnsureComputed();
  // Internal_getInteractiveUserName writes the cache itself, so its return value is not needed
  // here. While no shell owner is found, every call searches the process list again.
  if (TheCache().interactiveUser.empty()) Internal_getInteractiveUserName();
  return TheCache().interactiveUser;
}

std::string TNvWinUser::DiferentUsersErrorMsg() {
  EnsureComputed();
  const std::string current = CurrentUserName(), interactive = InteractiveUserName();
  // An empty interactive user, as when no shell owner was found, differs from any non-empty
  // current user and so produces the message.
  if (current == interactive) return "";
  return "El CurrentUser (" + current + ") y " + "el InteractiveUser (" + interactive +
         ") son distintos. " + "El CurrentUser debe tener permisos de administrador.";
}

bool TNvWinUser::Internal_isUserInteractive() {
  Cache& cache = TheCache();
  // Later callers get the stored flag; the four log lines below are written only by the call that
  // computes it.
  if (cache.computed) return cache.interactive;
  Guarded("Internal_isUserInteractive: ", "error en Internal_isUserInteractive: ", true, [&] {
    cache.currentUser = Internal_getCurrentUserName();
    cache.shellName = Internal_getShellName();
    bool answer;
    // In a remote session, an rdpshell.exe owned by this user marks a remote application, which is
    // interactive. Otherwise a remote desktop is interactive when the shell runs and the user is
    // no system account. Locally, a system account or a run-as-different-user process is not
    // interactive, and in every other case the shell process decides.
    if (System().IsRemoteSession()) {
      if (Internal_isProcessOwner(kRemoteShell, cache.currentUser)) {
        Log("//Is remote application");
        cache.shellName = kRemoteShell;
        answer = true;
      } else {
        Log("//Is remote desktop");
        answer = Internal_isProcessExists(cache.shellName) && !EndsInDollar(cache.currentUser);
      }
    } else if (EndsInDollar(cache.currentUser) ||
               Internal_isRunningAsDiferentUser(cache.shellName)) {
      Log("//Run As System or Diferent User");
      answer = false;
    } else {
      Log("//Normal");
      answer = Internal_isProcessExists(cache.shellName);
    }
    cache.interactive = answer;
    // Set before the logging below, whose InteractiveUserName call goes through EnsureComputed and
    // would otherwise start this computation again.
    cache.computed = true;
  });
  Log("Shell Name           : " + cache.shellName);
  Log("Current User Name    : " + cache.currentUser);
  Log("Interactive User Name: " + InteractiveUserName());
  Log(std::string("Is Interactive User  : ") + (cache.interactive ? "True" : "False"));
  return cache.interactive;
}

std::string TNvWinUser::Internal_getCurrentUserName() {
  // No name: empty text, which the dollar-sign test takes for a system account.
  std::string name;
  if (!System().ProcessUserName(&name)) return "";
  return name;
}

std::string TNvWinUser::Internal_getShellName() {
  std::string value;
  if (!System().ReadShellValue(&value)) value.clear();
  // An unreadable or empty value, or any value containing explorer.exe after case folding, gives
  // the default shell. Otherwise the part after the last delimiter is kept, such as "Custom.exe"
  // from "C:\Shells\Custom.exe".
  if (value.empty() || base::FoldCase(value).find(kDefaultShell) != std::string::npos) {
    return kDefaultShell;
  }
  return FileNamePart(value);
}

std::string TNvWinUser::Internal_getInteractiveUserName() {
  return Guarded("Internal_getInteractiveUserName: ",
                 "error en TNvWinUser.Internal_getInteractiveUserName", false, [] {
                   Cache& cache = TheCache();
                   std::vector<std::string> owners =
                       SplitLines(Internal_getOwnersFromProcessName(cache.shellName));
                   if (!owners.empty()) {
                     // Prefers the owner that matches the current user in any letter case, else
                     // the first owner. With owners DOM\bob and DOM\alice and current user
                     // dom\alice, the result is DOM\alice. With no owners the cached value is left
                     // as it was.
                     auto same = std::find_if(owners.begin(), owners.end(), [&](const auto& o) {
                       return EqualNoCase(o, cache.currentUser);
                     });
                     cache.interactiveUser = same != owners.end() ? *same : owners.front();
                   }
                   return cache.interactiveUser;
                 });
}

std::string TNvWinUser::Internal_getOwnersFromProcessName(const std::string& aProcessName) {
  return Guarded("Internal_getOwnersFromProcessName: ",
                 "error en Internal_getOwnersFromProcessName('" + aProcessName + "'): ", false,
                 [&] {
                   bool taken;
                   std::vector<platform::ProcessEntry> processes = Snapshot(&taken);
                   std::string owners;
                   for (const platform::ProcessEntry& process : processes) {
                     // Matches the whole image name without regard to case, not the file-name part
                     // that Internal_isProcessExists also accepts.
                     if (!EqualNoCase(process.exe_file, aProcessName)) continue;
                     std::string user, domain;
                     Internal_getUserAndDomainFromPID(process.id, user, domain);
                     if (!Trim(user).empty() || !Trim(domain).empty()) {
                       owners += domain + "\\" + user + kCrLf;
                     } else {
                       owners += std::string("UnknownDomain\\UnknownUser") + kCrLf;
                     }
                   }
                   return owners;
                 });
}

std::string TNvWinUser::Internal_getSessionsIdsFromProcessName(const std::string& aProcessName) {
  return Guarded("Internal_getSessionsIdsFromProcessName: ",
                 "error en Internal_getSessionsIdsFromProcessName", false, [&] {
                   bool taken;
                   std::vector<platform::ProcessEntry> processes = Snapshot(&taken);
                   std::string sessions;
                   for (const platform::ProcessEntry& process : processes) {
                     if (!EqualNoCase(process.exe_file, aProcessName)) continue;
                     uint32_t session = 0;
                     // A session that cannot be read is listed as 0.
                     if (!Internal_getSessionIdfromProccessId(process.id, session)) session = 0;
                     sessions += std::to_string(session) + kCrLf;
                   }
                   return sessions;
                 });
}

uint32_t TNvWinUser::Internal_GetSessionIdfromProccessId() {
  return Guarded("Internal_GetSessionIdfromProccessId: ",
                 "error en Internal_GetSessionIdfromProccessId", false, [] {
                   uint32_t session = 0;
                   if (!Internal_getSessionIdfromProccessId(System().CurrentProcessId(), session)) {
                     // A failed lookup gives session 0.
                     return uint32_t{0};
                   }
                   return session;
                 });
}

bool TNvWinUser::Internal_getSessionIdfromProccessId(uint32_t aProcessId, uint32_t& aSessionId) {
  return Guarded(
      "Internal_getSessionIdfromProccessId: ", "error en Internal_getSessionIdfromProccessId",
      false, [&] { return System().ProcessSessionId(aProcessId, &aSessionId); });
}

bool TNvWinUser::Internal_getUserAndDomainFromPID(uint32_t aProcessId, std::string& aUser,
                                                  std::string& aDomain) {
  return Guarded("Internal_getUserAndDomainFromPID: ", "error en Internal_getUserAndDomainFromPID",
                 false, [&] {
                   aUser.clear();
                   aDomain.clear();
                   // Output is cleared again on failure, so a partly filled user or domain is
                   // never passed on.
                   if (System().ProcessOwnerAccount(aProcessId, &aUser, &aDomain)) return true;
                   aUser.clear();
                   aDomain.clear();
                   return false;
                 });
}

bool TNvWinUser::Internal_isProcessExists(const std::string& aProcessName) {
  return Guarded("Internal_isProcessExists: ", "error en Internal_isProcessExists", false, [&] {
    bool taken;
    std::vector<platform::ProcessEntry> processes = Snapshot(&taken);
    bool found = false;
    for (const platform::ProcessEntry& process : processes) {
      // Accepts either the bare file name or the full image text, so "explorer.exe" matches
      // "C:\Windows\explorer.exe".
      found = found || EqualNoCase(FileNamePart(process.exe_file), aProcessName) ||
              EqualNoCase(process.exe_file, aProcessName);
    }
    return found;
  });
}

bool TNvWinUser::Internal_isProcessOwner(const std::string& aProcessName,
                                         const std::string& aUser) {
  return Guarded("Internal_isProcessOwner: ", "error en Internal_isProcessOwner", false, [&] {
    if (!Internal_isProcessExists(aProcessName)) return false;
    std::vector<std::string> owners = SplitLines(Internal_getOwnersFromProcessName(aProcessName));
    return std::find(owners.begin(), owners.end(), aUser) != owners.end();
  });
}

bool TNvWinUser::Internal_isRunningAsDiferentUser(const std::string& aShellName) {
  return Guarded("Internal_isRunningAsDiferentUser: ", "error en Internal_isRunningAsDiferentUser",
                 false, [&] {
                   const std::string own = std::to_string(Internal_GetSessionIdfromProccessId());
                   std::vector<std::string> sessions =
                       SplitLines(Internal_getSessionsIdsFromProcessName(aShellName));
                   bool noShellHere =
                       std::find(sessions.begin(), sessions.end(), own) == sessions.end();
                   // This call also stores the shell owner in the cache as interactiveUser.
                   bool sameUser = TheCache().currentUser == Internal_getInteractiveUserName();
                   // True when the two facts disagree: either a shell runs in this session but
                   // belongs to someone else, or no shell runs here although its owner is this
                   // user. For example, running as DOM\alice in session 1 with shells in sessions
                   // 1 and 2 owned by DOM\bob, noShellHere and sameUser are both false, so the
                   // result is true.
                   return noShellHere == sameUser;
                 });
}
