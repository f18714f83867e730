// Radio pseudo-headers in front of 802.11 frames: radiotap, AVS and Prism.
#include "printers/link/radio-headers.h"

#include "engine/aligned-reader.h"
#include "engine/reader.h"
#include "printers/link/ieee802_11-mgmt.h"
#include "printers/link/ieee802_11.h"

// IEEE 802.11n HT data rates in Mb/s by MCS index: 20 MHz long and short
// guard interval, 40 MHz long and short. 0.0 means no rate.
const float ht_rate_table[HT_RATE_COUNT][4] = {
    {6.5f, 7.2f, 13.5f, 15.0f}, // MCS 0
    {13.0f, 14.4f, 27.0f, 30.0f}, // MCS 1
    {19.5f, 21.7f, 40.5f, 45.0f}, // MCS 2
    {26.0f, 28.9f, 54.0f, 60.0f}, // MCS 3
    {39.0f, 43.3f, 81.0f, 90.0f}, // MCS 4
    {52.0f, 57.8f, 108.0f, 120.0f}, // MCS 5
    {58.5f, 65.0f, 121.5f, 135.0f}, // MCS 6
    {65.0f, 72.2f, 135.0f, 150.0f}, // MCS 7
    {13.0f, 14.4f, 27.0f, 30.0f}, // MCS 8
    {26.0f, 28.9f, 54.0f, 60.0f}, // MCS 9
    {39.0f, 43.3f, 81.0f, 90.0f}, // MCS 10
    {52.0f, 57.8f, 108.0f, 120.0f}, // MCS 11
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 12
    {104.0f, 115.6f, 216.0f, 240.0f}, // MCS 13
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 14
    {130.0f, 144.4f, 270.0f, 300.0f}, // MCS 15
    {19.5f, 21.7f, 40.5f, 45.0f}, // MCS 16
    {39.0f, 43.3f, 81.0f, 90.0f}, // MCS 17
    {58.5f, 65.0f, 121.5f, 135.0f}, // MCS 18
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 19
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 20
    {156.0f, 173.3f, 324.0f, 360.0f}, // MCS 21
    {175.5f, 195.0f, 364.5f, 405.0f}, // MCS 22
    {195.0f, 216.7f, 405.0f, 450.0f}, // MCS 23
    {26.0f, 28.9f, 54.0f, 60.0f}, // MCS 24
    {52.0f, 57.8f, 108.0f, 120.0f}, // MCS 25
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 26
    {104.0f, 115.6f, 216.0f, 240.0f}, // MCS 27
    {156.0f, 173.3f, 324.0f, 360.0f}, // MCS 28
    {208.0f, 231.1f, 432.0f, 480.0f}, // MCS 29
    {234.0f, 260.0f, 486.0f, 540.0f}, // MCS 30
    {260.0f, 288.9f, 540.0f, 600.0f}, // MCS 31
    {0.0f, 0.0f, 6.0f, 6.7f}, // MCS 32
    {39.0f, 43.3f, 81.0f, 90.0f}, // MCS 33
    {52.0f, 57.8f, 108.0f, 120.0f}, // MCS 34
    {65.0f, 72.2f, 135.0f, 150.0f}, // MCS 35
    {58.5f, 65.0f, 121.5f, 135.0f}, // MCS 36
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 37
    {97.5f, 108.3f, 202.5f, 225.0f}, // MCS 38
    {52.0f, 57.8f, 108.0f, 120.0f}, // MCS 39
    {65.0f, 72.2f, 135.0f, 150.0f}, // MCS 40
    {65.0f, 72.2f, 135.0f, 150.0f}, // MCS 41
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 42
    {91.0f, 101.1f, 189.0f, 210.0f}, // MCS 43
    {91.0f, 101.1f, 189.0f, 210.0f}, // MCS 44
    {104.0f, 115.6f, 216.0f, 240.0f}, // MCS 45
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 46
    {97.5f, 108.3f, 202.5f, 225.0f}, // MCS 47
    {97.5f, 108.3f, 202.5f, 225.0f}, // MCS 48
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 49
    {136.5f, 151.7f, 283.5f, 315.0f}, // MCS 50
    {136.5f, 151.7f, 283.5f, 315.0f}, // MCS 51
    {156.0f, 173.3f, 324.0f, 360.0f}, // MCS 52
    {65.0f, 72.2f, 135.0f, 150.0f}, // MCS 53
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 54
    {91.0f, 101.1f, 189.0f, 210.0f}, // MCS 55
    {78.0f, 86.7f, 162.0f, 180.0f}, // MCS 56
    {91.0f, 101.1f, 189.0f, 210.0f}, // MCS 57
    {104.0f, 115.6f, 216.0f, 240.0f}, // MCS 58
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 59
    {104.0f, 115.6f, 216.0f, 240.0f}, // MCS 60
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 61
    {130.0f, 144.4f, 270.0f, 300.0f}, // MCS 62
    {130.0f, 144.4f, 270.0f, 300.0f}, // MCS 63
    {143.0f, 158.9f, 297.0f, 330.0f}, // MCS 64
    {97.5f, 108.3f, 202.5f, 225.0f}, // MCS 65
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 66
    {136.5f, 151.7f, 283.5f, 315.0f}, // MCS 67
    {117.0f, 130.0f, 243.0f, 270.0f}, // MCS 68
    {136.5f, 151.7f, 283.5f, 315.0f}, // MCS 69
    {156.0f, 173.3f, 324.0f, 360.0f}, // MCS 70
    {175.5f, 195.0f, 364.5f, 405.0f}, // MCS 71
    {156.0f, 173.3f, 324.0f, 360.0f}, // MCS 72
    {175.5f, 195.0f, 364.5f, 405.0f}, // MCS 73
    {195.0f, 216.7f, 405.0f, 450.0f}, // MCS 74
    {195.0f, 216.7f, 405.0f, 450.0f}, // MCS 75
    {214.5f, 238.3f, 445.5f, 495.0f}, // MCS 76
};

