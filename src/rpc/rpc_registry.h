#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rpc {

class Message;
class Channel;

// Builds a proxy for one interface over a message and a channel; the proxy
// is returned as the interface it implements, type-erased.
using ProxyFactory =
    std::function<std::shared_ptr<void>(std::shared_ptr<Message>, std::shared_ptr<Channel>)>;

// What a library of remote interfaces makes known to the process while it
// runs: its complex types by name (so that a reader can create them) and
// its proxies by interface identifier. Shared by every thread.
class Registry {
 public:
  Registry() = delete;

  static void RegisterComplexType(const std::string& name);
  static void UnregisterComplexType(const std::string& name);
  static bool HasComplexType(const std::string& name);

  static void RegisterProxy(const std::string& interface_id, ProxyFactory factory);
  static void UnregisterProxy(const std::string& interface_id);
  // The factory registered for `interface_id`, or an empty one.
  static ProxyFactory FindProxy(const std::string& interface_id);

  // Every registration and withdrawal so far, in order, as "+name" or
  // "-name" (a type name or an interface identifier).
  static std::vector<std::string> Journal();
};

}  // namespace rpc
