// Untrusted bytes of the live-capture layer: read blocks walked record by
// record (as the NPF and AirVesk reads hand them over), address texts of
// the registry, UTF-16 names, and files whose version resource is read.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "packet/packet-int.h"
#include "packet/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t *body = data + 1;
    size_t left = size - 1;
    switch (data[0] % 4) {
    case 0: {
        // Every record handed out lies inside the block.
        std::vector<uint8_t> block(body, body + left);
        uint32_t at = 0;
        npf_record r;
        while (at < block.size() && npf_record_at(block.data() + at, static_cast<uint32_t>(block.size() - at), &r)) {
            if (r.data + r.captured_length > block.data() + block.size())
                abort();
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < r.captured_length; i++)
                sum = static_cast<uint8_t>(sum + r.data[i]);
            if (r.next == 0)
                abort();
            if (r.next > block.size() - at)
                break;
            at += r.next;
        }
        break;
    }
    case 1: {
        std::string text(reinterpret_cast<const char *>(body), left);
        uint32_t address;
        parse_dotted_quad(text.c_str(), &address);
        uint16_t *wide = widen_text(text.c_str());
        if (wide != nullptr) {
            free(narrow_text(wide));
            free(wide);
        }
        break;
    }
    case 2: {
        std::vector<uint16_t> wide(left / 2 + 1, 0);
        memcpy(wide.data(), body, left / 2 * 2);
        free(narrow_text(wide.data()));
        break;
    }
    default: {
        int fd = memfd_create("version", MFD_CLOEXEC);
        if (fd < 0)
            return 0;
        if (write(fd, body, left) == static_cast<ssize_t>(left)) {
            char path[64], text[64];
            snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
            read_file_version(path, text, sizeof text);
        }
        close(fd);
        break;
    }
    }
    return 0;
}
