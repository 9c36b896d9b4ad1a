// The server side of the encrypted TCP transport.
#include <array>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "base/exception.h"
#include "platform/sockets.h"
#include "rpc/rpc_body.h"
#include "rpc/rpc_protocol.h"
#include "rpc/rpc_stream.h"
#include "rpc/rpc_tcp.h"

namespace rpc {

class Server::Impl {
 public:
  Impl(ChannelSettings settings, Handler handler, size_t max_connections);
  ~Impl() { Stop(); }

  uint16_t Port() const { return port_; }
  void Stop();
  uint64_t Served() const { return served_; }
  uint64_t Refused() const { return refused_; }
  size_t OpenCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return CountOpen();
  }

 private:
  // A thread that serves one connection at a time and then waits for the
  // next, so that a connection does not pay for starting a thread.
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    std::unique_ptr<Stream> stream;  // the connection being served; none when idle
  };

  void Accept();
  void Open(std::unique_ptr<Stream> stream);
  // Closes a connection that is not served and keeps its io_context for
  // another one.
  void Recycle(std::unique_ptr<Stream> stream);
  void Work(Worker& worker);
  // The connections being served; under mutex_.
  size_t CountOpen() const {
    size_t open = 0;
    for (const auto& worker : workers_) open += worker->stream ? 1 : 0;
    return open;
  }
  // True when the request was answered.
  bool Serve(Stream& stream);
  Response Call(const Request& request) const;

  const ChannelSettings settings_;
  const Handler handler_;
  const size_t max_connections_;
  asio::io_context io_{1};
  asio::ip::tcp::acceptor acceptor_{io_};
  asio::steady_timer retry_{io_};
  uint16_t port_ = 0;
  std::thread accept_thread_;
  mutable std::mutex mutex_;
  std::list<std::unique_ptr<Worker>> workers_;
  std::vector<std::unique_ptr<asio::io_context>> spare_contexts_;
  bool stopping_ = false;
  std::atomic<uint64_t> served_{0};
  std::atomic<uint64_t> refused_{0};
};

Server::Impl::Impl(ChannelSettings settings, Handler handler, size_t max_connections)
    : settings_(std::move(settings)),
      handler_(std::move(handler)),
      max_connections_(max_connections) {
  // Loopback only: the service is never reachable from another machine.
  const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), settings_.port);
  asio::error_code error;
  acceptor_.open(endpoint.protocol(), error);
  // The connections this port served before a restart must not keep the
  // restarted service from listening (platform/sockets.h).
  if (!error && platform::kListenerReusesAddress) {
    acceptor_.set_option(asio::socket_base::reuse_address(true), error);
  }
  if (!error) acceptor_.bind(endpoint, error);
  if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    throw Exception("No fue posible escuchar en 127.0.0.1:" + std::to_string(settings_.port) +
                    ": " + error.message());
  }
  port_ = acceptor_.local_endpoint(error).port();
  Accept();
  accept_thread_ = std::thread([this] { io_.run(); });
}

void Server::Impl::Accept() {
  // Each connection gets an io_context of its own, run by its own thread;
  // those of ended connections are used again.
  std::unique_ptr<asio::io_context> io;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_contexts_.empty()) {
      io = std::move(spare_contexts_.back());
      spare_contexts_.pop_back();
    }
  }
  if (!io) io = std::make_unique<asio::io_context>(1);
  // The accept goes into the stream's own socket, so no socket of the
  // connection's io_context is left behind in the accept operation.
  auto stream = std::make_unique<Stream>(std::move(io));
  asio::ip::tcp::socket& socket = stream->Socket();
  acceptor_.async_accept(socket,
                         [this, stream = std::move(stream)](const asio::error_code& error) mutable {
                           if (!acceptor_.is_open()) {
                             Recycle(std::move(stream));
                             return;
                           }
                           if (!error) {
                             stream->Accepted();
                             Open(std::move(stream));
                             Accept();
                             return;
                           }
                           Recycle(std::move(stream));
                           // A failed accept (no descriptors left, say) is tried again after a
                           // pause instead of at once, which would spin.
                           retry_.expires_after(std::chrono::milliseconds(50));
                           retry_.async_wait([this](const asio::error_code&) {
                             if (acceptor_.is_open()) Accept();
                           });
                         });
}

void Server::Impl::Recycle(std::unique_ptr<Stream> stream) {
  // The stream goes before its io_context, which may be freed here.
  std::unique_ptr<asio::io_context> io = stream->TakeContext();
  stream.reset();
  std::lock_guard<std::mutex> lock(mutex_);
  if (io && spare_contexts_.size() < max_connections_) spare_contexts_.push_back(std::move(io));
}

