// Line-oriented text protocols: FTP (TCP 21), whois (TCP 43), SMTP (TCP
// 25), HTTP (TCP 80 and 8080), RTSP (TCP 554 and 8554) and SIP (UDP
// 5060). BEEP is in beep.h, syslog in syslog.h.
#ifndef QUILLON_PRINTERS_APP_TEXTPROTO_H
#define QUILLON_PRINTERS_APP_TEXTPROTO_H

#include <stdint.h>

#include "engine/dispatch.h"

// Null-ended request keywords, matched without regard to ASCII case.
extern const char *const http_methods[];
extern const char *const rtsp_methods[];
extern const char *const sip_methods[];

void ftp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void smtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void http_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void rtsp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void sip_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void ftp_tcp_print(print_context *ctx, const port_payload *p);
void whois_tcp_print(print_context *ctx, const port_payload *p);
void smtp_tcp_print(print_context *ctx, const port_payload *p);
void http_tcp_print(print_context *ctx, const port_payload *p);
void rtsp_tcp_print(print_context *ctx, const port_payload *p);
void sip_udp_print(print_context *ctx, const port_payload *p);

#endif
