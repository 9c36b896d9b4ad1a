#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/processes.h"

// What the user and session answers are computed from. The platform gives
// the real one; tests put their own in its place.
class TWinUserSystem {
 public:
  virtual ~TWinUserSystem() = default;

  // The process's user as domain\user; false when it cannot be read.
  virtual bool ProcessUserName(std::string* name) = 0;
  virtual bool IsRemoteSession() = 0;
  // The WinLogon "Shell" value; false when the key or value is missing.
  virtual bool ReadShellValue(std::string* value) = 0;
  virtual bool SnapshotProcesses(std::vector<platform::ProcessEntry>* processes) = 0;
  virtual bool ProcessSessionId(uint32_t process_id, uint32_t* session_id) = 0;
  virtual uint32_t CurrentProcessId() = 0;
  virtual bool ProcessOwnerAccount(uint32_t process_id, std::string* user, std::string* domain) = 0;
};

// The user the process runs as, the user at the desktop, and whether the
// process can show windows to a user. The answer is computed once per
// process (four ltTech diagnostic lines go to the log then) and cached.
class TNvWinUser {
 public:
  TNvWinUser() = delete;

  static bool UserInteractive();
  // domain\user
  static std::string CurrentUserName();
  // CurrentUserName without everything up to its first backslash.
  static std::string CurrentUserName_Short();
  // domain\user of the shell's owner; empty while none is found.
  static std::string InteractiveUserName();
  // Empty when the current and interactive users are the same.
  static std::string DiferentUsersErrorMsg();

  // Takes the answers from `system` from now on (nullptr: the platform)
  // and forgets the cached ones, as at process start. The caller keeps
  // `system` alive while it is in use.
  static void UseSystem(TWinUserSystem* system);

 protected:
  // Each guarded step logs a failure of the class Exception as ltTech and
  // raises its own "error en ..." message in its place.
  static bool Internal_isUserInteractive();
  static std::string Internal_getCurrentUserName();
  static std::string Internal_getShellName();
  static std::string Internal_getInteractiveUserName();
  static std::string Internal_getOwnersFromProcessName(const std::string& aProcessName);
  static std::string Internal_getSessionsIdsFromProcessName(const std::string& aProcessName);
  static uint32_t Internal_GetSessionIdfromProccessId();
  static bool Internal_getSessionIdfromProccessId(uint32_t aProcessId, uint32_t& aSessionId);
  static bool Internal_getUserAndDomainFromPID(uint32_t aProcessId, std::string& aUser,
                                               std::string& aDomain);
  static bool Internal_isProcessExists(const std::string& aProcessName);
  static bool Internal_isProcessOwner(const std::string& aProcessName, const std::string& aUser);
  static bool Internal_isRunningAsDiferentUser(const std::string& aShellName);

 private:
  static void EnsureComputed();
};
