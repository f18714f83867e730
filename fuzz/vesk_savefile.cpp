// Opens arbitrary bytes as a capture file (classic or block format) and
// reads every record: opening and reading must end with a result and a
// message, never a crash, a read past a buffer or a leak. Every byte handed
// out as packet data is read, so that a record pointing past its buffer is
// caught. Inputs of odd length are read with nanosecond precision.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "savefile-int.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Half the inputs come from a memory stream (read through stdio), half
    // from a descriptor (read straight, as files opened by name are).
    FILE *stream;
    if (size % 4 < 2 && size > 0) {
        stream = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    } else {
        int fd = memfd_create("capture", 0);
        if (fd < 0)
            return 0;
        if (size > 0 && write(fd, data, size) != (ssize_t)size) {
            close(fd);
            return 0;
        }
        lseek(fd, 0, SEEK_SET);
        stream = fdopen(fd, "rb");
        if (stream == nullptr) {
            close(fd);
            return 0;
        }
        setvbuf(stream, nullptr, _IONBF, 0);
    }
    if (stream == nullptr)
        return 0;
    unsigned precision = size % 2 ? VESK_TSTAMP_PRECISION_NANO : VESK_TSTAMP_PRECISION_MICRO;
    char errbuf[VESK_ERRBUF_SIZE];
    errbuf[0] = 0;
    vesk_t *handle = open_offline_common(stream, precision, errbuf);
    if (handle == nullptr) {
        // A refusal always says why.
        if (errbuf[0] == 0 || strlen(errbuf) >= VESK_ERRBUF_SIZE)
            __builtin_trap();
        fclose(stream);
        return 0;
    }

    unsigned sum = 0;
    vesk_packet_header *header;
    const unsigned char *bytes;
    int status;
    while ((status = vesk_next_ex(handle, &header, &bytes)) == 1) {
        if (header->captured_length > (uint32_t)handle->snapshot)
            __builtin_trap();
        for (uint32_t i = 0; i < header->captured_length; ++i)
            sum += bytes[i];
    }
    if (status == -1 && handle->errbuf[0] == 0)
        __builtin_trap();
    // Reading after the end or an error answers again.
    vesk_next_ex(handle, &header, &bytes);
    vesk_close(handle);
    return (int)(sum & 0);
}
