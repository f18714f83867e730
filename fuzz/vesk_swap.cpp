// Pseudo-header swaps over arbitrary packets: the captured bytes sit in a
// buffer of exactly that size, so any touch beyond them is caught.
#include <stdint.h>
#include <string.h>

#include <vector>

#include "vesk-int.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    static const int linktypes[] = {113, 189, 220, 239};
    const int linktype = linktypes[data[0] & 3];
    uint32_t wire_length;
    memcpy(&wire_length, data + 1, 4);
    std::vector<unsigned char> packet(data + 5, data + size);
    vesk_packet_header header{0, 0, static_cast<uint32_t>(packet.size()), wire_length};
    swap_link_pseudo_header(linktype, &header, packet.empty() ? nullptr : packet.data());
    return 0;
}
