// The client side of the encrypted TCP transport.
#include <array>
#include <vector>

#include "base/exception.h"
#include "rpc/rpc_body.h"
#include "rpc/rpc_protocol.h"
#include "rpc/rpc_stream.h"
#include "rpc/rpc_tcp.h"

namespace rpc {

void TcpChannel::Dispatch(Message& message) {
  const std::vector<uint8_t> body = EncodeRequestBody(message.GetRequest());
  Stream stream = Stream::OnThisThread();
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
