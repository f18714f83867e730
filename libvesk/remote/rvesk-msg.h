/* Messages of the remote-capture protocol as the client builds, sends,
 * receives and checks them. All numbers on the wire are big-endian. */
#ifndef VESK_REMOTE_RVESK_MSG_H
#define VESK_REMOTE_RVESK_MSG_H

#include <stdint.h>
#include <sys/socket.h>

#include "remote/sockutils.h"
#include "vesk.h"

/* The one protocol version the client speaks. */
#define RVESK_PROTOCOL_VERSION 0

#define RVESK_DEFAULT_PORT "2002"
#define RVESK_DEFAULT_ACTIVE_PORT "2003"

/* Message types; a reply is its request's type plus RVESK_MSG_REPLY. */
#define RVESK_MSG_ERROR 1
#define RVESK_MSG_FINDALLIF_REQ 2
#define RVESK_MSG_OPEN_REQ 3
#define RVESK_MSG_STARTCAP_REQ 4
#define RVESK_MSG_UPDATEFILTER_REQ 5
#define RVESK_MSG_CLOSE 6
#define RVESK_MSG_PACKET 7
#define RVESK_MSG_AUTH_REQ 8
#define RVESK_MSG_STATS_REQ 9
#define RVESK_MSG_ENDCAP_REQ 10
#define RVESK_MSG_SETSAMPLING_REQ 11
#define RVESK_MSG_REPLY 0x80
#define RVESK_MSG_FINDALLIF_REPLY (RVESK_MSG_REPLY + RVESK_MSG_FINDALLIF_REQ)
#define RVESK_MSG_OPEN_REPLY (RVESK_MSG_REPLY + RVESK_MSG_OPEN_REQ)
#define RVESK_MSG_STARTCAP_REPLY (RVESK_MSG_REPLY + RVESK_MSG_STARTCAP_REQ)
#define RVESK_MSG_UPDATEFILTER_REPLY (RVESK_MSG_REPLY + RVESK_MSG_UPDATEFILTER_REQ)
#define RVESK_MSG_AUTH_REPLY (RVESK_MSG_REPLY + RVESK_MSG_AUTH_REQ)
#define RVESK_MSG_STATS_REPLY (RVESK_MSG_REPLY + RVESK_MSG_STATS_REQ)
#define RVESK_MSG_ENDCAP_REPLY (RVESK_MSG_REPLY + RVESK_MSG_ENDCAP_REQ)
#define RVESK_MSG_SETSAMPLING_REPLY (RVESK_MSG_REPLY + RVESK_MSG_SETSAMPLING_REQ)

/* Error codes carried in the value of an RVESK_MSG_ERROR. */
#define RVESK_ERR_ACTIVE_REFUSED 11 /* we refused or failed an active connection */
#define RVESK_ERR_WRONG_VERSION 17  /* the server does not speak the version asked */

/* STARTCAP flags. */
#define RVESK_STARTCAP_PROMISC 1
#define RVESK_STARTCAP_DATA_UDP 2
#define RVESK_STARTCAP_CLIENT_LISTENS 4

#define RVESK_FILTER_BPF 1

/* Sizes on the wire. */
#define RVESK_HEADER_SIZE 8
#define RVESK_PACKET_HEADER_SIZE 20
#define RVESK_AUTH_SIZE 8
#define RVESK_INTERFACE_SIZE 12
#define RVESK_ADDRESS_SIZE 128
#define RVESK_OPEN_REPLY_SIZE 8
#define RVESK_STARTCAP_REQ_SIZE 12
#define RVESK_STARTCAP_REPLY_SIZE 8
#define RVESK_FILTER_SIZE 8
#define RVESK_INSTRUCTION_SIZE 8
#define RVESK_STATS_SIZE 16
#define RVESK_SAMPLING_SIZE 8
/* Longest error text sent, and longest kept from a reply (with terminator). */
#define RVESK_ERROR_TEXT_MAX 256

/* Every request is assembled in one buffer of this size. */
#define RVESK_SEND_BUFFER_SIZE 64000

/* The message header, numbers in host order once read. */
struct rvesk_header {
    uint8_t ver;
    uint8_t type;
    uint16_t value;
    uint32_t plen;
};

/* Name of a message type, or NULL. */
const char *rvesk_msg_type_name(unsigned type);

/* Writes the 8 header bytes. */
void rvesk_make_header(unsigned char *out, uint8_t version, uint8_t type, uint16_t value, uint32_t plen);

/* Big-endian helpers for building and reading payloads. */
void rvesk_put16(unsigned char *p, uint16_t v);
void rvesk_put32(unsigned char *p, uint32_t v);
uint16_t rvesk_get16(const unsigned char *p);
uint32_t rvesk_get32(const unsigned char *p);

int rvesk_read_header(vesk_socket s, struct rvesk_header *header, char *errbuf);
int rvesk_check_version(vesk_socket s, uint8_t expected, const struct rvesk_header *header, char *errbuf);
int rvesk_check_msg_type(vesk_socket s, uint8_t request_type, const struct rvesk_header *header,
                         int *error_code, char *errbuf);
int rvesk_receive_reply(vesk_socket s, uint8_t version, uint8_t request_type, struct rvesk_header *header,
                        char *errbuf);
int rvesk_read_payload(vesk_socket s, void *buffer, uint32_t count, uint32_t *remaining, char *errbuf);
int rvesk_skip_payload(vesk_socket s, uint32_t remaining, char *errbuf);
void rvesk_read_error_text(vesk_socket s, uint32_t plen, char *errbuf);
int rvesk_send_error(vesk_socket s, uint8_t version, uint16_t code, const char *text, char *errbuf);

/* Appends a filter (the handle's program, or the accept-everything program
   when it has no instructions) to the send buffer at *offset. */
int rvesk_pack_filter(vesk_t *handle, char *sendbuf, int *offset, const bpf_program *program);
/* Size on the wire of the filter rvesk_pack_filter() would append. */
uint32_t rvesk_filter_size(const bpf_program *program);

/* Converts a remote address record (RVESK_ADDRESS_SIZE bytes). *out is set
   to a new address, or NULL when the family is not one we know; -1 only on
   allocation failure. */
int rvesk_convert_address(const unsigned char *record, struct sockaddr **out, socklen_t *length, char *errbuf);

#endif
