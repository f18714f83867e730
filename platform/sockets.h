// Network sockets: the last socket error, and closing (start-up and
// clean-up are in platform/winsock.h). Sockets themselves are the
// system's BSD sockets; -1 is "no socket".
#ifndef PLATFORM_SOCKETS_H
#define PLATFORM_SOCKETS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int platform_socket;
#define PLATFORM_INVALID_SOCKET (-1)

// The calling thread's last socket error number.
int platform_socket_error(void);

// Whether an error number means that the peer reset (or dropped) the
// connection.
int platform_socket_error_is_reset(int code);

// Closes a socket; 0 or -1.
int platform_socket_close(platform_socket s);

#ifdef __cplusplus
}
#endif

#endif
