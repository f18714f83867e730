#include "platform/sockets.h"

#include <errno.h>
#include <unistd.h>

// Writes to a closed peer are sent with MSG_NOSIGNAL by the callers, so no
// signal disposition changes here.
extern "C" int platform_socket_error(void) { return errno; }

extern "C" int platform_socket_error_is_reset(int code) { return code == ECONNRESET || code == EPIPE; }

extern "C" int platform_socket_close(platform_socket s) { return close(s); }
