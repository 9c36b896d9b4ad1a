/*
 * Asks Windows about processes: a Toolhelp snapshot listing each process's id and executable name,
 * a process's session id, the current process id, and the user and domain that own a process's
 * token. Each query returns false on failure, and its output arguments are written only on
 * success.
 */
#include "platform/processes.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/wide.h"

namespace platform {

namespace {}  // namespace

bool SnapshotProcesses(std::vector<ProcessEntry>* processes) {
  // A snapshot of the processes at this moment; later starts and exits do not change it.
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return false;
  std::vector<ProcessEntry> found;
  PROCESSENTRY32W entry{};
  // The API requires dwSize to be set before the first call.
  entry.dwSize = sizeof entry;
  // Process32NextW returns FALSE once the list ends, which ends the loop.
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    found.push_back(
        ProcessEntry{entry.th32ProcessID, Narrow(entry.szExeFile, wcslen(entry.szExeFile))});
  }
  *processes = std::move(found);
  // The caller's vector is replaced only here, so a failed snapshot leaves it untouched.
  return true;
}

bool ProcessSessionId(uint32_t process_id, uint32_t* session_id) {
  DWORD session = 0;
  if (!ProcessIdToSessionId(process_id, &session)) return false;
  *session_id = session;
  return true;
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

// Follows process, then token, then the token's user SID, then the account name and domain. Any
// step that fails returns false with user and domain left unchanged.
bool ProcessOwnerAccount(uint32_t process_id, std::string* user, std::string* domain) {
  Handle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process_id));
  if (!process.valid()) return false;
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process.get(), TOKEN_QUERY, &raw_token)) return false;
  Handle token(raw_token);
  std::vector<BYTE> buffer;
  DWORD needed = 0;
  // This size query is expected to fail and only sets needed; if it leaves needed at zero, the
  // loop starts at sizeof(TOKEN_USER).
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  for (;;) {
    buffer.resize(needed == 0 ? sizeof(TOKEN_USER) : needed);
    if (GetTokenInformation(token.get(), TokenUser, buffer.data(),
                            static_cast<DWORD>(buffer.size()), &needed)) {
      break;
    }
    // Only a buffer that is too small is retried, using the larger needed the failed call
    // reported; any other error ends the lookup.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  DWORD name_length = 0, domain_length = 0;
  SID_NAME_USE use;
  // A size query: both lengths are set to the buffer sizes needed, including the terminator.
  LookupAccountSidW(nullptr, sid, nullptr, &name_length, nullptr, &domain_length, &use);
  if (name_length == 0 || domain_length == 0) return false;
  std::vector<wchar_t> name(name_length), domain_name(domain_length);
  if (!LookupAccountSidW(nullptr, sid, name.data(), &name_length, domain_name.data(),
                         &domain_length, &use)) {
    return false;
  }
  *user = Narrow(name.data(), wcsnlen(name.data(), name.size()));
  *domain = Narrow(domain_name.data(), wcsnlen(domain_name.data(), domain_name.size()));
  return true;
}

}  // namespace platform
