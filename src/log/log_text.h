#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/status.h"

// Helpers shared by the log's source files: Name=Value property text and
// the conversions its values go through.
namespace logtext {

inline constexpr const char* kCrLf = "\r\n";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// A 32-bit decimal number, or `fallback` when the text is none.
int32_t IntOr(const std::string& text, int32_t fallback);

// A number (non-zero is true) or "True"/"False" in any case, else `fallback`.
bool BoolOr(const std::string& text, bool fallback);

// The value of the first Name=Value line of `text` named `name` (without
// regard to case); lines end in CR, LF or CR LF. Nothing is copied.
std::optional<std::string_view> FirstValue(std::string_view text, std::string_view name);

// Name=Value lines; a repeated name takes the value of its last line.
class NameValues {
 public:
  explicit NameValues(std::string text);
  // The entries point into the object's own text.
  NameValues(const NameValues&) = delete;
  NameValues& operator=(const NameValues&) = delete;

  bool Find(std::string_view name, std::string* value) const;
  std::string Get(std::string_view name) const;
  bool Has(std::string_view name) const;

 private:
  std::string text_;
  std::vector<std::pair<std::string_view, std::string_view>> entries_;  // into text_
};

std::string JoinLines(const std::vector<std::string>& lines);

// Sets the value of the first line of `name`, or adds a line for it.
std::string SetValue(const std::string& text, const std::string& name, const std::string& value);

// How long the log waits for a held file in all before it gives up on it.
inline constexpr std::chrono::microseconds kHeldFileBudget{400000};

// Calls `attempt` again while it fails because another opener holds the
// file, until the waits between the calls reach kHeldFileBudget (a last call
// is made then); true when a call succeeds. Another writer holds a log file
// for microseconds, so the first waits are short and double up to 100 ms.
// Each wait goes through the process-wide wait that tests may replace
// (TTextWriter::SetRetryWait).
bool RetryWhileHeld(const std::function<platform::Status()>& attempt);

// The readable class name of an exception object.
std::string ClassName(const std::exception& e);

std::string PadRight(const std::string& label, size_t width);

}  // namespace logtext
