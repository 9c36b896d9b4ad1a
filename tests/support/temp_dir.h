#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// A UTF-8 path text as a filesystem path, on both platforms.
std::filesystem::path FsPath(const std::string& utf8);

void WriteFile(const std::string& path, const std::string& bytes);

// Clears every write permission: the read-only attribute on Windows.
void MakeReadOnly(const std::string& path);
// Whether the platform layer sees the read-only attribute.
bool IsReadOnly(const std::string& path);
std::string ReadFile(const std::string& path);

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending with the platform's path delimiter.
  const std::string& path() const { return path_; }
  // `name` inside the folder.
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

}  // namespace testing_support
