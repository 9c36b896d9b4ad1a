#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "rpc/rpc_message.h"
#include "rpc/rpc_settings.h"

// The encrypted TCP transport on the loopback address: the client channel
// and the server that calls a Handler (docs/protocol.md).
namespace rpc {

// The one message of every transport failure: no check tells the caller,
// and so no peer, which one failed.
inline constexpr const char* kChannelFailure =
    "Error de comunicación con el Servicio de Información del Sistema.";
inline constexpr const char* kConnectFailure =
    "No fue posible conectar con el Servicio de Información del Sistema.";
// The error a server sends for a handler failure that is no Exception; its
// text is not sent, since it may tell more than a caller should see.
inline constexpr const char* kInternalErrorClass = "InternalError";
inline constexpr const char* kInternalErrorMessage = "Error interno del servicio.";
// The class name a server sends for an Exception of the handler.
inline constexpr const char* kExceptionClass = "Exception";

// A client channel to 127.0.0.1 at the settings' port: a new connection,
// handshake and keys for every Dispatch, each step within its time-out.
class TcpChannel : public Channel {
 public:
  explicit TcpChannel(ChannelSettings settings);
  // Raises Exception: kConnectFailure when no connection can be made,
  // kChannelFailure for any failure after it, and the service's own message
  // when the service reports an error.
  void Dispatch(Message& message) override;

 private:
  // What the channel keeps for its later connections; copies of the
  // channel share it.
  struct Reuse;
  ChannelSettings FSettings;
  std::shared_ptr<Reuse> FReuse;
};

// Serves requests on 127.0.0.1 only, each connection on a worker thread of
// its own (started once, then kept for later connections), up to a number
// of connections at once; a connection past the cap is closed at once. A
// connection that fails any check, or a time-out, is closed without an
// answer. The handler is called from several threads at once.
class Server {
 public:
  static constexpr size_t kDefaultMaxConnections = 16;

  // Listens at the settings' port (0: an ephemeral port, see Port()) and
  // starts serving. Raises Exception when it cannot listen.
  Server(ChannelSettings settings, Handler handler,
         size_t max_connections = kDefaultMaxConnections);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  uint16_t Port() const;
  // Stops accepting, ends the open connections and waits for their threads.
  void Stop();

  // Connections served to the end, and connections closed without an
  // answer (a failed check, a time-out, the cap).
  uint64_t ServedConnections() const;
  uint64_t RefusedConnections() const;
  // Connections being served now.
  size_t OpenConnections() const;

 private:
  class Impl;
  std::unique_ptr<Impl> FImpl;
};

}  // namespace rpc
