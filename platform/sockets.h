// Network sockets (the Winsock service): start-up and clean-up, the last
// socket error, and closing. Sockets themselves are the system's BSD
// sockets; -1 is "no socket".
#ifndef PLATFORM_SOCKETS_H
#define PLATFORM_SOCKETS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef int platform_socket;
#define PLATFORM_INVALID_SOCKET (-1)

// Starts the socket service for one more user (0, or -1 when it cannot be
// started); platform_sockets_stop() ends it.
int platform_sockets_start(void);
void platform_sockets_stop(void);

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
