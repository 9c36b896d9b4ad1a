#pragma once

#include <string>
#include <vector>

#include "system_fixture.h"
#include "temp_dir.h"

namespace env_testing {

// The log of one test: the common application data folder lies in a
// temporary folder, and Log.Ini there writes every type of line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages written so far, tags and messages only ("T_TECH | text").
  std::vector<std::string> Lines() const;
  testing_support::RegistryFixture& Registry() { return registry_; }

 private:
  testing_support::TempDir dir_;
  testing_support::RegistryFixture registry_;
};

}  // namespace env_testing
