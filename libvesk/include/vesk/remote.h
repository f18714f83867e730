/* Public interface of libvesk: capture-source strings, remote sources and active mode. */
#ifndef VESK_REMOTE_H
#define VESK_REMOTE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* Longest source string, host, port or name text, with its terminator. */
#define VESK_BUF_SIZE 1024

/* Kinds of capture source named by a source string. */
#define VESK_SOURCE_FILE 2
#define VESK_SOURCE_LOCAL 3
#define VESK_SOURCE_REMOTE 4

/* Flags of vesk_open(). */
#define VESK_OPEN_PROMISCUOUS 1
#define VESK_OPEN_DATA_UDP 2
#define VESK_OPEN_SKIP_OWN_TRAFFIC 4
#define VESK_OPEN_NO_LOCAL_CAPTURE 8
#define VESK_OPEN_IMMEDIATE 16

/* Credentials for a remote capture server. */
#define VESK_AUTH_NULL 0
#define VESK_AUTH_PASSWORD 1

typedef struct vesk_remote_auth {
    int type;       /* VESK_AUTH_* */
    char *username; /* at most 65535 bytes; NULL counts as empty */
    char *password; /* at most 65535 bytes; NULL counts as empty */
} vesk_remote_auth;

/* Builds a source string of the given kind into `source` (VESK_BUF_SIZE
   bytes). 0, or -1 with a message in errbuf. */
VESK_API int vesk_createsrcstr(char *source, int type, const char *host, const char *port,
                               const char *name, char *errbuf);

/* Takes a source string apart; each output may be NULL, each text output
   holds VESK_BUF_SIZE bytes. 0, or -1 with a message in errbuf. */
VESK_API int vesk_parsesrcstr(const char *source, int *type, char *host, char *port, char *name,
                              char *errbuf);

/* Opens a capture file, a local device or a remote source by its source
   string. NULL with a message in errbuf on failure. */
VESK_API vesk_t *vesk_open(const char *source, int snaplen, int flags, int read_timeout_ms,
                           vesk_remote_auth *auth, char *errbuf);

/* Lists the capture files of a folder, the local devices or the interfaces
   of a remote server; free the list with vesk_freealldevs(). */
VESK_API int vesk_findalldevs_ex(const char *source, vesk_remote_auth *auth, vesk_device **list,
                                 char *errbuf);

/* The handle's sampling settings, to be filled before the capture starts. */
VESK_API vesk_sampling *vesk_setsampling(vesk_t *handle);

/* Active mode: waits for a capture server to connect to us. Returns the
   control socket, -1 when the server was refused, -2 when waiting failed,
   -3 when authentication failed. connecting_host (VESK_BUF_SIZE bytes)
   receives the server's numeric address. */
VESK_API int vesk_remoteact_accept(const char *address, const char *port, const char *hostlist,
                                   char *connecting_host, vesk_remote_auth *auth, char *errbuf);

/* The numeric addresses of the servers connected in active mode, each
   followed by the separator. */
VESK_API int vesk_remoteact_list(char *hostlist, char separator, int size, char *errbuf);

/* Closes the active connection of a server. */
VESK_API int vesk_remoteact_close(const char *host, char *errbuf);

/* Ends a vesk_remoteact_accept() waiting on another thread. */
VESK_API void vesk_remoteact_cleanup(void);

VESK_END_DECLS

#endif
