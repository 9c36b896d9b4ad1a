#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One running process of a snapshot.
struct ProcessEntry {
  uint32_t id = 0;
  std::string exe_file;  // executable file name, as the system gives it
};

// A snapshot of the running processes; false when none can be taken.
// Windows: CreateToolhelp32Snapshot, Process32FirstW / Process32NextW
// (szExeFile). POSIX: the numeric folders of /proc, the file name of each
// process's exe link (else of its first command-line word, else its comm).
bool SnapshotProcesses(std::vector<ProcessEntry>* processes);

// The session of a process. Windows: ProcessIdToSessionId. POSIX: getsid().
bool ProcessSessionId(uint32_t process_id, uint32_t* session_id);

// Windows: GetCurrentProcessId. POSIX: getpid().
uint32_t CurrentProcessId();

// The account that owns a process, as user and domain; false when the
// process or its owner cannot be read. Windows: OpenProcess
// (PROCESS_QUERY_INFORMATION), OpenProcessToken (TOKEN_QUERY),
// GetTokenInformation(TokenUser) with a buffer grown as asked, then
// LookupAccountSidW sized by a first call. POSIX: the user whose uid owns
// /proc/<id>; the domain is the host name.
bool ProcessOwnerAccount(uint32_t process_id, std::string* user, std::string* domain);

}  // namespace platform