const char *const ht_bandwidth_names[4] = {"20 MHz", "40 MHz", "20 MHz (L)", "20 MHz (U)"};

const char *const vht_bandwidth_names[32] = {
    "20 MHz",        "40 MHz",        "20 MHz (L)",    "20 MHz (U)",    "80 MHz",
    "80 MHz (L)",    "80 MHz (U)",    "80 MHz (LL)",   "80 MHz (LU)",   "80 MHz (UL)",
    "80 MHz (UU)",   "160 MHz",       "160 MHz (L)",   "160 MHz (U)",   "160 MHz (LL)",
    "160 MHz (LU)",  "160 MHz (UL)",  "160 MHz (UU)",  "160 MHz (LLL)", "160 MHz (LLU)",
    "160 MHz (LUL)", "160 MHz (LUU)", "160 MHz (ULL)", "160 MHz (ULU)", "160 MHz (UUL)",
    "160 MHz (UUU)", "unknown (26)",  "unknown (27)",  "unknown (28)",  "unknown (29)",
    "unknown (30)",  "unknown (31)",
};

namespace {

const char TRUNC[] = "[|802.11]";

// Radiotap field bits.
#define RT_TSFT 0
#define RT_FLAGS 1
#define RT_RATE 2
#define RT_CHANNEL 3
#define RT_FHSS 4
#define RT_DBM_ANTSIGNAL 5
#define RT_DBM_ANTNOISE 6
#define RT_LOCK_QUALITY 7
#define RT_TX_ATTENUATION 8
#define RT_DB_TX_ATTENUATION 9
#define RT_DBM_TX_POWER 10
#define RT_ANTENNA 11
#define RT_DB_ANTSIGNAL 12
#define RT_DB_ANTNOISE 13
#define RT_RX_FLAGS 14
#define RT_XCHANNEL 18
#define RT_MCS 19
#define RT_AMPDU_STATUS 20
#define RT_VHT 21
#define RT_NAMESPACE 29 // back to the radiotap namespace
#define RT_VENDOR_NAMESPACE 30
#define RT_EXT 31 // another presence word follows

// Flags field.
#define RT_F_CFP 0x01
#define RT_F_SHORTPRE 0x02
#define RT_F_WEP 0x04
#define RT_F_FRAG 0x08
#define RT_F_FCS 0x10
#define RT_F_DATAPAD 0x20
#define RT_F_BADFCS 0x40

// Channel flags.
#define CHAN_TURBO 0x00010
#define CHAN_CCK 0x00020
#define CHAN_OFDM 0x00040
#define CHAN_2GHZ 0x00080
#define CHAN_5GHZ 0x00100
#define CHAN_DYN 0x00400
#define CHAN_GFSK 0x00800
#define CHAN_HALF 0x04000
#define CHAN_QUARTER 0x08000
#define CHAN_HT20 0x10000
#define CHAN_HT40U 0x20000
#define CHAN_HT40D 0x40000

// MCS known and flags bits.
#define MCS_BANDWIDTH_KNOWN 0x01
#define MCS_MCS_INDEX_KNOWN 0x02
#define MCS_GUARD_INTERVAL_KNOWN 0x04
#define MCS_HT_FORMAT_KNOWN 0x08
#define MCS_FEC_TYPE_KNOWN 0x10
#define MCS_STBC_KNOWN 0x20
#define MCS_BANDWIDTH_MASK 0x03
#define MCS_BANDWIDTH_40 1
#define MCS_SHORT_GI 0x04
#define MCS_HT_GREENFIELD 0x08
#define MCS_FEC_LDPC 0x10
#define MCS_STBC_SHIFT 5

// VHT known bits.
#define VHT_GUARD_INTERVAL_KNOWN 0x0004
#define VHT_BANDWIDTH_KNOWN 0x0040
#define VHT_SHORT_GI 0x04

#define AVS_MIN_HDRLEN 8
#define PRISM_HDRLEN 144

// Bytes on the wire after a header of n bytes.
uint32_t after(uint32_t length, uint32_t n) { return length >= n ? length - n : 0; }

bool chan_has(uint32_t flags, uint32_t bits) { return (flags & bits) == bits; }

void print_mcs(const printer_out &out, uint8_t known, uint8_t flags, uint8_t index)
{
    if (known & MCS_MCS_INDEX_KNOWN) {
        float rate = 0.0f;
        if (index < HT_RATE_COUNT && (known & (MCS_BANDWIDTH_KNOWN | MCS_GUARD_INTERVAL_KNOWN))) {
            int bw40 = (flags & MCS_BANDWIDTH_MASK) == MCS_BANDWIDTH_40 ? 1 : 0;
            int sgi = (flags & MCS_SHORT_GI) ? 1 : 0;
            rate = ht_rate_table[index][bw40 * 2 + sgi];
        }
        if (rate != 0.0f)
            out("%.1f Mb/s MCS %u ", (double)rate, index);
        else
            out("MCS %u ", index);
    }
    if (known & MCS_BANDWIDTH_KNOWN)
        out("%s ", ht_bandwidth_names[flags & MCS_BANDWIDTH_MASK]);
    if (known & MCS_GUARD_INTERVAL_KNOWN)
        out("%s GI ", (flags & MCS_SHORT_GI) ? "short" : "long");
    if (known & MCS_HT_FORMAT_KNOWN)
        out("%s ", (flags & MCS_HT_GREENFIELD) ? "greenfield" : "mixed");
    if (known & MCS_FEC_TYPE_KNOWN)
        out("%s FEC ", (flags & MCS_FEC_LDPC) ? "LDPC" : "BCC");
    if (known & MCS_STBC_KNOWN)
        out("RX-STBC%u ", (flags >> MCS_STBC_SHIFT) & 0x03);
}

// Reads the listed fields in order; false when one does not fit.
bool read_u8s(aligned_reader *r, uint8_t *v, int n)
{
    for (int i = 0; i < n; i++)
        if (aligned_read_u8(r, &v[i]) != 0)
            return false;
    return true;
}

} // namespace

