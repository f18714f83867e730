// Start-up and clean-up of the socket library. Linux sockets need neither:
// both succeed and do nothing.
#ifndef PLATFORM_WINSOCK_H
#define PLATFORM_WINSOCK_H

#ifdef __cplusplus
extern "C" {
#endif

// 0 on success (always here).
int platform_socket_startup(int major, int minor);
void platform_socket_cleanup(void);

#ifdef __cplusplus
}
#endif

#endif
