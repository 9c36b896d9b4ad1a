// The connection with a time limit on every step.
#include "rpc/rpc_stream.h"

namespace rpc {

Stream::Stream()
    : owned_io_(std::make_unique<asio::io_context>(1)), io_(owned_io_.get()), socket_(*io_) {}

std::unique_ptr<Stream> Stream::On(asio::io_context& io) {
  return std::unique_ptr<Stream>(new Stream(io));
}

Stream::Stream(std::unique_ptr<asio::io_context> io)
    : owned_io_(std::move(io)), io_(owned_io_.get()), socket_(*io_) {}

void Stream::Accepted() {
  asio::error_code ignored;
  socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
}

bool Stream::Run(std::chrono::milliseconds timeout, const bool& done,
                 const asio::error_code& error) {
  io_->restart();
  io_->run_for(timeout);
  if (!done) {
    Close();
    io_->restart();
    io_->run();
    return false;
  }
  return !error;
}

bool Stream::Connect(const asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds timeout) {
  bool done = false;
  asio::error_code error;
  socket_.async_connect(endpoint, [&](const asio::error_code& e) {
    error = e;
    done = true;
  });
  if (!Run(timeout, done, error)) return false;
  asio::error_code ignored;
  // Small frames go out at once instead of waiting for Nagle's timer.
  socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
  return true;
}

bool Stream::ReadExactly(std::span<uint8_t> out, std::chrono::milliseconds timeout) {
  bool done = false;
  asio::error_code error;
  asio::async_read(socket_, asio::buffer(out.data(), out.size()),
                   [&](const asio::error_code& e, size_t) {
                     error = e;
                     done = true;
                   });
  return Run(timeout, done, error);
}

bool Stream::WriteAll(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout) {
  bool done = false;
  asio::error_code error;
  asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()),
                    [&](const asio::error_code& e, size_t) {
                      error = e;
                      done = true;
                    });
  return Run(timeout, done, error);
}

void Stream::ShutdownSend() {
  asio::error_code ignored;
  socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void Stream::CloseFromAnyThread() {
  asio::post(*io_, [this] { Close(); });
}

void Stream::Close() {
  asio::error_code ignored;
  // A close alone ends the connection gracefully (FIN) and aborts the
  // operation under way; a shutdown first would only add a system call.
  if (socket_.is_open()) socket_.close(ignored);
}

std::unique_ptr<asio::io_context> Stream::TakeContext() {
  Close();
  io_->restart();
  io_->run();  // drops what a close from another thread may have left
  return std::move(owned_io_);
}

}  // namespace rpc
