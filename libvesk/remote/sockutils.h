/* Socket utilities of the remote-capture client: start-up, resolving,
 * connecting and listening, whole sends, exact receives, a bounded send
 * buffer, address comparison and text, and host lists. Every function that
 * can fail writes a text into the caller's error buffer (which may be NULL)
 * and returns a negative value. */
#ifndef VESK_REMOTE_SOCKUTILS_H
#define VESK_REMOTE_SOCKUTILS_H

#include <stddef.h>
#include <stdint.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/sockets.h"

typedef platform_socket vesk_socket;
#define VESK_INVALID_SOCKET PLATFORM_INVALID_SOCKET

/* sock_recv() flags. */
#define SOCK_RECEIVE_ALL 1  /* keep receiving until the size is in */
#define SOCK_EOF_IS_ERROR 2 /* an end of the stream is an error even before any byte */

/* Largest size sock_recv() and sock_recv_dgram() accept. */
#define SOCK_MAX_RECEIVE 2147483647u

/* Bytes sock_skip() receives in one piece. */
#define SOCK_SKIP_CHUNK 32768

/* Size of the text of a system error. */
#define SOCK_ERRTEXT_SIZE 1024

/* Number of users that started the socket service through sock_startup(). */
extern int winsock_users;

int sock_startup(char *errbuf, int size);
void sock_release(void);

void sock_format_error(const char *prefix, int code, char *errbuf, int size);
void sock_error_text(const char *prefix, char *errbuf, int size);
const char *resolver_error_text(int code);

int sock_resolve(const char *host, const char *port, const struct addrinfo *hints,
                 struct addrinfo **result, char *errbuf, int size);
vesk_socket sock_create(const struct addrinfo *result, int server, int backlog, char *errbuf,
                        int size);
int sock_finish(vesk_socket s, char *errbuf, int size);
void sock_close(vesk_socket s);

int sock_send_all(vesk_socket s, const void *buffer, size_t size, char *errbuf, int errsize);
int sock_buffer_append(const void *data, int size, char *buffer, int *offset, int total,
                       int check_only, char *errbuf, int errsize);

int sock_recv(vesk_socket s, void *buffer, size_t size, int flags, char *errbuf, int errsize);
int sock_recv_dgram(vesk_socket s, void *buffer, size_t size, char *errbuf, int errsize);
/* sock_recv_dgram() that also tells who sent the datagram. */
int sock_recv_dgram_from(vesk_socket s, void *buffer, size_t size, struct sockaddr_storage *from,
                         char *errbuf, int errsize);
int sock_skip(vesk_socket s, uint32_t size, char *errbuf, int errsize);

int sock_check_hostlist(const char *list, const char *separators,
                        const struct sockaddr_storage *peer, char *errbuf, int size);
int sock_same_address(const struct sockaddr_storage *a, const struct sockaddr_storage *b);
int sock_address_text(const struct sockaddr_storage *address, char *host, int host_size, char *port,
                      int port_size, int flags, char *errbuf, int errsize);
int sock_is_multicast(const struct sockaddr *address);

#endif
