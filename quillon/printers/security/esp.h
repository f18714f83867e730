// IPsec ESP: the header printer, decryption with the -E secrets, and the
// security associations that the IKEv2 printer decrypts with too.
//
// The -E text (print_context.esp_secret, a heap copy the context owns) is
// parsed on the first ESP or ISAKMP packet into a list of `esp_sa`
// records; the text is then wiped, freed and set to null. Entries are
// split at '\n' and ',':
//
//     SPI@ADDRESS ALGORITHM:SECRET     one association
//     ALGORITHM:SECRET                 the default association
//     file PATH                        one entry per line of the file
//     ikev2 I|R 0xICOOKIE 0xRCOOKIE AUTHALG:SECRET ALGORITHM:SECRET
//
// ALGORITHM is an OpenSSL cipher name of a CBC cipher ("aes-128-cbc",
// "des-ede3-cbc", "3des", "blowfish", "cast"), optionally ending in
// "-hmac96" for a 12-byte integrity value at the end of each packet;
// SECRET is "0x" and hexadecimal digits, or the key's bytes as text.
#ifndef QUILLON_PRINTERS_SECURITY_ESP_H
#define QUILLON_PRINTERS_SECURITY_ESP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

struct evp_cipher_st;

// One security association; allocated one by one, kept for the run.
struct esp_sa {
    esp_sa *next;                 // list link
    int address_version;          // 4, 6, or 0 without an address
    uint8_t address[16];          // destination (IPv4 uses the first 4)
    uint32_t spi;                 // host order; 0 marks an IKEv2 record
    int initiator;                // IKEv2: 1 for an 'I' line
    uint8_t initiator_spi[8];     // IKEv2 cookies
    uint8_t responder_spi[8];
    const evp_cipher_st *cipher;  // the OpenSSL cipher
    int iv_length;                // of the cipher
    int icv_length;               // 0 or 12: integrity bytes at the end
    uint8_t key[256];             // zero beyond the secret
    int key_length;               // bytes of secret stored
};

// The ESP header at `bp` (`length` bytes on), inside the IPv4 or IPv6
// packet at `ip_header`: -1 when nothing beyond the header line can be
// decoded, else the bytes from the ESP header to the decrypted payload.
// On success *next_header gets the inner protocol and *trailer the bytes
// that follow the payload (padding, its two trailer bytes and the
// integrity value); either pointer may be null.
int esp_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header,
              int *next_header, int *trailer);

// The row of the IPv4 and IPv6 walks (security header 50).
int esp_ip_print(print_context *ctx, const ip_payload *p, int *next_header, int *trailer);

// Parses print_context.esp_secret into the list, once.
void esp_sa_list_build(print_context *ctx);

// IKEv2: decrypts [start + IV, end - ICV) in place with the association of
// the cookies and direction; 1 and decrypted_start and snapend set to the
// plaintext, else 0.
int esp_ikev2_decrypt(print_context *ctx, int initiator, const uint8_t *initiator_spi,
                      const uint8_t *responder_spi, const uint8_t *start, const uint8_t *end);

// The parser's steps (the entry's source name and line number go into
// the warnings).
void esp_sa_line_parse(print_context *ctx, char *entry, const char *source, unsigned line);
void esp_ikev2_line_parse(print_context *ctx, char *text, const char *source, unsigned line);
int esp_cipher_spec_parse(print_context *ctx, char *text, esp_sa *sa, const char *source,
                          unsigned line);
int esp_hex_to_bytes(print_context *ctx, uint8_t *out, unsigned capacity, const char *hex);
void esp_sa_list_add(print_context *ctx, const esp_sa *sa, int is_default);

// Wipes and frees the list and the default (tests and fuzzing, which make
// many contexts).
void esp_sa_list_free(print_context *ctx);

#endif
