// Helpers shared by the capture-file tests: temporary files, opening, and
// collecting every record of a handle.
#ifndef TESTS_VESK_FILES_UTIL_H
#define TESTS_VESK_FILES_UTIL_H

#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "savefile-int.h"
#include "vesk.h"

namespace files_test {

struct record {
    uint32_t seconds, fraction, captured, wire;
    std::vector<unsigned char> bytes;
};

inline std::string data_path(const std::string &name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

// A file in a fresh temporary directory, removed with the object.
class temp_file {
public:
    explicit temp_file(const std::string &name = "capture.vesk")
    {
        char dir_template[] = "/tmp/vesk-files-XXXXXX";
        dir_ = mkdtemp(dir_template);
        path_ = dir_ + "/" + name;
    }
    ~temp_file()
    {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    temp_file(const temp_file &) = delete;
    temp_file &operator=(const temp_file &) = delete;

    const std::string &path() const { return path_; }
    const char *c_str() const { return path_.c_str(); }

    void write(const std::vector<unsigned char> &bytes) const
    {
        FILE *f = fopen(path_.c_str(), "wb");
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    std::vector<unsigned char> read() const
    {
        std::vector<unsigned char> out;
        FILE *f = fopen(path_.c_str(), "rb");
        if (f == nullptr)
            return out;
        int c;
        while ((c = fgetc(f)) != EOF)
            out.push_back((unsigned char)c);
        fclose(f);
        return out;
    }

private:
    std::string dir_, path_;
};

inline void collect_callback(unsigned char *user, const vesk_packet_header *h, const unsigned char *bytes)
{
    auto *out = reinterpret_cast<std::vector<record> *>(user);
    out->push_back({h->ts_seconds, h->ts_microseconds, h->captured_length, h->wire_length,
                    std::vector<unsigned char>(bytes, bytes + h->captured_length)});
}

// Reads every record through the handle's read loop; the loop's result
// (0 at the end of the file, -1 on an error) goes to *status.
inline std::vector<record> read_all(vesk_t *handle, int *status = nullptr)
{
    std::vector<record> out;
    int rc = handle->read_op(handle, 0, collect_callback, reinterpret_cast<unsigned char *>(&out));
    if (status)
        *status = rc;
    return out;
}

// Little-endian byte building for hand-made files.
struct bytes_builder {
    std::vector<unsigned char> b;
    bool big = false;
    bytes_builder &u8(unsigned v)
    {
        b.push_back((unsigned char)v);
        return *this;
    }
    bytes_builder &u16(unsigned v)
    {
        if (big) {
            u8(v >> 8);
            u8(v);
        } else {
            u8(v);
            u8(v >> 8);
        }
        return *this;
    }
    bytes_builder &u32(uint32_t v)
    {
        if (big) {
            u16(v >> 16);
            u16(v & 0xFFFF);
        } else {
            u16(v & 0xFFFF);
            u16(v >> 16);
        }
        return *this;
    }
    bytes_builder &u64(uint64_t v)
    {
        if (big) {
            u32((uint32_t)(v >> 32));
            u32((uint32_t)v);
        } else {
            u32((uint32_t)v);
            u32((uint32_t)(v >> 32));
        }
        return *this;
    }
    bytes_builder &fill(size_t n, unsigned char c = 0)
    {
        b.insert(b.end(), n, c);
        return *this;
    }
    bytes_builder &raw(const std::vector<unsigned char> &v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

// Classic file header.
inline bytes_builder classic_header(uint32_t magic = CLASSIC_MAGIC_MICRO, unsigned major = 2, unsigned minor = 4,
                                    uint32_t snaplen = 65535, uint32_t linktype = 1, bool big = false)
{
    bytes_builder b;
    b.big = big;
    b.u32(magic).u16(major).u16(minor).u32(0).u32(0).u32(snaplen).u32(linktype);
    return b;
}

// Block-format pieces.
inline void ng_block(bytes_builder &out, uint32_t type, const std::vector<unsigned char> &body)
{
    uint32_t total = (uint32_t)(12 + body.size());
    out.u32(type).u32(total).raw(body).u32(total);
}

inline std::vector<unsigned char> ng_shb_body(bool big = false, unsigned major = 1, unsigned minor = 0)
{
    bytes_builder b;
    b.big = big;
    b.u32(NG_BYTE_ORDER_MAGIC).u16(major).u16(minor).u64(~0ull);
    return b.b;
}

inline std::vector<unsigned char> ng_idb_body(unsigned linktype, uint32_t snaplen,
                                              const std::vector<unsigned char> &options = {}, bool big = false)
{
    bytes_builder b;
    b.big = big;
    b.u16(linktype).u16(0).u32(snaplen).raw(options);
    return b.b;
}

inline std::vector<unsigned char> ng_epb_body(uint32_t iface, uint64_t t, uint32_t caplen, uint32_t wire,
                                              size_t data_bytes, bool big = false)
{
    bytes_builder b;
    b.big = big;
    b.u32(iface).u32((uint32_t)(t >> 32)).u32((uint32_t)t).u32(caplen).u32(wire);
    for (size_t i = 0; i < data_bytes; ++i)
        b.u8((unsigned)i);
    while (b.b.size() % 4)
        b.u8(0);
    return b.b;
}

// Start of a little-endian block file: a section and one Ethernet interface.
inline bytes_builder ng_start(uint32_t snaplen = 0, const std::vector<unsigned char> &options = {})
{
    bytes_builder out;
    ng_block(out, NG_BLOCK_SECTION_HEADER, ng_shb_body());
    ng_block(out, 1, ng_idb_body(1, snaplen, options));
    return out;
}

} // namespace files_test

#endif
