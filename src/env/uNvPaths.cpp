/*
 * Builds the shared data folders from the registry's shell folder entries, expanding an
 * environment reference, cleaning the name and creating the folder on disk. The common application
 * data folder is read from the machine's key once and cached process-wide under a mutex; the
 * documents folder is read from the user's key on every call. Each public path goes through
 * PrepareFolder, and a folder that cannot be created gives the empty text.
 */
#include "env/uNvPaths.h"

#include <algorithm>
#include <mutex>

#include "platform/files.h"
#include "platform/process_env.h"

namespace {

constexpr const char* kShellFoldersKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Every thread's first log call asks for the folder, so the cached text is
// read and filled under one lock: the test and the fill are one step.
struct CommonFolderCache {
  std::mutex mutex;
  std::string folder;
};

CommonFolderCache& Cache() {
  static CommonFolderCache cache;
  return cache;
}

// An empty text becomes the delimiter alone.
void EnsureDelimiter(std::string& text) {
  if (text.empty() || text.back() != platform::kPathDelimiter) text += platform::kPathDelimiter;
}

// ASCII-only lowering keeps the length, so a position found in the lowered text is the same
// position in the original.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); });
  return text;
}

}  // namespace

void TNvPaths::FormatPathFolder(std::string& Path) {
  if (Path.empty()) return;
  // '/' is a folder name character to replace only where it is not the
  // platform's own delimiter.
  for (char& c : Path) {
    if (c == platform::kPathDelimiter) continue;
    if (c == '/' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') c = '-';
  }
  EnsureDelimiter(Path);
}

std::string TNvPaths::ExpandFirstVariable(const std::string& text) {
  size_t first = text.find('%');
  if (first == std::string::npos) return text;
  size_t second = text.find('%', first + 1);
  if (second == std::string::npos) return text;
  // E.g. "%AppData%\x\%APPDATA%" matches "%appdata%" twice and both are replaced; an unset
  // variable gives the empty text, and a lone '%' leaves the text unchanged.
  std::string reference = text.substr(first, second - first + 1);
  std::string name = reference.substr(1, reference.size() - 2);
  std::string value = platform::EnvVar(name).value_or("");
  std::string lowered_text = Lower(text), lowered_reference = Lower(reference);
  std::string result;
  size_t pos = 0;
  for (size_t hit; (hit = lowered_text.find(lowered_reference, pos)) != std::string::npos;
       pos = hit + reference.size()) {
    result += text.substr(pos, hit - pos) + value;
  }
  return result + text.substr(pos);
}

std::string TNvPaths::ReadShellFolder(platform::RegistryRoot root, const std::string& name) {
  std::string value;
  // A failed read gives the empty text, with no delimiter added.
  if (!platform::ReadRegistryString(root, kShellFoldersKey, name, &value).ok()) return "";
  std::string folder = ExpandFirstVariable(value);
  if (!folder.empty()) EnsureDelimiter(folder);
  return folder;
}

bool TNvPaths::PrepareFolder(std::string& folder) {
  if (folder.empty()) return false;
  // Formatting runs over the whole path, the registry part included.
  FormatPathFolder(folder);
  return platform::CreateFolders(folder).ok();
}

std::string TNvPaths::CommonAppDataCache() {
  std::lock_guard<std::mutex> lock(Cache().mutex);
  return Cache().folder;
}

void TNvPaths::ClearCommonAppDataCache() {
  std::lock_guard<std::mutex> lock(Cache().mutex);
  Cache().folder.clear();
}

std::string TNvPaths::ApplicationData(const std::string& SubFolder) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(Cache().mutex);
    // A failed read leaves the cache empty, so a later call reads the registry again.
    if (Cache().folder.empty()) {
      Cache().folder = ReadShellFolder(platform::RegistryRoot::kLocalMachine, "Common AppData");
    }
    folder = Cache().folder + SubFolder;
  }
  EnsureDelimiter(folder);
  return PrepareFolder(folder) ? folder : "";
}

std::string TNvPaths::ApplicationData_Velmo(const std::string& SubFolder) {
  return ApplicationData(std::string("Velmo") + platform::kPathDelimiter + SubFolder);
}

std::string TNvPaths::ApplicationData_CurrentUser(const std::string& HLNumber,
                                                  const std::string& UserName) {
  // Creates the Velmo folder first, then appends the three levels, each ending with a delimiter:
  // "<common>\Velmo\<HLNumber>\Usuarios\<UserName>\".
  std::string folder = ApplicationData_Velmo("");
  for (const std::string& level : {HLNumber, std::string("Usuarios"), UserName}) {
    folder += level;
    EnsureDelimiter(folder);
  }
  return PrepareFolder(folder) ? folder : "";
}

std::string TNvPaths::MyDocuments(const std::string& SubFolder) {
  std::string folder =
      ReadShellFolder(platform::RegistryRoot::kCurrentUser, "Personal") + SubFolder;
  EnsureDelimiter(folder);
  return PrepareFolder(folder) ? folder : "";
}

// The Get functions are plain aliases of the four folder functions above.
std::string TNvPaths::GetAppDataPath(const std::string& SubFolder) {
  return ApplicationData(SubFolder);
}

std::string TNvPaths::GetAppDataPathVelmo(const std::string& SubFolder) {
  return ApplicationData_Velmo(SubFolder);
}

std::string TNvPaths::GetCurrentUserPath(const std::string& HLNumber, const std::string& UserName) {
  return ApplicationData_CurrentUser(HLNumber, UserName);
}

std::string TNvPaths::GetMyDocumnetsPath(const std::string& SubFolder) {
  return MyDocuments(SubFolder);
}
