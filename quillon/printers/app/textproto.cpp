// FTP, SMTP, HTTP, RTSP and SIP: each one call of the engine's text-line
// printer with the protocol's name, request keywords and flags.
#include "printers/app/textproto.h"

#include "engine/names.h"

const char *const http_methods[] = {
    "GET",        "PUT",         "COPY",        "HEAD",        "LOCK",
    "MOVE",       "POLL",        "POST",        "BCOPY",       "BMOVE",
    "MKCOL",      "TRACE",       "LABEL",       "MERGE",       "DELETE",
    "SEARCH",     "UNLOCK",      "REPORT",      "UPDATE",      "NOTIFY",
    "BDELETE",    "CONNECT",     "OPTIONS",     "CHECKIN",     "PROPFIND",
    "CHECKOUT",   "CCM_POST",    "SUBSCRIBE",   "PROPPATCH",   "BPROPFIND",
    "BPROPPATCH", "UNCHECKOUT",  "MKACTIVITY",  "MKWORKSPACE", "UNSUBSCRIBE",
    "RPC_CONNECT", "VERSION-CONTROL", "BASELINE-CONTROL", nullptr,
};

const char *const rtsp_methods[] = {
    "DESCRIBE", "ANNOUNCE", "GET_PARAMETER", "OPTIONS", "PAUSE",    "PLAY",
    "RECORD",   "REDIRECT", "SETUP",         "SET_PARAMETER", "TEARDOWN", nullptr,
};

const char *const sip_methods[] = {
    "ACK",   "BYE",   "CANCEL",   "DO",     "INFO",      "INVITE", "MESSAGE", "NOTIFY", "OPTIONS",
    "PRACK", "QAUTH", "REFER",    "REGISTER", "SPRACK",  "SUBSCRIBE", "UPDATE", "PUBLISH", nullptr,
};

// FTP and SMTP have no keyword table: every segment prints.
void ftp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    txtproto_print(ctx, bytes, length, "ftp", nullptr, 0);
}

void smtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    txtproto_print(ctx, bytes, length, "smtp", nullptr, 0);
}

void http_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    txtproto_print(ctx, bytes, length, "http", http_methods, TXTPROTO_RESP_CODE_SECOND_TOKEN);
}

void rtsp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    txtproto_print(ctx, bytes, length, "rtsp", rtsp_methods, TXTPROTO_RESP_CODE_SECOND_TOKEN);
}

void sip_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    txtproto_print(ctx, bytes, length, "sip", sip_methods, TXTPROTO_RESP_CODE_SECOND_TOKEN);
}

void ftp_tcp_print(print_context *ctx, const port_payload *p) { ftp_print(ctx, p->bytes, p->length); }
void whois_tcp_print(print_context *ctx, const port_payload *p)
{
    txtproto_print(ctx, p->bytes, p->length, "whois", nullptr, 0);
}
void smtp_tcp_print(print_context *ctx, const port_payload *p) { smtp_print(ctx, p->bytes, p->length); }
void http_tcp_print(print_context *ctx, const port_payload *p) { http_print(ctx, p->bytes, p->length); }
void rtsp_tcp_print(print_context *ctx, const port_payload *p) { rtsp_print(ctx, p->bytes, p->length); }
void sip_udp_print(print_context *ctx, const port_payload *p) { sip_print(ctx, p->bytes, p->length); }
