#pragma once

#include <string>

namespace platform {

// The user the process runs as, in the form domain\user; false when the
// platform cannot give it. Windows: GetUserNameExW(NameSamCompatible) into
// a buffer of 251 characters, of which the call may use 250. POSIX: the
// host name, "\" and the name of the effective uid.
bool ProcessUserName(std::string* name);

// Whether the process runs in a remote session. Windows:
// GetSystemMetrics(SM_REMOTESESSION) is not zero. POSIX: the SSH_CONNECTION
// environment variable is set.
bool IsRemoteSession();

}  // namespace platform
