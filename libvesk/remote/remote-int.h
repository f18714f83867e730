/* Internals of the remote-capture client shared by its pieces: source-URL
 * parsing, the remote handle, device listing and active connections. */
#ifndef VESK_REMOTE_INT_H
#define VESK_REMOTE_INT_H

#include <string>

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

extern "C" {

/* Opens a remote source: connects (or reuses an active connection),
   authenticates and opens the interface. NULL with a message in errbuf. */
vesk_t *vesk_open_remote(const char *source, int snaplen, int flags, int read_timeout_ms,
                         vesk_remote_auth *auth, char *errbuf);

/* Lists the interfaces of a remote server. */
int rvesk_findalldevs(const char *source, vesk_remote_auth *auth, vesk_device **list, char *errbuf);

}

#endif
