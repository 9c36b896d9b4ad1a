// The client side of the encrypted TCP transport.
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "base/exception.h"
#include "rpc/rpc_body.h"
#include "rpc/rpc_protocol.h"
#include "rpc/rpc_stream.h"
#include "rpc/rpc_tcp.h"

namespace rpc {

// An io_context kept for the channel's connections: making one costs as
// much as the crypto of a call. Not a thread_local one: in the MinGW build
// its destructor ran at thread exit after state it uses was gone, which
// corrupted the heap.
struct TcpChannel::Reuse {
  std::mutex mutex;
  asio::io_context io{1};
};

TcpChannel::TcpChannel(ChannelSettings settings)
    : FSettings(std::move(settings)), FReuse(std::make_shared<Reuse>()) {}

void TcpChannel::Dispatch(Message& message) {
  const std::vector<uint8_t> body = EncodeRequestBody(message.GetRequest());
  // A call made while another one of this channel runs gets its own.
  std::unique_lock<std::mutex> reuse(FReuse->mutex, std::try_to_lock);
  std::unique_ptr<Stream> connection =
      reuse.owns_lock() ? Stream::On(FReuse->io) : std::make_unique<Stream>();
  Stream& stream = *connection;
  if (!stream.Connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), FSettings.port),
                      FSettings.connect_timeout)) {
    throw Exception(kConnectFailure);
  }
  auto fail = [] { throw Exception(kChannelFailure); };

  const Nonce client_nonce = RandomNonce();
  std::array<uint8_t, kHelloSize> answer{};
  if (!stream.WriteAll(EncodeHello(client_nonce), FSettings.write_timeout) ||
      !stream.ReadExactly(answer, FSettings.read_timeout)) {
    fail();
  }
  const std::optional<Nonce> server_nonce = DecodeHello(answer);
  if (!server_nonce) fail();
  const SessionKeys keys = DeriveSessionKeys(FSettings.key, client_nonce, *server_nonce);

  const std::optional<std::vector<uint8_t>> request =
      SealFrame(keys.client_to_server, 0, body, FSettings.max_frame_size);
  if (!request || !stream.WriteAll(*request, FSettings.write_timeout)) fail();

  std::vector<uint8_t> frame(kFrameHeaderSize);
  if (!stream.ReadExactly(frame, FSettings.read_timeout)) fail();
  const std::optional<uint32_t> length = DecodeFrameLength(frame, FSettings.max_frame_size);
  if (!length) fail();
  frame.resize(kFrameHeaderSize + *length);
  if (!stream.ReadExactly(std::span(frame).subspan(kFrameHeaderSize), FSettings.read_timeout)) {
    fail();
  }
  stream.Close();
  const std::optional<std::vector<uint8_t>> opened =
      OpenFrame(keys.server_to_client, 0, frame, FSettings.max_frame_size);
  if (!opened) fail();
  std::optional<Response> response = DecodeResponseBody(*opened);
  if (!response) fail();
  if (response->failed) throw Exception(response->error_message);
  message.SetResponse(std::move(*response));
}

}  // namespace rpc