void print_chaninfo(print_context *ctx, uint16_t freq, uint32_t flags, uint32_t presentflags)
{
    printer_out out{ctx, "print_chaninfo"};
    out("%u MHz", freq);
    if (presentflags & (1u << RT_MCS)) {
        out(" 11n");
    } else {
        if (chan_has(flags, CHAN_2GHZ | CHAN_GFSK))
            out(" FHSS");
        if (chan_has(flags, CHAN_5GHZ | CHAN_OFDM)) {
            if (flags & CHAN_HALF)
                out(" 11a/10Mhz");
            else if (flags & CHAN_QUARTER)
                out(" 11a/5Mhz");
            else
                out(" 11a");
        }
        if (chan_has(flags, CHAN_2GHZ | CHAN_DYN) || chan_has(flags, CHAN_2GHZ | CHAN_OFDM)) {
            if (flags & CHAN_HALF)
                out(" 11g/10Mhz");
            else if (flags & CHAN_QUARTER)
                out(" 11g/5Mhz");
            else
                out(" 11g");
        } else if (chan_has(flags, CHAN_2GHZ | CHAN_CCK)) {
            out(" 11b");
        }
        if (flags & CHAN_TURBO)
            out(" Turbo");
    }
    if (flags & CHAN_HT20)
        out(" ht/20");
    else if (flags & CHAN_HT40D)
        out(" ht/40-");
    else if (flags & CHAN_HT40U)
        out(" ht/40+");
    out(" ");
}

