// Internet checksum, OSI Fletcher checksum, CRC-10 and IP protocol names.
#include "engine/checksum.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint16_t internet_checksum(const checksum_span *spans, int count)
{
    // Words are formed across span boundaries: an odd span's last byte
    // pairs with the next span's first byte. The sum is kept in 64 bits and
    // folded at the end, so no length overflows it.
    uint64_t sum = 0;
    bool have_high = false; // a byte is waiting for its partner
    uint8_t high = 0;
    for (int s = 0; s < count; s++) {
        const uint8_t *p = spans[s].ptr;
        uint32_t n = spans[s].len;
        uint32_t i = 0;
        if (have_high && n > 0) {
            sum += (uint32_t)(high << 8 | p[0]);
            have_high = false;
            i = 1;
        }
        for (; i + 1 < n; i += 2)
            sum += (uint32_t)(p[i] << 8 | p[i + 1]);
        if (i < n) {
            high = p[i];
            have_high = true;
        }
    }
    if (have_high)
        sum += (uint32_t)high << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    uint16_t host = (uint16_t)~sum;
    // Network order: the value read from memory as a host word.
    uint8_t bytes[2] = {(uint8_t)(host >> 8), (uint8_t)host};
    uint16_t out;
    memcpy(&out, bytes, 2);
    return out;
}

uint16_t checksum_should_be(uint16_t field, uint16_t sum)
{
    uint8_t bytes[2];
    memcpy(bytes, &sum, 2);
    uint32_t v = (uint32_t)field + (uint32_t)(bytes[0] << 8 | bytes[1]);
    v = (v & 0xffff) + (v >> 16);
    v = (v & 0xffff) + (v >> 16);
    return (uint16_t)v;
}

uint16_t osi_fletcher_checksum(const uint8_t *bytes, uint32_t offset, uint32_t length)
{
    // Reduced modulo 255 as it goes, so no length overflows the sums.
    uint32_t c0 = 0, c1 = 0;
    for (uint32_t i = 0; i < length; i++) {
        if (i != offset && i != offset + 1)
            c0 = (c0 + bytes[i]) % 255;
        c1 = (c1 + c0) % 255;
    }
    // The two bytes are (mul - c0 - c1) and (c1 - mul) modulo 255, each
    // in 1..255 (0 given as 255).
    int64_t mul = (int64_t)(uint32_t)(length - offset) * c0;
    int64_t x = (mul - c0 - c1) % 255;
    int64_t y = ((int64_t)c1 - mul) % 255;
    if (x <= 0)
        x += 255;
    if (y <= 0)
        y += 255;
    return (uint16_t)(((uint32_t)x & 0xff) << 8 | ((uint32_t)y & 0xff));
}

const uint16_t crc10_table[256] = {
    0x0000, 0x0233, 0x0255, 0x0066, 0x0299, 0x00aa, 0x00cc, 0x02ff,
    0x0301, 0x0132, 0x0154, 0x0367, 0x0198, 0x03ab, 0x03cd, 0x01fe,
    0x0031, 0x0202, 0x0264, 0x0057, 0x02a8, 0x009b, 0x00fd, 0x02ce,
    0x0330, 0x0103, 0x0165, 0x0356, 0x01a9, 0x039a, 0x03fc, 0x01cf,
    0x0062, 0x0251, 0x0237, 0x0004, 0x02fb, 0x00c8, 0x00ae, 0x029d,
    0x0363, 0x0150, 0x0136, 0x0305, 0x01fa, 0x03c9, 0x03af, 0x019c,
    0x0053, 0x0260, 0x0206, 0x0035, 0x02ca, 0x00f9, 0x009f, 0x02ac,
    0x0352, 0x0161, 0x0107, 0x0334, 0x01cb, 0x03f8, 0x039e, 0x01ad,
    0x00c4, 0x02f7, 0x0291, 0x00a2, 0x025d, 0x006e, 0x0008, 0x023b,
    0x03c5, 0x01f6, 0x0190, 0x03a3, 0x015c, 0x036f, 0x0309, 0x013a,
    0x00f5, 0x02c6, 0x02a0, 0x0093, 0x026c, 0x005f, 0x0039, 0x020a,
    0x03f4, 0x01c7, 0x01a1, 0x0392, 0x016d, 0x035e, 0x0338, 0x010b,
    0x00a6, 0x0295, 0x02f3, 0x00c0, 0x023f, 0x000c, 0x006a, 0x0259,
    0x03a7, 0x0194, 0x01f2, 0x03c1, 0x013e, 0x030d, 0x036b, 0x0158,
    0x0097, 0x02a4, 0x02c2, 0x00f1, 0x020e, 0x003d, 0x005b, 0x0268,
    0x0396, 0x01a5, 0x01c3, 0x03f0, 0x010f, 0x033c, 0x035a, 0x0169,
    0x0188, 0x03bb, 0x03dd, 0x01ee, 0x0311, 0x0122, 0x0144, 0x0377,
    0x0289, 0x00ba, 0x00dc, 0x02ef, 0x0010, 0x0223, 0x0245, 0x0076,
    0x01b9, 0x038a, 0x03ec, 0x01df, 0x0320, 0x0113, 0x0175, 0x0346,
    0x02b8, 0x008b, 0x00ed, 0x02de, 0x0021, 0x0212, 0x0274, 0x0047,
    0x01ea, 0x03d9, 0x03bf, 0x018c, 0x0373, 0x0140, 0x0126, 0x0315,
    0x02eb, 0x00d8, 0x00be, 0x028d, 0x0072, 0x0241, 0x0227, 0x0014,
    0x01db, 0x03e8, 0x038e, 0x01bd, 0x0342, 0x0171, 0x0117, 0x0324,
    0x02da, 0x00e9, 0x008f, 0x02bc, 0x0043, 0x0270, 0x0216, 0x0025,
    0x014c, 0x037f, 0x0319, 0x012a, 0x03d5, 0x01e6, 0x0180, 0x03b3,
    0x024d, 0x007e, 0x0018, 0x022b, 0x00d4, 0x02e7, 0x0281, 0x00b2,
    0x017d, 0x034e, 0x0328, 0x011b, 0x03e4, 0x01d7, 0x01b1, 0x0382,
    0x027c, 0x004f, 0x0029, 0x021a, 0x00e5, 0x02d6, 0x02b0, 0x0083,
    0x012e, 0x031d, 0x037b, 0x0148, 0x03b7, 0x0184, 0x01e2, 0x03d1,
    0x022f, 0x001c, 0x007a, 0x0249, 0x00b6, 0x0285, 0x02e3, 0x00d0,
    0x011f, 0x032c, 0x034a, 0x0179, 0x0386, 0x01b5, 0x01d3, 0x03e0,
    0x021e, 0x002d, 0x004b, 0x0278, 0x0087, 0x02b4, 0x02d2, 0x00e1,
};

