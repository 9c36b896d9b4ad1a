#include "platform/user_session.h"

#include <windows.h>
#define SECURITY_WIN32
#include <secext.h>

#include "platform/win32/wide.h"

namespace platform {

bool ProcessUserName(std::string* name) {
  // The buffer holds 251 zeroed characters, but only 250 are offered to the API, so the text
  // always ends in a null.
  wchar_t buffer[251] = {};
  ULONG size = 250;
  if (!GetUserNameExW(NameSamCompatible, buffer, &size)) return false;
  *name = Narrow(buffer, wcsnlen(buffer, 251));
  return true;
}

bool IsRemoteSession() { return GetSystemMetrics(SM_REMOTESESSION) != 0; }

}  // namespace platform