int print_radiotap_field(print_context *ctx, aligned_reader *r, uint32_t bit, uint8_t *flags,
                         uint32_t presentflags)
{
    printer_out out{ctx, "print_radiotap_field"};
    bool ok = true;
    switch (bit) {
    case RT_TSFT: {
        uint64_t tsft;
        if ((ok = aligned_read_u64(r, &tsft) == 0))
            out("%lluus tsft ", (unsigned long long)tsft);
        break;
    }
    case RT_FLAGS: {
        uint8_t f;
        if ((ok = aligned_read_u8(r, &f) == 0)) {
            *flags = f;
            if (f & RT_F_CFP)
                out("cfp ");
            if (f & RT_F_SHORTPRE)
                out("short preamble ");
            if (f & RT_F_WEP)
                out("wep ");
            if (f & RT_F_FRAG)
                out("fragmented ");
            if (f & RT_F_BADFCS)
                out("bad-fcs ");
        }
        break;
    }
    case RT_RATE: {
        uint8_t rate;
        if ((ok = aligned_read_u8(r, &rate) == 0)) {
            if (rate >= 0x80 && rate <= 0x8f) {
                out("MCS %u ", rate & 0x7f);
            } else {
                text_out text(out);
                add_rate_text(text, rate);
                text.add(" Mb/s ", 6);
            }
        }
        break;
    }
    case RT_CHANNEL: {
        uint16_t freq, chflags;
        ok = aligned_read_u16(r, &freq) == 0 && aligned_read_u16(r, &chflags) == 0;
        // An XChannel field in the same word gives the channel instead.
        if (ok && !(presentflags & (1u << RT_XCHANNEL)))
            print_chaninfo(ctx, freq, chflags, presentflags);
        break;
    }
    case RT_FHSS: {
        uint8_t v[2];
        if ((ok = read_u8s(r, v, 2)))
            out("fhset %d fhpat %d ", v[0], v[1]);
        break;
    }
    case RT_DBM_ANTSIGNAL:
    case RT_DBM_ANTNOISE:
    case RT_DBM_TX_POWER: {
        uint8_t v;
        if ((ok = aligned_read_u8(r, &v) == 0)) {
            int dbm = (int8_t)v;
            if (bit == RT_DBM_ANTSIGNAL)
                out("%ddBm signal ", dbm);
            else if (bit == RT_DBM_ANTNOISE)
                out("%ddBm noise ", dbm);
            else
                out("%ddBm tx power ", dbm);
        }
        break;
    }
    case RT_LOCK_QUALITY: {
        uint16_t v;
        if ((ok = aligned_read_u16(r, &v) == 0))
            out("%u sq ", v);
        break;
    }
    case RT_TX_ATTENUATION: {
        uint16_t v;
        if ((ok = aligned_read_u16(r, &v) == 0))
            out("%d tx power ", -(int)v);
        break;
    }
    case RT_DB_TX_ATTENUATION: {
        uint16_t v;
        if ((ok = aligned_read_u16(r, &v) == 0))
            out("%ddB tx attenuation ", -(int)v);
        break;
    }
    case RT_ANTENNA: {
        uint8_t v;
        if ((ok = aligned_read_u8(r, &v) == 0))
            out("antenna %u ", v);
        break;
    }
    case RT_DB_ANTSIGNAL:
    case RT_DB_ANTNOISE: {
        uint8_t v;
        if ((ok = aligned_read_u8(r, &v) == 0))
            out(bit == RT_DB_ANTSIGNAL ? "%ddB signal " : "%ddB noise ", v);
        break;
    }
    case RT_RX_FLAGS: {
        uint16_t v;
        ok = aligned_read_u16(r, &v) == 0;
        break;
    }
    case RT_XCHANNEL: {
        uint32_t chflags;
        uint16_t freq;
        uint8_t v[2];
        ok = aligned_read_u32(r, &chflags) == 0 && aligned_read_u16(r, &freq) == 0 &&
             read_u8s(r, v, 2);
        if (ok)
            print_chaninfo(ctx, freq, chflags, presentflags);
        break;
    }
    case RT_MCS: {
        uint8_t v[3];
        if ((ok = read_u8s(r, v, 3)))
            print_mcs(out, v[0], v[1], v[2]);
        break;
    }
    case RT_AMPDU_STATUS: {
        uint32_t reference;
        uint16_t ampdu_flags;
        uint8_t v[2];
        ok = aligned_read_u32(r, &reference) == 0 && aligned_read_u16(r, &ampdu_flags) == 0 &&
             read_u8s(r, v, 2);
        break;
    }
    case RT_VHT: {
        uint16_t known, partial_aid;
        uint8_t v[8]; // flags, bandwidth, 4 MCS/NSS, coding, group id
        ok = aligned_read_u16(r, &known) == 0 && read_u8s(r, v, 8) &&
             aligned_read_u16(r, &partial_aid) == 0;
        if (!ok)
            break;
        uint8_t vflags = v[0], bandwidth = v[1], coding = v[6];
        for (unsigned i = 0; i < 4; i++) {
            uint8_t mcs_nss = v[2 + i];
            if ((mcs_nss & 0x0f) == 0)
                continue;
            out("User %u MCS %u ", i, mcs_nss >> 4);
            out("%s FEC ", (coding & (1u << i)) ? "LDPC" : "BCC");
        }
        if (known & VHT_BANDWIDTH_KNOWN)
            out("%s ", vht_bandwidth_names[bandwidth & 0x1f]);
        if (known & VHT_GUARD_INTERVAL_KNOWN)
            out("%s GI ", (vflags & VHT_SHORT_GI) ? "short" : "long");
        break;
    }
    default:
        // No size is known for this field, so nothing after it can be found.
        out("[bit %u] ", bit);
        return -1;
    }
    if (!ok) {
        out("%s", TRUNC);
        return -1;
    }
    return 0;
}

