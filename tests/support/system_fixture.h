#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/registry.h"
#include "temp_dir.h"

namespace testing_support {

// Sets (or, with nothing, unsets) an environment variable of the process for
// the life of the object, then restores the earlier value.
class ScopedEnvVar {
 public:
  ScopedEnvVar(const std::string& name, const std::optional<std::string>& value);
  ~ScopedEnvVar();
  ScopedEnvVar(const ScopedEnvVar&) = delete;
  ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Registry string values set for one test and restored afterwards: the real
// registry on Windows, the text hive (a temporary file named by
// VELMO_REGISTRY) on POSIX.
class RegistryFixture {
 public:
  RegistryFixture();
  ~RegistryFixture();
  RegistryFixture(const RegistryFixture&) = delete;
  RegistryFixture& operator=(const RegistryFixture&) = delete;

  void Set(platform::RegistryRoot root, const std::string& key, const std::string& name,
           const std::string& value);
  // Removes a value set before (or one the machine has) for the test.
  void Remove(platform::RegistryRoot root, const std::string& key, const std::string& name);

 private:
  using Id = std::tuple<platform::RegistryRoot, std::string, std::string>;
  void Write(const Id& id, const std::optional<std::string>& value);

  TempDir dir_;
  std::optional<ScopedEnvVar> hive_;
  std::map<Id, std::optional<std::string>> values_;    // what the test set
  std::map<Id, std::optional<std::string>> original_;  // what to restore
};

// Keeps the service states that a test and the programs it starts read apart
// from the machine's. POSIX: VELMO_SERVICES_DIR names an empty temporary
// folder for the life of the object, so no state file of the machine is
// seen and a service started meanwhile records its state there. Windows:
// nothing; the Service Control Manager holds the states, and a test
// registers the services it needs (RunningService).
class ServiceStateFixture {
 public:
  ServiceStateFixture();
  ~ServiceStateFixture();
  ServiceStateFixture(const ServiceStateFixture&) = delete;
  ServiceStateFixture& operator=(const ServiceStateFixture&) = delete;

 private:
  TempDir dir_;
  std::optional<ScopedEnvVar> folder_;
};

}  // namespace testing_support