uint16_t crc10_update(uint16_t accumulator, const uint8_t *bytes, size_t length)
{
    for (size_t i = 0; i < length; i++)
        accumulator = (uint16_t)(((accumulator & 3) << 8) ^ crc10_table[(accumulator >> 2) & 0xff] ^
                                 bytes[i]);
    return accumulator;
}

void crc10_table_check(void)
{
    uint16_t verify_crc10_table[256];
    for (unsigned i = 0; i < 256; i++) {
        uint16_t a = (uint16_t)(i << 2);
        for (int k = 0; k < 8; k++) {
            a = (uint16_t)(a << 1);
            if (a & 0x400)
                a ^= 0x633;
        }
        verify_crc10_table[i] = a;
    }
    if (memcmp(verify_crc10_table, crc10_table, sizeof(verify_crc10_table)) != 0) {
        fprintf(stderr, "Assertion failed: %s, file %s, line %d\n",
                "memcmp(verify_crc10_table, crc10_table, sizeof(verify_crc10_table)) == 0",
                "checksum", 108);
        abort();
    }
}

namespace {
const char *const ip_protocol_names[256] = {
    "hopopt", // 0
    "icmp", // 1
    "igmp", // 2
    "ggp", // 3
    "ipencap", // 4
    "st", // 5
    "tcp", // 6
    "cbt", // 7
    "egp", // 8
    "igp", // 9
    "bbn-rcc-mon", // 10
    "nvp-ii", // 11
    "pup", // 12
    "argus", // 13
    "emcon", // 14
    "xnet", // 15
    "chaos", // 16
    "udp", // 17
    "mux", // 18
    "dcn-meas", // 19
    "hmp", // 20
    "prm", // 21
    "xns-idp", // 22
    "trunk-1", // 23
    "trunk-2", // 24
    "leaf-1", // 25
    "leaf-2", // 26
    "rdp", // 27
    "irtp", // 28
    "iso-tp4", // 29
    "netblt", // 30
    "mfe-nsp", // 31
    "merit-inp", // 32
    "dccp", // 33
    "3pc", // 34
    "idpr", // 35
    "xtp", // 36
    "ddp", // 37
    "idpr-cmtp", // 38
    "tp++", // 39
    "il", // 40
    "ipv6", // 41
    "sdrp", // 42
    "ipv6-route", // 43
    "ipv6-frag", // 44
    "idrp", // 45
    "rsvp", // 46
    "gre", // 47
    "dsr", // 48
    "bna", // 49
    "esp", // 50
    "ah", // 51
    "i-nlsp", // 52
    "swipe", // 53
    "narp", // 54
    "mobile", // 55
    "tlsp", // 56
    "skip", // 57
    "ipv6-icmp", // 58
    "ipv6-nonxt", // 59
    "ipv6-opts", // 60
    nullptr, // 61
    "cftp", // 62
    nullptr, // 63
    "sat-expak", // 64
    "kryptolan", // 65
    "rvd", // 66
    "ippc", // 67
    nullptr, // 68
    "sat-mon", // 69
    "visa", // 70
    "ipcv", // 71
    "cpnx", // 72
    "rspf", // 73
    "wsn", // 74
    "pvp", // 75
    "br-sat-mon", // 76
    "sun-nd", // 77
    "wb-mon", // 78
    "wb-expak", // 79
    "iso-ip", // 80
    "vmtp", // 81
    "secure-vmtp", // 82
    "vines", // 83
    "ttp", // 84
    "nsfnet-igp", // 85
    "dgp", // 86
    "tcf", // 87
    "eigrp", // 88
    "ospf", // 89
    "sprite-rpc", // 90
    "larp", // 91
    "mtp", // 92
    "ax.25", // 93
    "ipip", // 94
    "micp", // 95
    "scc-sp", // 96
    "etherip", // 97
    "encap", // 98
    nullptr, // 99
    "gmtp", // 100
    "ifmp", // 101
    "pnni", // 102
    "pim", // 103
    "aris", // 104
    "scps", // 105
    "qnx", // 106
    "a/n", // 107
    "ipcomp", // 108
    "snp", // 109
    "compaq-peer", // 110
    "ipx-in-ip", // 111
    "vrrp", // 112
    "pgm", // 113
    nullptr, // 114
    "l2tp", // 115
    "ddx", // 116
    "iatp", // 117
    "stp", // 118
    "srp", // 119
    "uti", // 120
    "smp", // 121
    "sm", // 122
    "ptp", // 123
    "isis", // 124
    "fire", // 125
    "crtp", // 126
    "crudp", // 127
    "sscopmce", // 128
    "iplt", // 129
    "sps", // 130
    "pipe", // 131
    "sctp", // 132
    "fc", // 133
    "rsvp-e2e-ignore", // 134
    "mobility-header", // 135
    "udplite", // 136
    "mpls-in-ip", // 137
    "manet", // 138
    "hip", // 139
    "shim6", // 140
    "wesp", // 141
    "rohc", // 142
    nullptr, // 143
    nullptr, // 144
    nullptr, // 145
    nullptr, // 146
    nullptr, // 147
    nullptr, // 148
    nullptr, // 149
    nullptr, // 150
    nullptr, // 151
    nullptr, // 152
    nullptr, // 153
    nullptr, // 154
    nullptr, // 155
    nullptr, // 156
    nullptr, // 157
    nullptr, // 158
    nullptr, // 159
    nullptr, // 160
    nullptr, // 161
    nullptr, // 162
    nullptr, // 163
    nullptr, // 164
    nullptr, // 165
    nullptr, // 166
    nullptr, // 167
    nullptr, // 168
    nullptr, // 169
    nullptr, // 170
    nullptr, // 171
    nullptr, // 172
    nullptr, // 173
    nullptr, // 174
    nullptr, // 175
    nullptr, // 176
    nullptr, // 177
    nullptr, // 178
    nullptr, // 179
    nullptr, // 180
    nullptr, // 181
    nullptr, // 182
    nullptr, // 183
    nullptr, // 184
    nullptr, // 185
    nullptr, // 186
    nullptr, // 187
    nullptr, // 188
    nullptr, // 189
    nullptr, // 190
    nullptr, // 191
    nullptr, // 192
    nullptr, // 193
    nullptr, // 194
    nullptr, // 195
    nullptr, // 196
    nullptr, // 197
    nullptr, // 198
    nullptr, // 199
    nullptr, // 200
    nullptr, // 201
    nullptr, // 202
    nullptr, // 203
    nullptr, // 204
    nullptr, // 205
    nullptr, // 206
    nullptr, // 207
    nullptr, // 208
    nullptr, // 209
    nullptr, // 210
    nullptr, // 211
    nullptr, // 212
    nullptr, // 213
    nullptr, // 214
    nullptr, // 215
    nullptr, // 216
    nullptr, // 217
    nullptr, // 218
    nullptr, // 219
    nullptr, // 220
    nullptr, // 221
    nullptr, // 222
    nullptr, // 223
    nullptr, // 224
    nullptr, // 225
    nullptr, // 226
    nullptr, // 227
    nullptr, // 228
    nullptr, // 229
    nullptr, // 230
    nullptr, // 231
    nullptr, // 232
    nullptr, // 233
    nullptr, // 234
    nullptr, // 235
    nullptr, // 236
    nullptr, // 237
    nullptr, // 238
    nullptr, // 239
    nullptr, // 240
    nullptr, // 241
    nullptr, // 242
    nullptr, // 243
    nullptr, // 244
    nullptr, // 245
    nullptr, // 246
    nullptr, // 247
    nullptr, // 248
    nullptr, // 249
    nullptr, // 250
    nullptr, // 251
    nullptr, // 252
    "exptest-253", // 253
    "exptest-254", // 254
    "reserved", // 255
};
} // namespace

const char *ip_protocol_name(unsigned protocol) { return ip_protocol_names[protocol & 0xff]; }
