// The process-wide registry of complex types and proxies.
#include "rpc/rpc_registry.h"

#include <map>
#include <mutex>
#include <set>

namespace rpc {
namespace {

// One mutex guards all three members, and every Registry method holds it for its whole body.
struct State {
  std::mutex lock;
  std::set<std::string> types;
  std::map<std::string, ProxyFactory> proxies;
  std::vector<std::string> journal;
};

// Built on first use, so that a library registering from its own static
// initializer finds it ready, and torn down after that library withdraws.
State& Shared() {
  static State state;
  return state;
}

}  // namespace

void Registry::RegisterComplexType(const std::string& name) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  // Registering a name twice keeps one entry in the set but records two lines in the journal.
  state.types.insert(name);
  state.journal.push_back("+" + name);
}

void Registry::UnregisterComplexType(const std::string& name) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  // Withdrawing a name that is not there changes nothing in the set, yet is still journaled.
  state.types.erase(name);
  state.journal.push_back("-" + name);
}

bool Registry::HasComplexType(const std::string& name) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.types.count(name) != 0;
}

void Registry::RegisterProxy(const std::string& interface_id, ProxyFactory factory) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  // A second registration for the same identifier replaces the earlier factory.
  state.proxies[interface_id] = std::move(factory);
  state.journal.push_back("+" + interface_id);
}

void Registry::UnregisterProxy(const std::string& interface_id) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  state.proxies.erase(interface_id);
  state.journal.push_back("-" + interface_id);
}

ProxyFactory Registry::FindProxy(const std::string& interface_id) {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  auto found = state.proxies.find(interface_id);
  // Returns a copy, so the caller can call the factory after the lock is released, even once the
  // proxy is withdrawn.
  return found == state.proxies.end() ? ProxyFactory() : found->second;
}

std::vector<std::string> Registry::Journal() {
  State& state = Shared();
  std::lock_guard<std::mutex> guard(state.lock);
  // A copy taken under the lock, so later registrations do not change what the caller holds.
  return state.journal;
}

}  // namespace rpc
