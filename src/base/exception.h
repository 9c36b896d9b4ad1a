#pragma once

#include <stdexcept>
#include <string>

// The one general failure class of the system: it carries the message text
// that callers log. Callers that must go on catch this class only; any other
// exception passes through them.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};
