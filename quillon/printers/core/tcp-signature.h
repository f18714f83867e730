// Signature checks with the -M secret: the MD5 signature option of TCP
// (RFC 2385) and the HMAC-MD5 signature (RFC 2104) that some protocols
// carry inside their PDUs.
#ifndef QUILLON_PRINTERS_CORE_TCP_SIGNATURE_H
#define QUILLON_PRINTERS_CORE_TCP_SIGNATURE_H

#include <stddef.h>
#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// Verdicts.
#define SIG_VALID 0
#define SIG_INVALID 1
#define SIG_NO_MEMORY 2
#define SIG_UNCHECKED 3

// "valid", "invalid", "can't allocate memory", "unchecked".
extern const value_name signature_verdict_names[];

// Blanks, in the private copy of a PDU, what the signature does not cover.
// It gets the copy's counterpart of the caller's clear argument and must
// stay inside the copy.
typedef void (*signature_clear_fn)(uint8_t *position);

// The TCP MD5 signature of the segment at tcp_header (20 fixed bytes
// captured) against `received` (16 bytes): SIG_VALID, SIG_INVALID or
// SIG_UNCHECKED after a reason text ("snaplen too short, " and the like);
// SIG_NO_MEMORY when the digest could not be set up.
int tcp_verify_signature(print_context *ctx, const uint8_t *ip_header, const uint8_t *tcp_header,
                         const uint8_t *payload, uint32_t payload_length,
                         const uint8_t *received);

// The HMAC-MD5 of the PDU (with the 16 signature bytes zeroed and the
// clear function applied, in a copy) against the signature at
// `signature`. Both `signature` and `clear_arg` point into the PDU as
// captured; either lying outside the PDU gives SIG_UNCHECKED.
int signature_verify(print_context *ctx, const uint8_t *pdu, uint32_t pdu_length,
                     const uint8_t *signature, signature_clear_fn clear, const uint8_t *clear_arg);

// RFC 2104 HMAC-MD5 into digest[16]; false when libcrypto fails.
bool hmac_md5(const uint8_t *text, size_t text_length, const uint8_t *key, size_t key_length,
              uint8_t *digest);

#endif
