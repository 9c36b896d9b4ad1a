// The channel settings and their reading from "Services.Ini".
#include "rpc/rpc_settings.h"

#include "base/text.h"
#include "env/IniFile.h"
#include "env/uNvPaths.h"

namespace rpc {
namespace {

// Gives nothing when the text does not parse or lies outside min to max inclusive, letting the
// caller keep its default.
std::optional<int32_t> ReadInt(const IniFile& ini, const char* key, int32_t min, int32_t max) {
  int32_t value = 0;
  if (!base::ParseInt32(ini.ReadString(kSettingsSection, key, ""), &value)) return std::nullopt;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::chrono::milliseconds ReadTimeout(const IniFile& ini, const char* key) {
  std::optional<int32_t> value = ReadInt(ini, key, static_cast<int32_t>(kMinTimeout.count()),
                                         static_cast<int32_t>(kMaxTimeout.count()));
  // A timeout outside 1 to 600000 ms, such as 0, falls back to 5000 ms.
  return value ? std::chrono::milliseconds(*value) : kDefaultTimeout;
}

}  // namespace

ChannelKey ChannelSettings::DefaultChannelKey() {
  // Parsed once, on the first call, and copied out on every call.
  static const ChannelKey key = *ParseChannelKey(kDefaultChannelKey);
  return key;
}

std::optional<ChannelKey> ParseChannelKey(const std::string& digits) {
  ChannelKey key{};
  // Exactly two digits per key byte; any other length gives nothing before a digit is read.
  if (digits.size() != key.size() * 2) return std::nullopt;
  for (size_t i = 0; i < key.size(); ++i) {
    int high = base::HexDigit(digits[2 * i]);
    int low = base::HexDigit(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The high digit counts sixteen times: "a3" gives 10 * 16 + 3 = 163.
    key[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return key;
}

ChannelSettings ReadChannelSettings(const IniFile& ini) {
  ChannelSettings settings;
  // The file's port must be 1 to 65535, so it never yields port 0.
  if (std::optional<int32_t> port = ReadInt(ini, kPortKey, 1, 65535)) {
    settings.port = static_cast<uint16_t>(*port);
  }
  if (std::optional<ChannelKey> key =
          ParseChannelKey(ini.ReadString(kSettingsSection, kChannelKeyKey, ""))) {
    // A malformed key leaves the default key in place.
    settings.key = *key;
  }
  settings.connect_timeout = ReadTimeout(ini, kConnectTimeoutKey);
  settings.read_timeout = ReadTimeout(ini, kReadTimeoutKey);
  settings.write_timeout = ReadTimeout(ini, kWriteTimeoutKey);
  if (std::optional<int32_t> cap =
          ReadInt(ini, kMaxFrameSizeKey, static_cast<int32_t>(kMinMaxFrameSize),
                  static_cast<int32_t>(kMaxMaxFrameSize))) {
    settings.max_frame_size = static_cast<uint32_t>(*cap);
  }
  return settings;
}

ChannelSettings LoadChannelSettings(const std::string& path) {
  return ReadChannelSettings(IniFile::Load(path));
}

ChannelSettings LoadChannelSettings() {
  std::string folder = TNvPaths::ApplicationData_Velmo("");
  // With no folder, the defaults are returned without opening any file.
  if (folder.empty()) return ChannelSettings();
  return LoadChannelSettings(folder + "Services.Ini");
}

}  // namespace rpc
