#pragma once

#include <string>

namespace testing_support {

// Holds a file open for exclusive use, as another writer of the system
// would, until destroyed or Release().
class ExclusiveFileHold {
 public:
  explicit ExclusiveFileHold(const std::string& path);
  ~ExclusiveFileHold();
  ExclusiveFileHold(const ExclusiveFileHold&) = delete;
  ExclusiveFileHold& operator=(const ExclusiveFileHold&) = delete;

  void Release();

 private:
  long long handle_;
};

}  // namespace testing_support
