// What a listening socket asks of the POSIX platform.
#include "platform/sockets.h"

namespace platform {

const bool kListenerReusesAddress = true;

}  // namespace platform
