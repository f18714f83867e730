#include "packet/records.h"

#include <string.h>

extern "C" int npf_record_at(const uint8_t *at, uint32_t left, npf_record *record)
{
    const uint32_t minimum = sizeof(vesk_packet_header) + 2; // the header length field itself
    if (at == nullptr || left < minimum)
        return 0;
    vesk_packet_header header;
    memcpy(&header, at, sizeof header);
    uint16_t header_length;
    memcpy(&header_length, at + sizeof header, sizeof header_length);
    if (header_length < minimum || header_length > left)
        return 0;
    if (header.captured_length > left - header_length)
        return 0;
    record->header = reinterpret_cast<const vesk_packet_header *>(at);
    record->data = at + header_length;
    record->captured_length = header.captured_length;
    record->header_length = header_length;
    uint64_t next = (uint64_t{header_length} + header.captured_length + 3) & ~uint64_t{3};
    record->next = next > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(next);
    return 1;
}
