// A server or a client of the channel, for runs across the two builds:
//   rpc_peer serve PORT_FILE CONNECTIONS  listens on an ephemeral port,
//       writes it to PORT_FILE, and ends after CONNECTIONS connections
//       (or two minutes);
//   rpc_peer call PORT  makes the calls below and checks the answers.
// Exit code 0 when everything held.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <thread>

#include "base/exception.h"
#include "rpc/rpc_tcp.h"

namespace {

// Holds non-ASCII letters and a CRLF line break, so the client's exact comparison shows whether
// the failure text crosses the channel unchanged.
const char* kFailure = "Fallo pedido: año\r\nsegunda línea";

// Echoes the inputs as outputs so the client can compare the answer with what it sent; the Fail
// operation throws instead, to carry the exception's message back.
rpc::Response Serve(const rpc::Request& request) {
  if (request.operation == "Fail") throw Exception(kFailure);
  rpc::Response response;
  response.outputs = request.inputs;
  return response;
}

// The client calls this twice, once to build the request and once as the expected answer, so it
// must give the same list each time; Bytes covers all 256 byte values and Min/Max the 32-bit
// integer bounds.
std::vector<rpc::Parameter> EveryType() {
  std::string all_bytes;
  for (int i = 0; i < 256; ++i) all_bytes += static_cast<char>(i);
  return {
      {"HLNumber", rpc::Value::Ansi("12345")},
      {"Bytes", rpc::Value::Ansi(all_bytes)},
      {"Wide", rpc::Value::Wide("Año \xe2\x82\xac \xf0\x9f\x98\x80")},
      {"Min", rpc::Value::Integer(std::numeric_limits<int32_t>::min())},
      {"Max", rpc::Value::Integer(std::numeric_limits<int32_t>::max())},
      {"Flag", rpc::Value::Boolean(true)},
      {"aServiceList", rpc::Value::Services({{"NvSysInfoService", true}, {"\xe9", false}})},
  };
}

int RunServer(const std::string& port_file, uint64_t connections) {
  rpc::ChannelSettings settings;
  // Port 0 lets the system pick a free port, read back through Port().
  settings.port = 0;
  rpc::Server server(settings, Serve);
  {
    // Written beside, then renamed, so the reader never sees half a number.
    std::ofstream out(port_file + ".part");
    out << server.Port() << "\n";
  }
  std::filesystem::rename(port_file + ".part", port_file);
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Refused connections count toward the target, so a refusal ends the wait early; it is then
  // reported as a failure below.
  while (server.ServedConnections() + server.RefusedConnections() < connections &&
         std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  server.Stop();
  if (server.RefusedConnections() != 0 || server.ServedConnections() < connections) {
    std::cerr << "served " << server.ServedConnections() << ", refused "
              << server.RefusedConnections() << "\n";
    return 1;
  }
  return 0;
}

int RunClient(uint16_t port) {
  rpc::ChannelSettings settings;
  settings.port = port;
  settings.read_timeout = std::chrono::seconds(30);
  rpc::TcpChannel channel(settings);
  rpc::Message message;
  message.InitializeRequest(channel, "Lib_SysInfo", "Svr_SysInfo", "Echo");
  for (const rpc::Parameter& input : EveryType()) message.Write(input.name, input.value);
  message.Finalize();
  channel.Dispatch(message);
  // Vector equality needs the same parameters in the same order, with equal names and values.
  if (message.GetResponse().outputs != EveryType()) {
    std::cerr << "the echo differs from what was sent\n";
    return 1;
  }
  // The same message object is reinitialized for the second call.
  message.InitializeRequest(channel, "Lib_SysInfo", "Svr_SysInfo", "Fail");
  message.Finalize();
  try {
    channel.Dispatch(message);
    std::cerr << "the failing call did not fail\n";
    return 1;
  } catch (const Exception& error) {
    // Only an exact match passes, so any change to the encoding or the line breaks in transit
    // fails.
    if (error.Message() != kFailure) {
      std::cerr << "wrong failure message: " << error.Message() << "\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    // Argument counts must match exactly; anything else falls through to the usage text and exit
    // code 2.
    if (mode == "serve" && argc == 4) return RunServer(argv[2], std::stoull(argv[3]));
    if (mode == "call" && argc == 3) return RunClient(static_cast<uint16_t>(std::stoi(argv[2])));
    std::cerr << "usage: rpc_peer serve PORT_FILE CONNECTIONS | rpc_peer call PORT\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "rpc_peer: " << error.what() << "\n";
    return 1;
  }
}
