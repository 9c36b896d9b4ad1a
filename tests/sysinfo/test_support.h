#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/exception.h"
#include "sysinfo/uNvSysInfoGW.h"

// Stands in for the gateway's on-demand callback: answers each group with a
// fixed text and remembers every call.
struct FakeService {
  std::map<int, std::string> groups;
  std::vector<std::pair<std::string, int>> calls;

  TOnDemandData Callback() {
    return [this](const std::string& HLNumber, int DataOption, std::string& aSysInfo) {
      calls.emplace_back(HLNumber, DataOption);
      auto group = groups.find(DataOption);
      if (group != groups.end()) aSysInfo = group->second;
    };
  }
};

// The message of the Exception that `action` raises.
inline std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no exception>";
}
