// Active mode: capture servers connect to us; each accepted and
// authenticated connection is kept in a process-wide list, and opening or
// listing a source on that host reuses it.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <string>

#include "remote/remote-int.h"
#include "remote/rvesk-msg.h"
#include "vesk-int.h"

active_connection *active_connections = nullptr;
vesk_socket listening_socket = VESK_INVALID_SOCKET;

namespace {

const char hostlist_separators[] = " ,;\n\r";

// The socket an accept waits on, for vesk_remoteact_cleanup() on another
// thread.
std::atomic<int> waiting_socket{VESK_INVALID_SOCKET};

int resolve_any(const char *host, struct addrinfo **result, char *errbuf)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    int rc = getaddrinfo(host, "0", &hints, result);
    if (rc != 0) {
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "getaddrinfo() %s", resolver_error_text(rc));
        *result = nullptr;
        return -1;
    }
    return 0;
}

bool matches(const active_connection *ac, const struct addrinfo *list)
{
    for (const struct addrinfo *ai = list; ai != nullptr; ai = ai->ai_next) {
        sockaddr_storage a;
        memset(&a, 0, sizeof a);
        memcpy(&a, ai->ai_addr, ai->ai_addrlen < sizeof a ? ai->ai_addrlen : sizeof a);
        if (sock_same_address(&ac->address, &a) == 0)
            return true;
    }
    return false;
}

} // namespace

active_connection *rvesk_find_active(const char *host, int *error, char *errbuf)
{
    *error = 0;
    if (active_connections == nullptr)
        return nullptr;
    struct addrinfo *result = nullptr;
    if (resolve_any(host, &result, errbuf) != 0) {
        *error = 1;
        return nullptr;
    }
    active_connection *found = nullptr;
    for (active_connection *ac = active_connections; ac != nullptr && found == nullptr; ac = ac->next)
        if (matches(ac, result))
            found = ac;
    freeaddrinfo(result);
    return found;
}

bool rvesk_socket_is_active(vesk_socket s)
{
    for (active_connection *ac = active_connections; ac != nullptr; ac = ac->next)
        if (ac->control_socket == s)
            return true;
    return false;
}

extern "C" VESK_API int vesk_remoteact_accept(const char *address, const char *port, const char *hostlist,
                                              char *connecting_host, vesk_remote_auth *auth, char *errbuf)
{
    // The server is told why it was refused even when the caller keeps no
    // error text.
    char own_errbuf[VESK_ERRBUF_SIZE] = "";
    if (errbuf == nullptr)
        errbuf = own_errbuf;
    if (connecting_host != nullptr)
        connecting_host[0] = '\0';
    if (sock_startup(errbuf, VESK_ERRBUF_SIZE) != 0)
        return -1;

    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    struct addrinfo *result = nullptr;
    if (sock_resolve(address, (port && port[0]) ? port : RVESK_DEFAULT_ACTIVE_PORT, &hints, &result, errbuf,
                     VESK_ERRBUF_SIZE) != 0) {
        sock_release();
        return -2;
    }
    vesk_socket ls = sock_create(result, 1, 1, errbuf, VESK_ERRBUF_SIZE);
    freeaddrinfo(result);
    if (ls == VESK_INVALID_SOCKET) {
        sock_release();
        return -2;
    }
    waiting_socket = ls;
    listening_socket = ls;

    sockaddr_storage from;
    socklen_t flen = sizeof from;
    vesk_socket s;
    do
        s = accept(ls, reinterpret_cast<sockaddr *>(&from), &flen);
    while (s < 0 && errno == EINTR);
    int accept_error = platform_socket_error();
    waiting_socket = VESK_INVALID_SOCKET;
    sock_close(ls);
    listening_socket = VESK_INVALID_SOCKET;
    if (s < 0) {
        sock_format_error("accept(): ", accept_error, errbuf, VESK_ERRBUF_SIZE);
        sock_release();
        return -2;
    }

    auto refuse = [&]() -> int {
        rvesk_send_error(s, RVESK_PROTOCOL_VERSION, RVESK_ERR_ACTIVE_REFUSED, errbuf, nullptr);
        sock_close(s);
        sock_release();
        return -1;
    };

    char numeric[NI_MAXHOST];
    int rc = getnameinfo(reinterpret_cast<sockaddr *>(&from), flen, numeric, sizeof numeric, nullptr, 0,
                         NI_NUMERICHOST);
    if (rc != 0) {
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "getnameinfo(): %s", resolver_error_text(rc));
        return refuse();
    }
    if (connecting_host != nullptr)
        vesk_copy_text(connecting_host, VESK_BUF_SIZE, numeric);

    if (sock_check_hostlist(hostlist, hostlist_separators, &from, errbuf, VESK_ERRBUF_SIZE) < 0)
        return refuse();

    uint8_t version = RVESK_PROTOCOL_VERSION;
    if (rvesk_authenticate(s, &version, auth, errbuf) != 0) {
        rvesk_send_error(s, RVESK_PROTOCOL_VERSION, RVESK_ERR_ACTIVE_REFUSED, errbuf, nullptr);
        sock_close(s);
        sock_release();
        return -3;
    }

    for (active_connection *ac = active_connections; ac != nullptr; ac = ac->next)
        if (sock_same_address(&ac->address, &from) == 0)
            return s;

    auto *entry = static_cast<active_connection *>(calloc(1, sizeof(active_connection)));
    if (entry == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc() failed");
        return refuse();
    }
    entry->address = from;
    entry->control_socket = s;
    entry->protocol_version = version;
    active_connection **tail = &active_connections;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = entry;
    return s;
}

