// Capture-source strings: "file://path", "rvesk://device",
// "rvesk://[user@]host[:port]/device" and plain device names.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "remote/remote-int.h"

namespace {

void put_error(char *errbuf, const char *text)
{
    if (errbuf != nullptr)
        snprintf(errbuf, VESK_ERRBUF_SIZE, "%s", text);
}

// Copies `text` into an output of VESK_BUF_SIZE bytes; refuses what does
// not fit instead of cutting it.
bool put_output(char *out, const std::string &text, const char *what, char *errbuf)
{
    if (out == nullptr)
        return true;
    if (text.size() >= VESK_BUF_SIZE) {
        if (errbuf != nullptr)
            snprintf(errbuf, VESK_ERRBUF_SIZE, "The %s in the source string is too long (more than %d bytes)",
                     what, VESK_BUF_SIZE - 1);
        return false;
    }
    memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

int parse_source_url_inner(const char *source, source_url *out, char *errbuf)
{
    *out = source_url();
    const char *colon = strchr(source, ':');
    if (colon == nullptr || strncmp(colon, "://", 3) != 0) {
        out->path = source;
        return 0;
    }
    std::string scheme(source, (size_t)(colon - source));
    const char *rest = colon + 3;

    if (strcasecmp(scheme.c_str(), "file") == 0) {
        out->has_scheme = true;
        out->scheme = scheme;
        out->path = rest;
        return 0;
    }
    if (strcasecmp(scheme.c_str(), "rvesk") == 0 && strchr(rest, '/') == nullptr) {
        // rvesk://device names a local device.
        out->path = rest;
        return 0;
    }
    out->has_scheme = true;
    out->scheme = scheme;

    const char *slash = strchr(rest, '/');
    std::string authority = slash ? std::string(rest, (size_t)(slash - rest)) : std::string(rest);
    std::string hostpart = authority;
    // User information ends at the last at-sign: a host never holds one,
    // and a password that does must not spill into the host or the port.
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        out->has_user = true;
        out->user = authority.substr(0, at);
        hostpart = authority.substr(at + 1);
    }

    if (!hostpart.empty()) {
        size_t after_host;
        if (hostpart[0] == '[') {
            size_t close = hostpart.find(']');
            if (close == std::string::npos) {
                put_error(errbuf, "IP-literal in URL doesn't end with ]");
                return -1;
            }
            if (close + 1 < hostpart.size() && hostpart[close + 1] != ':') {
                put_error(errbuf, "Extra text after IP-literal in URL");
                return -1;
            }
            out->has_host = true;
            out->host = hostpart.substr(1, close - 1);
            after_host = close + 1;
        } else {
            size_t c = hostpart.find(':');
            out->has_host = true;
            out->host = hostpart.substr(0, c);
            after_host = c == std::string::npos ? hostpart.size() : c;
        }
        if (after_host < hostpart.size() && hostpart[after_host] == ':') {
            out->has_port = true;
            out->port = hostpart.substr(after_host + 1);
        }
    }
    out->path = slash ? std::string(slash + 1) : std::string();
    return 0;
}

} // namespace

int parse_source_url(const char *source, source_url *out, char *errbuf)
{
    try {
        return parse_source_url_inner(source, out, errbuf);
    } catch (const std::bad_alloc &) {
        if (errbuf != nullptr)
            snprintf(errbuf, VESK_ERRBUF_SIZE, "malloc: %s", strerror(ENOMEM));
        return -1;
    }
}

std::string host_without_userinfo(const char *host)
{
    const char *at = strrchr(host, '@');
    return at ? std::string(at + 1) : std::string(host);
}

std::string source_without_userinfo(const char *source)
{
    std::string s(source);
    size_t scheme_end = s.find("://");
    if (scheme_end == std::string::npos || s.find(':') != scheme_end)
        return s;
    size_t start = scheme_end + 3;
    size_t slash = s.find('/', start);
    size_t end = slash == std::string::npos ? s.size() : slash;
    size_t at = end > start ? s.rfind('@', end - 1) : std::string::npos;
    if (at == std::string::npos || at < start)
        return s;
    return s.substr(0, start) + s.substr(at + 1);
}

