// Internet checksum, OSI Fletcher checksum, CRC-10 and IP protocol names.
#ifndef QUILLON_ENGINE_CHECKSUM_H
#define QUILLON_ENGINE_CHECKSUM_H

#include <stddef.h>
#include <stdint.h>

// One piece of the byte string a checksum covers.
struct checksum_span {
    const uint8_t *ptr; // first byte
    uint32_t len;       // length in bytes
};

// RFC 1071 checksum over the spans as one byte string; in network order
// (stored as a 16-bit word it gives the checksum bytes). 0 when the data
// includes its own correct checksum.
uint16_t internet_checksum(const checksum_span *spans, int count);

// The value a checksum field (host order) should have held, given the
// result of internet_checksum over the data including that field.
uint16_t checksum_should_be(uint16_t field, uint16_t sum);

// The two checksum bytes (first byte high) that make the ISO 8473 Fletcher
// check of `length` bytes come out right; the field at `offset` counts as 0.
uint16_t osi_fletcher_checksum(const uint8_t *bytes, uint32_t offset, uint32_t length);

// CRC-10 of ATM OAM cells.
extern const uint16_t crc10_table[256];
uint16_t crc10_update(uint16_t accumulator, const uint8_t *bytes, size_t length);
// Recomputes the table; a difference ends the program.
void crc10_table_check(void);

// Lower-case keyword of an IP protocol number (low 8 bits), or null.
const char *ip_protocol_name(unsigned protocol);

#endif