extern "C" VESK_API int vesk_remoteact_list(char *hostlist, char separator, int size, char *errbuf)
{
    if (hostlist == nullptr)
        size = 0; // nowhere to write: any entry is too much
    else if (size > 0)
        hostlist[0] = '\0';
    long long length = 0;
    for (active_connection *ac = active_connections; ac != nullptr; ac = ac->next) {
        char host[NI_MAXHOST];
        if (!sock_address_text(&ac->address, host, sizeof host, nullptr, 0, NI_NUMERICHOST, errbuf,
                               VESK_ERRBUF_SIZE))
            return -1;
        length += (long long)strlen(host) + 1;
        if (size < 0 || length >= size) {
            vesk_copy_text(errbuf, VESK_ERRBUF_SIZE,
                           "The string you provided is not able to keep the hostnames for all the active connections");
            return -1;
        }
        size_t used = strlen(hostlist);
        snprintf(hostlist + used, (size_t)size - used, "%s%c", host, separator);
    }
    return 0;
}

extern "C" VESK_API int vesk_remoteact_close(const char *host, char *errbuf)
{
    struct addrinfo *result = nullptr;
    if (resolve_any(host, &result, errbuf) != 0)
        return -1;
    active_connection **link = &active_connections;
    while (*link != nullptr && !matches(*link, result))
        link = &(*link)->next;
    freeaddrinfo(result);
    if (*link == nullptr) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "The host you want to close the active connection is not known");
        sock_release();
        return -1;
    }
    active_connection *ac = *link;
    int rc = 0;
    unsigned char h[RVESK_HEADER_SIZE];
    rvesk_make_header(h, ac->protocol_version, RVESK_MSG_CLOSE, 0, 0);
    if (sock_send_all(ac->control_socket, h, sizeof h, errbuf, VESK_ERRBUF_SIZE) != 0) {
        sock_close(ac->control_socket);
        rc = -1;
    } else if (sock_finish(ac->control_socket, errbuf, VESK_ERRBUF_SIZE) != 0) {
        rc = -1;
    }
    // The socket is gone either way; so is the entry.
    *link = ac->next;
    free(ac);
    sock_release();
    return rc;
}

extern "C" VESK_API void vesk_remoteact_cleanup(void)
{
    // Waking the accept is enough: the waiting call closes its socket and
    // gives back its socket-service user itself.
    int s = waiting_socket.load();
    if (s != VESK_INVALID_SOCKET)
        shutdown(s, SHUT_RDWR);
}