extern "C" VESK_API int vesk_createsrcstr(char *source, int type, const char *host, const char *port,
                                          const char *name, char *errbuf)
{
    try {
        std::string text;
        switch (type) {
        case VESK_SOURCE_FILE:
            text = "file://";
            if (name == nullptr || name[0] == '\0') {
                put_output(source, text, "source", nullptr);
                put_error(errbuf, "The file name cannot be NULL.");
                return -1;
            }
            text += name;
            break;
        case VESK_SOURCE_LOCAL:
            text = "rvesk://";
            if (name != nullptr)
                text += name;
            break;
        case VESK_SOURCE_REMOTE:
            text = "rvesk://";
            if (host == nullptr || host[0] == '\0') {
                put_output(source, text, "source", nullptr);
                put_error(errbuf, "The host name cannot be NULL.");
                return -1;
            }
            if (strchr(host, ':') != nullptr)
                text += std::string("[") + host + "]";
            else
                text += host;
            if (port != nullptr && port[0] != '\0')
                text += std::string(":") + port;
            text += "/";
            if (name != nullptr)
                text += name;
            break;
        default:
            put_error(errbuf, "The interface type is not valid.");
            return -1;
        }
        if (text.size() >= VESK_BUF_SIZE) {
            if (errbuf != nullptr)
                snprintf(errbuf, VESK_ERRBUF_SIZE, "The source string would be too long (more than %d bytes)",
                         VESK_BUF_SIZE - 1);
            return -1;
        }
        memcpy(source, text.c_str(), text.size() + 1);
        return 0;
    } catch (const std::bad_alloc &) {
        if (errbuf != nullptr)
            snprintf(errbuf, VESK_ERRBUF_SIZE, "malloc: %s", strerror(ENOMEM));
        return -1;
    }
}

extern "C" VESK_API int vesk_parsesrcstr(const char *source, int *type, char *host, char *port, char *name,
                                         char *errbuf)
{
    if (host != nullptr)
        host[0] = '\0';
    if (port != nullptr)
        port[0] = '\0';
    if (name != nullptr)
        name[0] = '\0';
    if (source == nullptr) {
        put_error(errbuf, "The source string cannot be NULL.");
        return -1;
    }
    try {
        source_url url;
        if (parse_source_url(source, &url, errbuf) != 0)
            return -1;
        int kind;
        if (!url.has_scheme) {
            if (!put_output(name, url.path, "device name", errbuf))
                return -1;
            kind = VESK_SOURCE_LOCAL;
        } else if (url.scheme == "rvesk") {
            std::string h;
            if (url.has_host)
                h = url.has_user ? url.user + "@" + url.host : url.host;
            if (!put_output(host, h, "host name", errbuf) ||
                !put_output(port, url.has_port ? url.port : std::string(), "port", errbuf) ||
                !put_output(name, url.path, "interface name", errbuf)) {
                if (host != nullptr)
                    host[0] = '\0';
                if (port != nullptr)
                    port[0] = '\0';
                return -1;
            }
            kind = VESK_SOURCE_REMOTE;
        } else if (url.scheme == "file") {
            if (!put_output(name, url.path, "file name", errbuf))
                return -1;
            kind = VESK_SOURCE_FILE;
        } else {
            if (!put_output(name, std::string(source), "device name", errbuf))
                return -1;
            kind = VESK_SOURCE_LOCAL;
        }
        if (type != nullptr)
            *type = kind;
        return 0;
    } catch (const std::bad_alloc &) {
        if (errbuf != nullptr)
            snprintf(errbuf, VESK_ERRBUF_SIZE, "malloc: %s", strerror(ENOMEM));
        return -1;
    }
}