int radiotap_namespace_print(print_context *ctx, aligned_reader *r, uint8_t *flags,
                             uint32_t presentflags, uint32_t bit0)
{
    for (uint32_t bits = presentflags; bits != 0; bits &= bits - 1) {
        uint32_t position = (uint32_t)__builtin_ctz(bits);
        if (position >= RT_NAMESPACE)
            break;
        int rc = print_radiotap_field(ctx, r, bit0 + position, flags, presentflags);
        if (rc != 0)
            return rc;
    }
    return 0;
}

uint32_t ieee802_11_radio_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                                uint32_t caplen)
{
    printer_out out{ctx, "ieee802_11_radio_print"};
    packet_reader hdr = reader_of(ctx, bytes, caplen);
    uint16_t rtlen = 0;
    if (caplen < 8 || !rd_le16_at(&hdr, 2, &rtlen)) {
        out("%s", TRUNC);
        return caplen;
    }
    if (caplen < rtlen || !rd_has(&hdr, rtlen)) {
        out("%s", TRUNC);
        return caplen;
    }
    aligned_reader ar;
    aligned_reader_init(&ar, bytes, rtlen);

    // The presence words: each one with bit 31 set is followed by another.
    // The last word must lie inside the header.
    uint32_t last = 4; // offset of the last presence word
    uint32_t word = 0;
    while (last + 4 <= rtlen && rd_le32_at(&hdr, last, &word) && (word & (1u << RT_EXT)))
        last += 4;
    if (last + 4 > rtlen || aligned_reader_advance(&ar, last + 4) != 0) {
        out("%s", TRUNC);
        return caplen;
    }

    uint32_t bit0 = 0;
    bool vendor = false;
    uint32_t skip_length = 0;
    uint8_t flags = 0;
    for (uint32_t off = 4; off <= last; off += 4) {
        uint32_t presentflags = 0;
        rd_le32_at(&hdr, off, &presentflags);
        if (vendor) {
            if (aligned_reader_advance(&ar, skip_length) != 0)
                break;
            skip_length = 0;
        } else if (radiotap_namespace_print(ctx, &ar, &flags, presentflags, bit0) != 0) {
            break;
        }
        bool to_radiotap = presentflags & (1u << RT_NAMESPACE);
        bool to_vendor = presentflags & (1u << RT_VENDOR_NAMESPACE);
        if (!to_radiotap && !to_vendor) {
            bit0 += 32;
        } else if (to_radiotap && !to_vendor) {
            bit0 = 0;
            vendor = false;
            skip_length = 0;
        } else if (to_vendor && !to_radiotap) {
            bit0 = 0;
            vendor = true;
            // OUI, sub-namespace and skip length, aligned to 2.
            const uint8_t *at = aligned_reader_reserve(&ar, 2);
            uint8_t v[4];
            uint16_t skip = 0;
            if (at == nullptr || aligned_reader_advance(&ar, (uint32_t)(at - ar.cur)) != 0 ||
                !read_u8s(&ar, v, 4) || aligned_read_u16(&ar, &skip) != 0) {
                out("%s", TRUNC);
                continue;
            }
            skip_length = skip;
        }
    }

    int pad = (flags & RT_F_DATAPAD) ? 1 : 0;
    uint32_t fcslen = (flags & RT_F_FCS) ? 4 : 0;
    return rtlen + ieee802_11_print(ctx, bytes + rtlen, after(length, rtlen), caplen - rtlen, pad,
                                    fcslen);
}

