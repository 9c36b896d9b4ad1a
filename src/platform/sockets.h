#pragma once

// This file declares what a listening socket asks of the platform; the
// sockets themselves are Asio's.
namespace platform {

// Whether a listening socket sets SO_REUSEADDR before it binds, so that a
// server restarted at once listens on the port that the connections it
// closed still hold in TIME_WAIT.
// Windows: false; those connections block no bind there, and SO_REUSEADDR
// would let a second listener bind the same port.
// POSIX: true; without it the bind fails with EADDRINUSE for up to a minute
// after a server that closed its connections first.
extern const bool kListenerReusesAddress;

}  // namespace platform
