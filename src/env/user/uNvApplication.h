#pragma once

#include <string>

#include "platform/windows_ui.h"

// Application-level helpers: the installation's local key number, and
// window operations that act only for a process that can show windows to a
// user (TNvWinUser::UserInteractive).
class TNvApplication {
 public:
  TNvApplication() = delete;

  // The key number: key "NUMEROLLAVE" of section "GENERAL" in DESCRIP.INI
  // next to the executable (ACallerIsLibrary: next to the module holding
  // this code), returned as stored. Raises Exception "Llave local no
  // encontrada." when there is none.
  static std::string GetLocalHLNumber(bool ACallerIsLibrary);

  static bool UserInteractive();
  static std::string CurrentUserName();
  static std::string InteractiveUserName();
  static std::string DiferentUsersErrorMsg();
  // True in a remote desktop session.
  static bool IsTerminalServer();

  static void BringToFront(platform::WindowHandle Handle);
  static void Minimize();
  static void Restore();
  // Puts the window at the top of the window order by making it stay on
  // top and then giving it back its former style.
  static void BringToFrontForComWindows(platform::WindowHandle Form);

  // The key number held in the DESCRIP.INI beside `path` (a file, or a
  // folder with its trailing delimiter); empty when there is none.
  static std::string ReadHLNumber(const std::string& path);
};
