// One call over a new connection: the encrypted channel (handshake, keys,
// sealed frames, MessagePack) against a raw TCP exchange of the same sizes
// on a new connection without any of it. Each reports the p50 and p99 of
// its round trips in microseconds.
#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "rpc/rpc_body.h"
#include "rpc/rpc_tcp.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kResult(1024, 'R');

rpc::Request GetServerRequest() {
  return {"Lib_SysInfo",
          "Svr_SysInfo",
          "GetServer",
          {{"HLNumber", rpc::Value::Ansi("12345")}, {"DataOption", rpc::Value::Integer(0)}}};
}

rpc::Response GetServerResponse() {
  rpc::Response response;
  response.outputs.push_back({"Result", rpc::Value::Ansi(kResult)});
  return response;
}

void Report(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_EncryptedRoundTrip(benchmark::State& state) {
  rpc::ChannelSettings settings;
  settings.port = 0;
  rpc::Server server(settings, [](const rpc::Request&) { return GetServerResponse(); });
  settings.port = server.Port();
  rpc::TcpChannel channel(settings);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    rpc::Message message;
    message.InitializeRequest(channel, "Lib_SysInfo", "Svr_SysInfo", "GetServer");
    message.Write("HLNumber", rpc::Value::Ansi("12345"));
    message.Write("DataOption", rpc::Value::Integer(0));
    message.Finalize();
    channel.Dispatch(message);
    benchmark::DoNotOptimize(message.Read("Result", rpc::Type::kAnsiString).text.size());
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  Report(state, micros);
}
BENCHMARK(BM_EncryptedRoundTrip)->UseRealTime()->Iterations(3000);

// The same exchange in the clear: a 4-byte length and the request body's
// size of bytes one way, the response body's size back, served on a thread
// that is already running, as rpc::Server's workers are. With the argument 2, the two
// 21-byte hellos go first, as in the channel's handshake, which shows what
// the protocol's extra round trip costs apart from the crypto.
void BM_RawTcpRoundTrip(benchmark::State& state) {
  const bool hellos = state.range(0) == 2;
  const size_t request_size = rpc::EncodeRequestBody(GetServerRequest()).size();
  const size_t response_size = rpc::EncodeResponseBody(GetServerResponse()).size();
  asio::io_context server_io;
  asio::ip::tcp::acceptor acceptor(server_io,
                                   asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
  const auto endpoint = acceptor.local_endpoint();
  std::atomic<bool> stopping{false};
  std::thread server([&] {
    for (;;) {
      asio::ip::tcp::socket socket(server_io);
      asio::error_code error;
      acceptor.accept(socket, error);
      if (error || stopping) return;
      std::vector<uint8_t> request(4 + request_size);
      std::vector<uint8_t> response(4 + response_size, 'R');
      std::array<uint8_t, 21> hello{};
      asio::error_code ignored;
      socket.set_option(asio::ip::tcp::no_delay(true), ignored);
      if (hellos) {
        asio::read(socket, asio::buffer(hello), ignored);
        asio::write(socket, asio::buffer(hello), ignored);
      }
      asio::read(socket, asio::buffer(request), ignored);
      asio::write(socket, asio::buffer(response), ignored);
    }
  });
  asio::io_context client_io;
  std::vector<uint8_t> request(4 + request_size, 'Q');
  std::vector<uint8_t> response(4 + response_size);
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = Clock::now();
    asio::ip::tcp::socket socket(client_io);
    socket.connect(endpoint);
    socket.set_option(asio::ip::tcp::no_delay(true));
    if (hellos) {
      std::array<uint8_t, 21> hello{};
      asio::write(socket, asio::buffer(hello));
      asio::read(socket, asio::buffer(hello));
    }
    asio::write(socket, asio::buffer(request));
    asio::read(socket, asio::buffer(response));
    benchmark::DoNotOptimize(response.data());
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // The acceptor stays the server thread's: a connection wakes its
  // blocked accept and the flag ends it (a close from here would race it).
  stopping = true;
  try {
    asio::ip::tcp::socket wake(client_io);
    wake.connect(endpoint);
  } catch (const std::exception&) {
  }
  server.join();
  Report(state, micros);
}
BENCHMARK(BM_RawTcpRoundTrip)->Arg(1)->Arg(2)->UseRealTime()->Iterations(3000);

}  // namespace