uint32_t ieee802_11_avs_radio_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                                    uint32_t caplen)
{
    printer_out out{ctx, "ieee802_11_avs_radio_print"};
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint32_t hdrlen = 0;
    if (caplen < 8 || !rd_be32_at(&r, 4, &hdrlen) || hdrlen < AVS_MIN_HDRLEN ||
        caplen < hdrlen) {
        out("%s", TRUNC);
        return caplen;
    }
    return hdrlen + ieee802_11_print(ctx, bytes + hdrlen, after(length, hdrlen), caplen - hdrlen, 0, 0);
}

uint32_t ieee802_11_radio_if_print(print_context *ctx, const vesk_packet_header *h,
                                   const uint8_t *bytes)
{
    return ieee802_11_radio_print(ctx, bytes, h->wire_length, h->captured_length);
}

uint32_t ieee802_11_radio_avs_if_print(print_context *ctx, const vesk_packet_header *h,
                                       const uint8_t *bytes)
{
    return ieee802_11_avs_radio_print(ctx, bytes, h->wire_length, h->captured_length);
}

uint32_t prism_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "prism_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint32_t msgcode = 0;
    if (caplen < 4 || !rd_be32_at(&r, 0, &msgcode)) {
        out("%s", TRUNC);
        return caplen;
    }
    if (msgcode == 0x80211001 || msgcode == 0x80211002)
        return ieee802_11_avs_radio_print(ctx, bytes, length, caplen);
    if (caplen < PRISM_HDRLEN) {
        out("%s", TRUNC);
        return caplen;
    }
    return PRISM_HDRLEN + ieee802_11_print(ctx, bytes + PRISM_HDRLEN, after(length, PRISM_HDRLEN),
                                           caplen - PRISM_HDRLEN, 0, 0);
}
