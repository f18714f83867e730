#include "remote/sockutils.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/error-text.h"
#include "platform/winsock.h"

int winsock_users = 0;

namespace {

void put(char *errbuf, int size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
void put(char *errbuf, int size, const char *fmt, ...)
{
    if (errbuf == nullptr || size <= 0)
        return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(errbuf, (size_t)size, fmt, ap);
    va_end(ap);
}

} // namespace

int sock_startup(char *errbuf, int size)
{
    if (winsock_users == 0 && platform_socket_startup(2, 2) != 0) {
        put(errbuf, size, "Failed to initialize Winsock\n");
        platform_socket_cleanup();
        return -1;
    }
    winsock_users++;
    return 0;
}

void sock_release(void)
{
    if (winsock_users <= 0)
        return;
    if (--winsock_users == 0)
        platform_socket_cleanup();
}

void sock_format_error(const char *prefix, int code, char *errbuf, int size)
{
    if (errbuf == nullptr || size <= 0)
        return;
    char text[SOCK_ERRTEXT_SIZE] = "";
    // A number the system has no text for gets no made-up "Unknown error".
    if (platform_has_error_text(code))
        platform_error_text(code, text, sizeof text);
    // One line only.
    text[strcspn(text, "\r\n")] = '\0';
    if (text[0] == '\0') {
        put(errbuf, size, "%sUnable to get the exact error message", prefix ? prefix : "");
        return;
    }
    put(errbuf, size, "%s%s (code %d)", prefix ? prefix : "", text, code);
}

void sock_error_text(const char *prefix, char *errbuf, int size)
{
    sock_format_error(prefix, platform_socket_error(), errbuf, size);
}

const char *resolver_error_text(int code)
{
    static char text[SOCK_ERRTEXT_SIZE];
    if (code == EAI_SYSTEM)
        platform_error_text(errno, text, sizeof text);
    else
        snprintf(text, sizeof text, "%s", gai_strerror(code));
    return text;
}

int sock_resolve(const char *host, const char *port, const struct addrinfo *hints,
                 struct addrinfo **result, char *errbuf, int size)
{
    *result = nullptr;
    int rc = getaddrinfo(host, port, hints, result);
    if (rc != 0) {
        put(errbuf, size, "getaddrinfo(): %s", resolver_error_text(rc));
        *result = nullptr;
        return -1;
    }
    const struct addrinfo *first = *result;
    if (first->ai_family != AF_INET && first->ai_family != AF_INET6) {
        put(errbuf, size, "getaddrinfo(): socket type not supported");
        freeaddrinfo(*result);
        *result = nullptr;
        return -1;
    }
    if (first->ai_socktype == SOCK_STREAM && sock_is_multicast(first->ai_addr)) {
        put(errbuf, size, "getaddrinfo(): multicast addresses are not valid when using TCP streams");
        freeaddrinfo(*result);
        *result = nullptr;
        return -1;
    }
    return 0;
}

void sock_close(vesk_socket s)
{
    if (s != VESK_INVALID_SOCKET)
        platform_socket_close(s);
}

vesk_socket sock_create(const struct addrinfo *result, int server, int backlog, char *errbuf,
                        int size)
{
    vesk_socket s = socket(result->ai_family, result->ai_socktype | SOCK_CLOEXEC, result->ai_protocol);
    if (s < 0) {
        sock_error_text("socket(): ", errbuf, size);
        return VESK_INVALID_SOCKET;
    }
    if (server) {
        if (result->ai_socktype == SOCK_STREAM) {
            // A port that a closed connection still holds can be bound again.
            int on = 1;
            setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        }
        if (bind(s, result->ai_addr, result->ai_addrlen) != 0) {
            sock_error_text("bind(): ", errbuf, size);
            sock_close(s);
            return VESK_INVALID_SOCKET;
        }
        if (result->ai_socktype == SOCK_STREAM && listen(s, backlog) != 0) {
            sock_error_text("listen(): ", errbuf, size);
            sock_close(s);
            return VESK_INVALID_SOCKET;
        }
        return s;
    }

    // Client: try the addresses in order; collect one text per failure.
    if (errbuf != nullptr && size > 0)
        errbuf[0] = '\0';
    for (const struct addrinfo *ai = result; ai != nullptr; ai = ai->ai_next) {
        // A socket whose connect failed is not reliably reusable, and the
        // next address may be of another family: take a fresh one.
        if (s == VESK_INVALID_SOCKET) {
            s = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
            if (s < 0) {
                s = VESK_INVALID_SOCKET;
                continue;
            }
        }
        int rc;
        do
            rc = connect(s, ai->ai_addr, ai->ai_addrlen);
        while (rc != 0 && errno == EINTR);
        if (rc == 0)
            return s;
        int code = platform_socket_error();
        sock_close(s);
        s = VESK_INVALID_SOCKET;
        if (errbuf == nullptr || size <= 0)
            continue;
        char numeric[101];
        if (getnameinfo(ai->ai_addr, ai->ai_addrlen, numeric, sizeof numeric, nullptr, 0,
                        NI_NUMERICHOST) != 0)
            snprintf(numeric, sizeof numeric, "<unknown address>");
        char text[SOCK_ERRTEXT_SIZE];
        sock_format_error(nullptr, code, text, sizeof text);
        size_t used = strlen(errbuf);
        if (used + 1 < (size_t)size)
            snprintf(errbuf + used, (size_t)size - used,
                     "Is the server properly installed on %s?  connect() failed: %s ", numeric, text);
    }
    sock_close(s);
    return VESK_INVALID_SOCKET;
}

int sock_finish(vesk_socket s, char *errbuf, int size)
{
    int rc = 0;
    if (shutdown(s, SHUT_WR) != 0) {
        sock_error_text("shutdown(): ", errbuf, size);
        rc = -1;
    }
    sock_close(s);
    return rc;
}

int sock_send_all(vesk_socket s, const void *buffer, size_t size, char *errbuf, int errsize)
{
    const char *p = static_cast<const char *>(buffer);
    while (size > 0) {
        ssize_t n = send(s, p, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int code = platform_socket_error();
            sock_format_error("send(): ", code, errbuf, errsize);
            return platform_socket_error_is_reset(code) ? -2 : -1;
        }
        p += n;
        size -= (size_t)n;
    }
    return 0;
}

int sock_buffer_append(const void *data, int size, char *buffer, int *offset, int total,
                       int check_only, char *errbuf, int errsize)
{
    if (size < 0 || (long long)*offset + size > total) {
        put(errbuf, errsize, "Not enough space in the temporary send buffer.");
        return -1;
    }
    if (!check_only && size > 0)
        memcpy(buffer + *offset, data, (size_t)size);
    *offset += size;
    return 0;
}

int sock_recv(vesk_socket s, void *buffer, size_t size, int flags, char *errbuf, int errsize)
{
    if (size == 0)
        return 0;
    if (size > SOCK_MAX_RECEIVE) {
        put(errbuf, errsize, "Can't read more than %u bytes with sock_recv", SOCK_MAX_RECEIVE);
        return -1;
    }
    char *p = static_cast<char *>(buffer);
    size_t got = 0;
    for (;;) {
        ssize_t n = recv(s, p + got, size - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            sock_error_text("recv(): ", errbuf, errsize);
            return -1;
        }
        if (n == 0) {
            if (got == 0 && !(flags & SOCK_EOF_IS_ERROR))
                return 0;
            put(errbuf, errsize, "The other host terminated the connection.");
            return -1;
        }
        if (!(flags & SOCK_RECEIVE_ALL))
            return (int)n;
        got += (size_t)n;
        if (got == size)
            return (int)size;
    }
}

int sock_recv_dgram_from(vesk_socket s, void *buffer, size_t size, struct sockaddr_storage *from,
                         char *errbuf, int errsize)
{
    if (size == 0)
        return 0;
    if (size > SOCK_MAX_RECEIVE) {
        put(errbuf, errsize, "Can't read more than %u bytes with sock_recv_dgram", SOCK_MAX_RECEIVE);
        return -1;
    }
    if (from != nullptr)
        memset(from, 0, sizeof *from);
    for (;;) {
        socklen_t len = sizeof(struct sockaddr_storage);
        ssize_t n = from ? recvfrom(s, buffer, size, 0, reinterpret_cast<sockaddr *>(from), &len)
                         : recv(s, buffer, size, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            sock_error_text("recv(): ", errbuf, errsize);
            return -1;
        }
        return (int)n;
    }
}

int sock_recv_dgram(vesk_socket s, void *buffer, size_t size, char *errbuf, int errsize)
{
    return sock_recv_dgram_from(s, buffer, size, nullptr, errbuf, errsize);
}

int sock_skip(vesk_socket s, uint32_t size, char *errbuf, int errsize)
{
    char junk[SOCK_SKIP_CHUNK];
    while (size > 0) {
        uint32_t piece = size > sizeof junk ? (uint32_t)sizeof junk : size;
        if (sock_recv(s, junk, piece, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR, errbuf, errsize) < 0)
            return -1;
        size -= piece;
    }
    return 0;
}

int sock_check_hostlist(const char *list, const char *separators,
                        const struct sockaddr_storage *peer, char *errbuf, int size)
{
    if (list == nullptr || list[0] == '\0')
        return 1;
    char *copy = strdup(list);
    if (copy == nullptr) {
        sock_format_error("sock_check_hostlist(), malloc() failed", platform_socket_error(), errbuf, size);
        return -2;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    char *save = nullptr;
    for (char *token = strtok_r(copy, separators, &save); token != nullptr;
         token = strtok_r(nullptr, separators, &save)) {
        struct addrinfo *result = nullptr;
        int rc = getaddrinfo(token, "0", &hints, &result);
        if (rc != 0) {
            put(errbuf, size, "getaddrinfo() %s", resolver_error_text(rc));
            continue;
        }
        for (const struct addrinfo *ai = result; ai != nullptr; ai = ai->ai_next) {
            struct sockaddr_storage candidate;
            memset(&candidate, 0, sizeof candidate);
            memcpy(&candidate, ai->ai_addr, ai->ai_addrlen < sizeof candidate ? ai->ai_addrlen : sizeof candidate);
            if (sock_same_address(&candidate, peer) == 0) {
                freeaddrinfo(result);
                free(copy);
                return 0;
            }
        }
        freeaddrinfo(result);
    }
    free(copy);
    put(errbuf, size, "The host is not in the allowed host list. Connection refused.");
    return -1;
}

int sock_same_address(const struct sockaddr_storage *a, const struct sockaddr_storage *b)
{
    if (a->ss_family != b->ss_family)
        return -1;
    if (a->ss_family == AF_INET) {
        auto *x = reinterpret_cast<const sockaddr_in *>(a);
        auto *y = reinterpret_cast<const sockaddr_in *>(b);
        return memcmp(&x->sin_addr, &y->sin_addr, sizeof x->sin_addr) == 0 ? 0 : -1;
    }
    auto *x = reinterpret_cast<const sockaddr_in6 *>(a);
    auto *y = reinterpret_cast<const sockaddr_in6 *>(b);
    return memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0 ? 0 : -1;
}

int sock_address_text(const struct sockaddr_storage *address, char *host, int host_size, char *port,
                      int port_size, int flags, char *errbuf, int errsize)
{
    if (!(flags & NI_NUMERICHOST) && address->ss_family == AF_INET6 && host != nullptr) {
        static const unsigned char zero[16] = {};
        auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        if (memcmp(&in6->sin6_addr, zero, sizeof zero) == 0) {
            put(host, host_size, "Null address (possibly DAD Phase)");
            return 1;
        }
    }
    socklen_t len = address->ss_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    int rc = getnameinfo(reinterpret_cast<const sockaddr *>(address), len, host,
                         host ? (socklen_t)host_size : 0, port, port ? (socklen_t)port_size : 0, flags);
    if (rc != 0) {
        put(errbuf, errsize, "getnameinfo(): %s", resolver_error_text(rc));
        if (host != nullptr)
            put(host, host_size, "No name available");
        if (port != nullptr)
            put(port, port_size, "No port available");
        return 0;
    }
    return 1;
}

int sock_is_multicast(const struct sockaddr *address)
{
    if (address->sa_family == AF_INET) {
        auto *in = reinterpret_cast<const sockaddr_in *>(address);
        uint32_t a = ntohl(in->sin_addr.s_addr);
        return a >= 0xE0000000u && a <= 0xEFFFFFFFu;
    }
    if (address->sa_family == AF_INET6) {
        auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        return in6->sin6_addr.s6_addr[0] == 0xFF;
    }
    return 0;
}
