/* Internals of the remote-capture client shared by its pieces: source-URL
 * parsing, the remote handle, device listing and active connections. */
#ifndef VESK_REMOTE_INT_H
#define VESK_REMOTE_INT_H

#include <stdint.h>
#include <sys/socket.h>

#include <string>

#include "remote/sockutils.h"
#include "vesk.h"

/* The parts of a source URL; `has_*` tells whether a part was present. */
struct source_url {
    bool has_scheme = false;
    std::string scheme;
    bool has_user = false;
    std::string user;
    bool has_host = false;
    std::string host;
    bool has_port = false;
    std::string port;
    std::string path;
};

/* Takes a source string apart (scheme, user information, host, port,
   path). 0, or -1 with a message in errbuf (VESK_ERRBUF_SIZE bytes). */
int parse_source_url(const char *source, source_url *out, char *errbuf);

/* A host text as vesk_parsesrcstr() gives it ("user@host" or "host") with
   the user information taken off. */
std::string host_without_userinfo(const char *host);

/* The source string with any user information taken out of its authority,
   for storing and showing. */
std::string source_without_userinfo(const char *source);

/* The private record of a remote handle. */
struct rvesk_private {
    int client_side;          /* 1 after a successful open; 0 while the exclusion filter compiles */
    vesk_socket control_socket;
    vesk_socket data_socket;  /* VESK_INVALID_SOCKET before the capture starts */
    int open_flags;           /* VESK_OPEN_* */
    int capture_started;
    char *current_filter;     /* owned; kept only with VESK_OPEN_SKIP_OWN_TRAFFIC */
    uint8_t protocol_version;
    uint32_t net_drops;       /* packets lost on a UDP data connection */
    uint32_t packets_received;
    int uses_active;          /* the control connection belongs to the active list */
    int read_timeout_ms;      /* the time-out asked for at the open */
    struct sockaddr_storage server_address; /* peer of the control connection */
};

/* One server connected to us in active mode. */
struct active_connection {
    struct sockaddr_storage address;
    vesk_socket control_socket;
    uint8_t protocol_version;
    active_connection *next;
};

extern active_connection *active_connections;
extern vesk_socket listening_socket;

/* The active connection of a host (port "0", any family), or NULL; a
   resolver failure sets *error and writes errbuf. */
active_connection *rvesk_find_active(const char *host, int *error, char *errbuf);
/* Whether a control socket belongs to the active list. */
bool rvesk_socket_is_active(vesk_socket s);

/* Authenticates on a control connection, negotiating the version. */
int rvesk_authenticate(vesk_socket s, uint8_t *version, vesk_remote_auth *auth, char *errbuf);
int rvesk_sendauth(vesk_socket s, uint8_t *version, vesk_remote_auth *auth, char *errbuf);

extern "C" {

/* Opens a remote source: connects (or reuses an active connection),
   authenticates and opens the interface. NULL with a message in errbuf. */
vesk_t *vesk_open_remote(const char *source, int snaplen, int flags, int read_timeout_ms,
                         vesk_remote_auth *auth, char *errbuf);

/* Lists the interfaces of a remote server. */
int rvesk_findalldevs(const char *source, vesk_remote_auth *auth, vesk_device **list, char *errbuf);

}

int vesk_startcapture_remote(vesk_t *p);
int rvesk_next_packet(vesk_t *p, vesk_packet_header *header, const unsigned char **data);
vesk_stat *rvesk_get_stats(vesk_t *p, vesk_stat *out, int extended);
int rvesk_update_filter(vesk_t *p, const bpf_program *program);
int rvesk_send_sampling(vesk_t *p);
int rvesk_exclusion_filter(vesk_t *p, bpf_program *out);

/* The read time-out sent to the server and used while capturing: half the
   handle's, never below 1 ms. */
int rvesk_capture_timeout(int timeout_ms);

#endif
