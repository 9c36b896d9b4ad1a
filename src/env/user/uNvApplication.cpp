/*
 * Implements TNvApplication's static helpers. The local key number is read from DESCRIP.INI in the
 * folder of either the executable or the module holding this code. User and session questions are
 * passed through to TNvWinUser. BringToFront, Minimize and Restore act only when TNvWinUser
 * reports an interactive process, while BringToFrontForComWindows acts regardless.
 */
#include "env/user/uNvApplication.h"

#include <exception>

#include "base/exception.h"
#include "env/IniFile.h"
#include "env/user/uNvWinUser.h"
#include "platform/files.h"
#include "platform/module_path.h"
#include "platform/process_env.h"
#include "platform/user_session.h"

namespace {

// Everything up to and including the last path delimiter (or drive colon,
// where '\' is the delimiter).
std::string FolderPart(const std::string& path) {
  // Scans from the end, so the last delimiter wins: with '\' as delimiter, "C:\App\prog.exe" gives
  // "C:\App\" and "C:prog.exe" gives "C:". A bare name gives empty text, so DESCRIP.INI is then
  // opened as a relative name.
  for (size_t i = path.size(); i > 0; --i) {
    char c = path[i - 1];
    if (c == platform::kPathDelimiter || (platform::kPathDelimiter == '\\' && c == ':')) {
      return path.substr(0, i);
    }
  }
  return "";
}

// Its address lies inside the module holding this code, which is how ModulePathOf is pointed at
// that module rather than at the executable.
void ModuleMarker() {}

}  // namespace

std::string TNvApplication::ReadHLNumber(const std::string& path) {
  try {
    IniFile ini = IniFile::Load(FolderPart(path) + "DESCRIP.INI", IniFile::kKeepValues);
    return ini.ReadString("GENERAL", "NUMEROLLAVE", "");
  } catch (const std::exception&) {
    return "";
  }
}

std::string TNvApplication::GetLocalHLNumber(bool ACallerIsLibrary) {
  std::string path = ACallerIsLibrary
                         ? platform::ModulePathOf(reinterpret_cast<const void*>(&ModuleMarker))
                         : platform::ExecutablePath();
  std::string number = path.empty() ? "" : ReadHLNumber(path);
  // An unknown module path and an empty or missing key number all end in this one exception.
  if (number.empty()) throw Exception("Llave local no encontrada.");
  return number;
}

bool TNvApplication::UserInteractive() { return TNvWinUser::UserInteractive(); }

std::string TNvApplication::CurrentUserName() { return TNvWinUser::CurrentUserName(); }

std::string TNvApplication::InteractiveUserName() { return TNvWinUser::InteractiveUserName(); }

std::string TNvApplication::DiferentUsersErrorMsg() { return TNvWinUser::DiferentUsersErrorMsg(); }

bool TNvApplication::IsTerminalServer() { return platform::IsRemoteSession(); }

void TNvApplication::BringToFront(platform::WindowHandle Handle) {
  if (!TNvWinUser::UserInteractive()) return;
  platform::BringApplicationToFront();
  platform::RaiseWindow(Handle);
}

void TNvApplication::Minimize() {
  if (TNvWinUser::UserInteractive()) platform::MinimizeApplication();
}

void TNvApplication::Restore() {
  if (TNvWinUser::UserInteractive()) platform::RestoreApplication();
}

void TNvApplication::BringToFrontForComWindows(platform::WindowHandle Form) {
  const bool stayed_on_top = platform::WindowStaysOnTop(Form);
  // The former style comes back whatever happens in between.
  struct Restore {
    platform::WindowHandle window;
    bool on_top;
    ~Restore() { platform::SetWindowStaysOnTop(window, on_top); }
  } restore{Form, stayed_on_top};
  // The Restore destructor runs after this line as the function returns, so the window is made
  // topmost and then at once given back its former setting.
  platform::SetWindowStaysOnTop(Form, true);
}
