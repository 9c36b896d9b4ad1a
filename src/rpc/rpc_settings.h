#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class IniFile;

// The connection settings of the encrypted channel to the system
// information service, read from "Services.Ini".
namespace rpc {

using ChannelKey = std::array<uint8_t, 16>;

inline constexpr uint16_t kDefaultPort = 9097;
// The installed channel key; the service holds the same value.
inline constexpr const char* kDefaultChannelKey = "7E5B1C0A94F36D28B7C1E0F4A2D96B53";
inline constexpr std::chrono::milliseconds kDefaultTimeout{5000};
inline constexpr uint32_t kDefaultMaxFrameSize = 4u << 20;

// Section and keys in "Services.Ini". Timeouts are whole milliseconds, the
// frame cap whole bytes.
inline constexpr const char* kSettingsSection = "SysInfoService";
inline constexpr const char* kPortKey = "Port";
inline constexpr const char* kChannelKeyKey = "ChannelKey";
inline constexpr const char* kConnectTimeoutKey = "ConnectTimeoutMs";
inline constexpr const char* kReadTimeoutKey = "ReadTimeoutMs";
inline constexpr const char* kWriteTimeoutKey = "WriteTimeoutMs";
inline constexpr const char* kMaxFrameSizeKey = "MaxFrameSize";

// Bounds of the values taken from the file; a value outside them is
// malformed and takes the default.
inline constexpr std::chrono::milliseconds kMinTimeout{1};
inline constexpr std::chrono::milliseconds kMaxTimeout{600000};
inline constexpr uint32_t kMinMaxFrameSize = 1024;
inline constexpr uint32_t kMaxMaxFrameSize = 64u << 20;

// The key is a secret: nothing here turns it into text, and it is never
// logged, shown or sent.
struct ChannelSettings {
  // 0 only for a server that takes an ephemeral port (tests).
  uint16_t port = kDefaultPort;
  ChannelKey key = DefaultChannelKey();
  std::chrono::milliseconds connect_timeout = kDefaultTimeout;
  std::chrono::milliseconds read_timeout = kDefaultTimeout;
  std::chrono::milliseconds write_timeout = kDefaultTimeout;
  // The largest sealed frame (ciphertext and tag) accepted or sent.
  uint32_t max_frame_size = kDefaultMaxFrameSize;

  static ChannelKey DefaultChannelKey();
};

// 32 hexadecimal digits of either case, nothing else (no blanks).
std::optional<ChannelKey> ParseChannelKey(const std::string& digits);

// The settings in section "SysInfoService"; an absent or malformed value
// takes its default.
ChannelSettings ReadChannelSettings(const IniFile& ini);
// From the file at `path`; a missing file gives the defaults. Raises
// Exception when the file exists but cannot be read.
ChannelSettings LoadChannelSettings(const std::string& path);
// From "Services.Ini" in the maker's folder under the common application
// data folder (TNvPaths::ApplicationData_Velmo).
ChannelSettings LoadChannelSettings();

}  // namespace rpc
