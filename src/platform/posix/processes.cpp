/*
 * Lists processes by scanning the numeric entries of /proc and naming each by its executable's
 * file name. Also answers a process's session id and the current process id. The owner account is
 * taken from the uid owning /proc/<pid>, looked up as a user name, with the host name given as the
 * domain.
 */
#include "platform/processes.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <vector>

#include "platform/path_name.h"

namespace platform {

namespace {

std::string ExeFileOf(const std::string& folder) {
  std::vector<char> buffer(4096);
  // readlink() gives no terminating NUL; n is the length. The link can fail (another user's
  // process), which leads to the fallbacks below.
  ssize_t n = readlink((folder + "/exe").c_str(), buffer.data(), buffer.size());
  if (n > 0) {
    std::string target(buffer.data(), static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    // The link of an executable deleted since the start ends in " (deleted)", which is cut off.
    if (target.ends_with(deleted)) target.resize(target.size() - deleted.size());
    return ExtractFileName(target);
  }
  // Another user's process: its exe link cannot be read.
  std::ifstream cmdline(folder + "/cmdline", std::ios::binary);
  std::string first;
  // cmdline separates arguments with NUL; the first one is the program as it was started.
  if (std::getline(cmdline, first, '\0') && !first.empty()) return ExtractFileName(first);
  std::ifstream comm(folder + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace

bool SnapshotProcesses(std::vector<ProcessEntry>* processes) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return false;
  std::vector<ProcessEntry> found;
  while (dirent* entry = readdir(proc)) {
    std::string name = entry->d_name;
    // Only all-digit names are processes; entries such as "self" and "." are skipped.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessEntry process;
    process.id = static_cast<uint32_t>(std::stoul(name));
    process.exe_file = ExeFileOf("/proc/" + name);
    found.push_back(std::move(process));
  }
  closedir(proc);
  *processes = std::move(found);
  return true;
}

bool ProcessSessionId(uint32_t process_id, uint32_t* session_id) {
  // getsid() gives -1 when the process cannot be queried.
  pid_t session = getsid(static_cast<pid_t>(process_id));
  if (session < 0) return false;
  *session_id = static_cast<uint32_t>(session);
  return true;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool ProcessOwnerAccount(uint32_t process_id, std::string* user, std::string* domain) {
  struct stat st {};
  if (stat(("/proc/" + std::to_string(process_id)).c_str(), &st) != 0) return false;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return false;
  }
  char host[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the name is cut
  // short.
  if (gethostname(host, sizeof host - 1) != 0) return false;
  *user = found->pw_name;
  *domain = host;
  return true;
}

}  // namespace platform
