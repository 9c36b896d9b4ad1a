/*
 * Gives tests temporary folders and whole-file helpers that take UTF-8 path texts. FsPath turns
 * the text into a filesystem path through u8string, so names beyond ASCII keep their meaning on
 * both platforms. TempDir creates a folder with a unique name and, when destroyed, gives every
 * entry owner write permission back before removing the whole tree.
 */
#include "temp_dir.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/files.h"

namespace testing_support {

namespace fs = std::filesystem;

fs::path FsPath(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  // The stream state after the write catches both a file that could not be opened and a short
  // write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(FsPath(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

bool IsReadOnly(const std::string& path) {
  uint32_t attributes = 0;
  return platform::ReadAttributes(path, &attributes).ok() &&
         (attributes & platform::kAttrReadOnly) != 0;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device random;
  fs::path dir = fs::temp_directory_path() /
                 ("velmo-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
  fs::create_directories(dir);
  std::u8string text = dir.u8string();
  path_.assign(text.begin(), text.end());
  path_ += platform::kPathDelimiter;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files left by a test must not keep the folder alive.
  for (auto it = fs::recursive_directory_iterator(FsPath(path_), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  }
  // Errors are ignored because a destructor must not throw; a folder that cannot be removed is
  // left behind.
  fs::remove_all(FsPath(path_), ignored);
}

}  // namespace testing_support
