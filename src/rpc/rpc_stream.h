#pragma once

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

// One TCP connection of the channel with a time limit on every step. Each
// connection runs its own io_context from the thread that uses it, so a
// step is an asynchronous operation run for at most its time-out: a silent
// or slow peer ends the connection instead of hanging the caller.
namespace rpc {

class Stream {
 public:
  // A socket still to connect, on an io_context of its own.
  Stream();
  // A socket still to connect, on `io`, which the caller keeps alive until
  // the stream is gone and lets no other stream run meanwhile.
  static std::unique_ptr<Stream> On(asio::io_context& io);
  // A socket on `io` for an acceptor to accept into (Socket(), then
  // Accepted()). The socket is made here, never moved in: a moved-from
  // socket still points at its io_context's service, and destroying it
  // after that io_context corrupts the heap on Windows.
  explicit Stream(std::unique_ptr<asio::io_context> io);
  Stream(Stream&&) = delete;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  asio::ip::tcp::socket& Socket() { return socket_; }
  // Sets the socket up once an accept into Socket() has succeeded.
  void Accepted();

  bool Connect(const asio::ip::tcp::endpoint& endpoint, std::chrono::milliseconds timeout);
  bool ReadExactly(std::span<uint8_t> out, std::chrono::milliseconds timeout);
  bool WriteAll(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout);
  // Tells the peer that nothing more comes, keeping the read side open.
  void ShutdownSend();
  // Ends the connection; safe from another thread (the close runs on the
  // connection's own io_context), and the step under way fails at once.
  void CloseFromAnyThread();
  void Close();
  // Closes the connection and hands out the io_context it owned, for
  // another connection (making and freeing one costs more than the crypto
  // of a call). The stream must be destroyed before the io_context.
  std::unique_ptr<asio::io_context> TakeContext();

 private:
  // Runs the started operation until `done` or the time-out; on a time-out
  // the socket is closed and the aborted operation drained.
  bool Run(std::chrono::milliseconds timeout, const bool& done, const asio::error_code& error);

  explicit Stream(asio::io_context& io) : io_(&io), socket_(io) {}

  std::unique_ptr<asio::io_context> owned_io_;
  asio::io_context* io_;
  asio::ip::tcp::socket socket_;
};

}  // namespace rpc
