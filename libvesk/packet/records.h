/* Walking the packet records of a driver read block. Each record is a
   packet header (seconds, microseconds, captured length, length on the
   wire), a 16-bit header length (the distance from the record's start to
   the packet bytes), 2 bytes of padding, then the captured bytes; the next
   record starts at the next multiple of 4 after them. */
#ifndef VESK_PACKET_RECORDS_H
#define VESK_PACKET_RECORDS_H

#include <stdint.h>

#include "vesk/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct npf_record {
    const vesk_packet_header *header; /* the record itself */
    const uint8_t *data;              /* the packet bytes */
    uint32_t captured_length;
    uint32_t header_length;
    uint32_t next;                    /* offset of the next record from this one */
} npf_record;

/* Takes the record at `at`, `left` bytes before the end of the block. 1 and
   `record` filled when it is whole; 0 at the end of the block or at a
   malformed record (header length too short or past the block, captured
   bytes past the block), where the walk must stop. `next` may reach past
   `left` for the last record. */
int npf_record_at(const uint8_t *at, uint32_t left, npf_record *record);

#ifdef __cplusplus
}
#endif

#endif
