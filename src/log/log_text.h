#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// Helpers shared by the log's source files: Name=Value property text and
// the conversions its values go through.
namespace logtext {

inline constexpr const char* kCrLf = "\r\n";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// A 32-bit decimal number, or `fallback` when the text is none.
int32_t IntOr(const std::string& text, int32_t fallback);

// A number (non-zero is true) or "True"/"False" in any case, else `fallback`.
bool BoolOr(const std::string& text, bool fallback);

// Name=Value lines; a repeated name takes the value of its last line.
class NameValues {
 public:
  explicit NameValues(const std::string& text);

  bool Find(const std::string& name, std::string* value) const;
  std::string Get(const std::string& name) const;
  bool Has(const std::string& name) const;

 private:
  std::vector<std::string> lines_;
};

std::string JoinLines(const std::vector<std::string>& lines);

// Sets the value of the first line of `name`, or adds a line for it.
std::string SetValue(const std::string& text, const std::string& name, const std::string& value);

// How long the log waits for a held file in all before it gives up on it.
inline constexpr std::chrono::microseconds kHeldFileBudget{400000};

// Calls `attempt` until it succeeds or the waits between its calls reach
// kHeldFileBudget; a last call is made when they do. Another writer holds a
// log file for microseconds, so the first waits are short and double up to
// 100 ms. Each wait goes through the process-wide wait that tests may
// replace (TTextWriter::SetRetryWait).
bool RetryWhileHeld(const std::function<bool()>& attempt);

// The readable class name of an exception object.
std::string ClassName(const std::exception& e);

std::string PadRight(const std::string& label, size_t width);

}  // namespace logtext
