// What a listening socket asks of the Windows platform.
#include "platform/sockets.h"

namespace platform {

const bool kListenerReusesAddress = false;

}  // namespace platform
