#pragma once

// What the fuzz targets share: the input split into texts, and a scratch
// file for the readers that take a file name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A broken rule is a crash, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace fuzz {

// The input as text, cut into `count` parts at the first count - 1 record
// separators (0x1E); missing parts are empty.
inline std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    size_t cut = rest.find('\x1E');
    parts.emplace_back(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  parts.emplace_back(rest);
  return parts;
}

// A file of this process's own in the temporary folder, rewritten for each
// input and removed at exit. The random folder name keeps parallel fuzzing
// jobs apart.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name) {
    std::random_device random;
    folder_ = std::filesystem::temp_directory_path() /
              ("velmo-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(folder_);
    file_ = folder_ / name;
    std::u8string path = file_.u8string();
    path_.assign(path.begin(), path.end());
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // UTF-8, as the platform layer takes it.
  const std::string& path() const { return path_; }

  void Write(const uint8_t* data, size_t size) {
    // A new file each time: some file systems flush a file truncated to
    // nothing when it is closed, which costs more than the whole run.
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
    std::ofstream out(file_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

 private:
  std::filesystem::path folder_, file_;
  std::string path_;
};

}  // namespace fuzz
