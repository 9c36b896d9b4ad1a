/*
 * Provides the POSIX side of the test fixtures: environment variables set with setenv and restored
 * afterwards, a registry kept as a text hive file that VELMO_REGISTRY names, and a service-state
 * folder that VELMO_SERVICES_DIR names. RegistryFixture records every value the test sets or
 * removes in values_ and rewrites the whole hive file after each change, so the file follows
 * values_.
 */
#include <cstdlib>

#include "system_fixture.h"

namespace testing_support {

ScopedEnvVar::ScopedEnvVar(const std::string& name, const std::optional<std::string>& value)
    : name_(name) {
  // The old value is copied before setenv runs, since setenv may replace the string that getenv
  // pointed to.
  if (const char* old = std::getenv(name.c_str())) previous_ = old;
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

ScopedEnvVar::~ScopedEnvVar() {
  if (previous_)
    setenv(name_.c_str(), previous_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

RegistryFixture::RegistryFixture() { hive_.emplace("VELMO_REGISTRY", dir_.File("registry.reg")); }

RegistryFixture::~RegistryFixture() = default;

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Backslashes and double quotes each get a backslash before them, so A\B is written as A\\B
    // and a"b as a\"b.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

// The whole hive is written anew from the values the test holds.
void RegistryFixture::Write(const Id&, const std::optional<std::string>&) {
  std::string hive = "WINE REGISTRY Version 2\n";
  for (const auto& [id, value] : values_) {
    // Removed values are left out of the hive, so a reader finds them missing.
    if (!value) continue;
    const auto& [root, key, name] = id;
    std::string root_name =
        root == platform::RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    // A leading backslash of the key is dropped so that root and key are joined by exactly one
    // delimiter.
    std::string path = key.starts_with('\\') ? key.substr(1) : key;
    hive.append("\n[").append(Escape(root_name + "\\" + path)).append("] 1700000000\n");
    hive.append("\"")
        .append(Escape(name))
        .append("\"=str(2):\"")
        .append(Escape(*value))
        .append("\"\n");
  }
  WriteFile(dir_.File("registry.reg"), hive);
}

void RegistryFixture::Set(platform::RegistryRoot root, const std::string& key,
                          const std::string& name, const std::string& value) {
  Id id{root, key, name};
  values_[id] = value;
  Write(id, value);
}

void RegistryFixture::Remove(platform::RegistryRoot root, const std::string& key,
                             const std::string& name) {
  Id id{root, key, name};
  values_[id] = std::nullopt;
  Write(id, std::nullopt);
}

ServiceStateFixture::ServiceStateFixture() { folder_.emplace("VELMO_SERVICES_DIR", dir_.path()); }

ServiceStateFixture::~ServiceStateFixture() = default;

}  // namespace testing_support
