// Remote-capture messages: header, reply checks, payload reads, error
// messages and remote addresses.
#include "remote/rvesk-msg.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <netinet/in.h>

namespace {

void put(char *errbuf, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void put(char *errbuf, const char *fmt, ...)
{
    if (errbuf == nullptr)
        return;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(errbuf, VESK_ERRBUF_SIZE, fmt, ap);
    va_end(ap);
}

} // namespace

const char *rvesk_msg_type_name(unsigned type)
{
    static const char *const requests[] = {
        nullptr,
        "RVESK_MSG_ERROR",
        "RVESK_MSG_FINDALLIF_REQ",
        "RVESK_MSG_OPEN_REQ",
        "RVESK_MSG_STARTCAP_REQ",
        "RVESK_MSG_UPDATEFILTER_REQ",
        "RVESK_MSG_CLOSE",
        "RVESK_MSG_PACKET",
        "RVESK_MSG_AUTH_REQ",
        "RVESK_MSG_STATS_REQ",
        "RVESK_MSG_ENDCAP_REQ",
        "RVESK_MSG_SETSAMPLING_REQ",
    };
    static const char *const replies[] = {
        nullptr,
        nullptr,
        "RVESK_MSG_FINDALLIF_REPLY",
        "RVESK_MSG_OPEN_REPLY",
        "RVESK_MSG_STARTCAP_REPLY",
        "RVESK_MSG_UPDATEFILTER_REPLY",
        nullptr,
        nullptr,
        "RVESK_MSG_AUTH_REPLY",
        "RVESK_MSG_STATS_REPLY",
        "RVESK_MSG_ENDCAP_REPLY",
        "RVESK_MSG_SETSAMPLING_REPLY",
    };
    if (type < sizeof requests / sizeof requests[0])
        return requests[type];
    if (type >= RVESK_MSG_REPLY && type - RVESK_MSG_REPLY < sizeof replies / sizeof replies[0])
        return replies[type - RVESK_MSG_REPLY];
    return nullptr;
}

void rvesk_put16(unsigned char *p, uint16_t v)
{
    p[0] = (unsigned char)(v >> 8);
    p[1] = (unsigned char)v;
}

void rvesk_put32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

uint16_t rvesk_get16(const unsigned char *p) { return (uint16_t)((p[0] << 8) | p[1]); }

uint32_t rvesk_get32(const unsigned char *p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

void rvesk_make_header(unsigned char *out, uint8_t version, uint8_t type, uint16_t value, uint32_t plen)
{
    memset(out, 0, RVESK_HEADER_SIZE);
    out[0] = version;
    out[1] = type;
    rvesk_put16(out + 2, value);
    rvesk_put32(out + 4, plen);
}

int rvesk_read_header(vesk_socket s, struct rvesk_header *header, char *errbuf)
{
    unsigned char raw[RVESK_HEADER_SIZE];
    if (sock_recv(s, raw, sizeof raw, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR, errbuf, VESK_ERRBUF_SIZE) < 0)
        return -1;
    header->ver = raw[0];
    header->type = raw[1];
    header->value = rvesk_get16(raw + 2);
    header->plen = rvesk_get32(raw + 4);
    return 0;
}

int rvesk_check_version(vesk_socket s, uint8_t expected, const struct rvesk_header *header, char *errbuf)
{
    if (header->ver == expected)
        return 0;
    if (rvesk_skip_payload(s, header->plen, errbuf) < 0)
        return -1;
    put(errbuf, "Server sent us a message with version %u when we were expecting %u", header->ver, expected);
    return -1;
}

int rvesk_check_msg_type(vesk_socket s, uint8_t request_type, const struct rvesk_header *header,
                         int *error_code, char *errbuf)
{
    if (header->type == RVESK_MSG_ERROR) {
        if (error_code != nullptr)
            *error_code = header->value;
        rvesk_read_error_text(s, header->plen, errbuf);
        return -1;
    }
    if (header->type == (uint8_t)(request_type + RVESK_MSG_REPLY))
        return 0;
    if (rvesk_skip_payload(s, header->plen, errbuf) < 0)
        return -1;
    const char *request_name = rvesk_msg_type_name(request_type);
    const char *reply_name = rvesk_msg_type_name(header->type);
    if (request_name == nullptr)
        put(errbuf, "rvesk_check_msg_type called for request message with type %u", request_type);
    else if (reply_name != nullptr)
        put(errbuf, "%s message received in response to a %s message", reply_name, request_name);
    else
        put(errbuf, "Message of unknown type %u message received in response to a %s request", header->type,
            request_name);
    return -1;
}

int rvesk_receive_reply(vesk_socket s, uint8_t version, uint8_t request_type, struct rvesk_header *header,
                        char *errbuf)
{
    if (rvesk_read_header(s, header, errbuf) < 0)
        return -1;
    if (rvesk_check_version(s, version, header, errbuf) < 0)
        return -1;
    return rvesk_check_msg_type(s, request_type, header, nullptr, errbuf);
}

int rvesk_read_payload(vesk_socket s, void *buffer, uint32_t count, uint32_t *remaining, char *errbuf)
{
    if (count > *remaining) {
        put(errbuf, "Message payload is too short");
        return -1;
    }
    if (sock_recv(s, buffer, count, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR, errbuf, VESK_ERRBUF_SIZE) < 0)
        return -1;
    *remaining -= count;
    return 0;
}

int rvesk_skip_payload(vesk_socket s, uint32_t remaining, char *errbuf)
{
    return sock_skip(s, remaining, errbuf, VESK_ERRBUF_SIZE);
}

void rvesk_read_error_text(vesk_socket s, uint32_t plen, char *errbuf)
{
    char local[VESK_ERRBUF_SIZE];
    char *out = errbuf ? errbuf : local;
    uint32_t keep = plen < RVESK_ERROR_TEXT_MAX ? plen : RVESK_ERROR_TEXT_MAX - 1;
    char text[RVESK_ERROR_TEXT_MAX];
    if (keep > 0 && sock_recv(s, text, keep, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR, out, VESK_ERRBUF_SIZE) < 0)
        return;
    if (plen > keep && sock_skip(s, plen - keep, out, VESK_ERRBUF_SIZE) < 0)
        return;
    // The text may hold any bytes; a NUL inside simply ends it early.
    memcpy(out, text, keep);
    out[keep] = '\0';
}

int rvesk_send_error(vesk_socket s, uint8_t version, uint16_t code, const char *text, char *errbuf)
{
    size_t length = text ? strnlen(text, RVESK_ERROR_TEXT_MAX) : 0;
    unsigned char message[RVESK_HEADER_SIZE + RVESK_ERROR_TEXT_MAX];
    rvesk_make_header(message, version, RVESK_MSG_ERROR, code, (uint32_t)length);
    if (length > 0)
        memcpy(message + RVESK_HEADER_SIZE, text, length);
    return sock_send_all(s, message, RVESK_HEADER_SIZE + length, errbuf, VESK_ERRBUF_SIZE) == 0 ? 0 : -1;
}

uint32_t rvesk_filter_size(const bpf_program *program)
{
    return RVESK_FILTER_SIZE + program->length * RVESK_INSTRUCTION_SIZE;
}

int rvesk_convert_address(const unsigned char *record, struct sockaddr **out, socklen_t *length, char *errbuf)
{
    *out = nullptr;
    *length = 0;
    uint16_t family = rvesk_get16(record);
    bool v4 = family == 2 || family == 4096 || family == 4098;
    bool v6 = family == 10 || family == 22 || family == 23 || family == 24 || family == 26 || family == 7168 ||
              family == 7192 || family == 7196 || family == 7198;
    if (!v4 && !v6)
        return 0;
    if (v4) {
        auto *in = static_cast<sockaddr_in *>(calloc(1, sizeof(sockaddr_in)));
        if (in == nullptr) {
            put(errbuf, "malloc() failed: %s", strerror(errno));
            return -1;
        }
        in->sin_family = AF_INET;
        in->sin_port = htons(rvesk_get16(record + 2));
        memcpy(&in->sin_addr, record + 4, 4);
        *out = reinterpret_cast<sockaddr *>(in);
        *length = sizeof(sockaddr_in);
        return 0;
    }
    auto *in6 = static_cast<sockaddr_in6 *>(calloc(1, sizeof(sockaddr_in6)));
    if (in6 == nullptr) {
        put(errbuf, "malloc() failed: %s", strerror(errno));
        return -1;
    }
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(rvesk_get16(record + 2));
    in6->sin6_flowinfo = htonl(rvesk_get32(record + 4));
    memcpy(&in6->sin6_addr, record + 8, 16);
    in6->sin6_scope_id = rvesk_get32(record + 24);
    *out = reinterpret_cast<sockaddr *>(in6);
    *length = sizeof(sockaddr_in6);
    return 0;
}