void Server::Impl::Open(std::unique_ptr<Stream> stream) {
  std::unique_lock<std::mutex> lock(mutex_);
  Worker* idle = nullptr;
  for (const auto& worker : workers_) {
    if (!worker->stream) idle = worker.get();
  }
  if (stopping_ || (idle == nullptr && workers_.size() >= max_connections_)) {
    // Counted before the close, so that whoever sees the close sees it.
    ++refused_;
    lock.unlock();
    Recycle(std::move(stream));
    return;
  }
  if (idle == nullptr) {
    workers_.push_back(std::make_unique<Worker>());
    idle = workers_.back().get();
    idle->thread = std::thread([this, idle] { Work(*idle); });
  }
  idle->stream = std::move(stream);
  idle->wake.notify_one();
}

void Server::Impl::Work(Worker& worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    worker.wake.wait(lock, [&] { return stopping_ || worker.stream != nullptr; });
    if (worker.stream == nullptr) return;
    Stream& stream = *worker.stream;
    lock.unlock();
    bool answered = false;
    try {
      answered = Serve(stream);
    } catch (...) {
      // A failure of the crypto library ends this connection like a check.
    }
    ++(answered ? served_ : refused_);
    lock.lock();
    // The stream goes under the lock: Stop may be closing it.
    std::unique_ptr<asio::io_context> io = stream.TakeContext();
    worker.stream.reset();
    if (io && spare_contexts_.size() < max_connections_) spare_contexts_.push_back(std::move(io));
  }
}

void Server::Impl::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  asio::post(io_, [this] {
    asio::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
  });
  if (accept_thread_.joinable()) accept_thread_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& worker : workers_) {
      if (worker->stream) worker->stream->CloseFromAnyThread();
      worker->wake.notify_one();
    }
  }
  // No worker is added once the accept thread has ended.
  for (const auto& worker : workers_) worker->thread.join();
}

Response Server::Impl::Call(const Request& request) const {
  Response response;
  try {
    response = handler_(request);
  } catch (const Exception& error) {
    response = Response();
    response.failed = true;
    response.error_class = kExceptionClass;
    response.error_message = error.Message();
  } catch (const std::exception&) {
    response = Response();
    response.failed = true;
    response.error_class = kInternalErrorClass;
    response.error_message = kInternalErrorMessage;
  }
  return response;
}

bool Server::Impl::Serve(Stream& stream) {
  std::array<uint8_t, kHelloSize> hello{};
  if (!stream.ReadExactly(hello, settings_.read_timeout)) return false;
  const std::optional<Nonce> client_nonce = DecodeHello(hello);
  if (!client_nonce) return false;
  const Nonce server_nonce = RandomNonce();
  if (!stream.WriteAll(EncodeHello(server_nonce), settings_.write_timeout)) return false;
  const SessionKeys keys = DeriveSessionKeys(settings_.key, *client_nonce, server_nonce);

  std::vector<uint8_t> frame(kFrameHeaderSize);
  if (!stream.ReadExactly(frame, settings_.read_timeout)) return false;
  // The cap is checked before anything is allocated for the frame.
  const std::optional<uint32_t> length = DecodeFrameLength(frame, settings_.max_frame_size);
  if (!length) return false;
  frame.resize(kFrameHeaderSize + *length);
  if (!stream.ReadExactly(std::span(frame).subspan(kFrameHeaderSize), settings_.read_timeout)) {
    return false;
  }
  const std::optional<std::vector<uint8_t>> body =
      OpenFrame(keys.client_to_server, 0, frame, settings_.max_frame_size);
  if (!body) return false;
  const std::optional<Request> request = DecodeRequestBody(*body);
  if (!request) return false;

  Response response = Call(*request);
  std::optional<std::vector<uint8_t>> answer =
      SealFrame(keys.server_to_client, 0, EncodeResponseBody(response), settings_.max_frame_size);
  if (!answer) {
    Response too_large;
    too_large.failed = true;
    too_large.error_class = kExceptionClass;
    too_large.error_message = "La respuesta excede el tamaño máximo de una trama.";
    answer = SealFrame(keys.server_to_client, 0, EncodeResponseBody(too_large),
                       settings_.max_frame_size);
    if (!answer) return false;
  }
  return stream.WriteAll(*answer, settings_.write_timeout);
}

Server::Server(ChannelSettings settings, Handler handler, size_t max_connections)
    : FImpl(std::make_unique<Impl>(std::move(settings), std::move(handler), max_connections)) {}

Server::~Server() = default;

uint16_t Server::Port() const { return FImpl->Port(); }
void Server::Stop() { FImpl->Stop(); }
uint64_t Server::ServedConnections() const { return FImpl->Served(); }
uint64_t Server::RefusedConnections() const { return FImpl->Refused(); }
size_t Server::OpenConnections() const { return FImpl->OpenCount(); }

}  // namespace rpc
