// The packet driver's dump mode: frames go to a classic capture file
// named by a UTF-16 path, until its size or packet limit is reached; the
// end signals the read event.
#include "platform/npf-driver.h"

#include <errno.h>
#include <stdio.h>

#include "platform/npf-driver-device.h"

namespace npf_driver {

namespace {

void end_dump(device &d)
{
    if (d.dump != nullptr) {
        fclose(d.dump);
        d.dump = nullptr;
    }
    d.dump_ended = true;
    if (d.read_event >= 0) {
        npf_event_set(d.read_event);
        d.event_signalled = true;
    }
}

} // namespace

void dump_packet(device &d, const record_header &h, const uint8_t *data)
{
    if (d.dump == nullptr || d.dump_ended)
        return;
    uint64_t size = 16 + h.captured_length;
    if (d.dump_max_size != 0 && d.dump_bytes + size > d.dump_max_size) {
        end_dump(d);
        return;
    }
    uint32_t head[4] = {h.seconds, h.microseconds, h.captured_length, h.wire_length};
    if (fwrite(head, sizeof head, 1, d.dump) != 1 || fwrite(data, 1, h.captured_length, d.dump) != h.captured_length) {
        end_dump(d);
        return;
    }
    d.dump_bytes += size;
    d.dump_packets++;
    if (d.dump_max_packets != 0 && d.dump_packets >= d.dump_max_packets)
        end_dump(d);
}

namespace {

std::string utf16_path(const uint8_t *bytes, uint32_t size)
{
    std::string out;
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        uint32_t c = bytes[i] | (bytes[i + 1] << 8);
        if (c == 0)
            break;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < size) {
            uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

uint32_t dump_link_type(uint32_t arp_type)
{
    switch (arp_type) {
    case ARPHRD_IEEE802_TR:
    case ARPHRD_IEEE802:
        return 6;
    case ARPHRD_FDDI:
        return 10;
    case ARPHRD_ARCNET:
        return 7;
    case ARPHRD_ATM:
        return 11;
    default:
        return 1;
    }
}

} // namespace

int open_dump(device &d, const uint8_t *in, uint32_t in_size)
{
    if (in == nullptr || in_size < 2)
        return fail(EINVAL);
    std::string path = utf16_path(in, in_size);
    if (path.empty())
        return fail(EINVAL);
    FILE *file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        return fail(errno);
    struct {
        uint32_t magic;
        uint16_t major, minor;
        int32_t zone;
        uint32_t sigfigs, snaplen, linktype;
    } header = {0xa1b2c3d4u, 2, 4, 0, 0, dump_snapshot, dump_link_type(d.arp_type)};
    static_assert(sizeof header == 24, "classic file header");
    if (fwrite(&header, sizeof header, 1, file) != 1) {
        int code = errno;
        fclose(file);
        return fail(code);
    }
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.dump != nullptr)
        fclose(d.dump);
    d.dump = file;
    d.dump_bytes = sizeof header;
    d.dump_packets = 0;
    d.dump_ended = false;
    return 1;
}

} // namespace npf_driver
