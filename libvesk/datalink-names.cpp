// Link-type and time-stamp-type names, the numbers link types are stored as
// in capture files, snapshot limits, and the byte-swapping of link-layer
// pseudo-headers written in the other byte order.
#include <stdint.h>
#include <string.h>

#include "vesk-int.h"

extern "C" const datalink_name datalink_names[] = {
    {"NULL", "BSD loopback", 0},
    {"EN10MB", "Ethernet", 1},
    {"IEEE802", "Token ring", 6},
    {"ARCNET", "BSD ARCNET", 7},
    {"SLIP", "SLIP", 8},
    {"PPP", "PPP", 9},
    {"FDDI", "FDDI", 10},
    {"ATM_RFC1483", "RFC 1483 LLC-encapsulated ATM", 11},
    {"RAW", "Raw IP", 12},
    {"SLIP_BSDOS", "BSD/OS SLIP", 15},
    {"PPP_BSDOS", "BSD/OS PPP", 16},
    {"ATM_CLIP", "Linux Classical IP over ATM", 19},
    {"PPP_SERIAL", "PPP over serial", 50},
    {"PPP_ETHER", "PPPoE", 51},
    {"SYMANTEC_FIREWALL", "Symantec Firewall", 99},
    {"C_HDLC", "Cisco HDLC", 104},
    {"IEEE802_11", "802.11", 105},
    {"FRELAY", "Frame Relay", 107},
    {"LOOP", "OpenBSD loopback", 108},
    {"ENC", "OpenBSD encapsulated IP", 109},
    {"LINUX_SLL", "Linux cooked", 113},
    {"LTALK", "Localtalk", 114},
    {"PFLOG", "OpenBSD pflog file", 117},
    {"PFSYNC", "Packet filter state syncing", 246},
    {"PRISM_HEADER", "802.11 plus Prism header", 119},
    {"IP_OVER_FC", "RFC 2625 IP-over-Fibre Channel", 122},
    {"SUNATM", "Sun raw ATM", 123},
    {"IEEE802_11_RADIO", "802.11 plus radiotap header", 127},
    {"ARCNET_LINUX", "Linux ARCNET", 129},
    {"JUNIPER_MLPPP", "Juniper Multi-Link PPP", 130},
    {"JUNIPER_MLFR", "Juniper Multi-Link Frame Relay", 131},
    {"JUNIPER_ES", "Juniper Encryption Services PIC", 132},
    {"JUNIPER_GGSN", "Juniper GGSN PIC", 133},
    {"JUNIPER_MFR", "Juniper FRF.16 Frame Relay", 134},
    {"JUNIPER_ATM2", "Juniper ATM2 PIC", 135},
    {"JUNIPER_SERVICES", "Juniper Advanced Services PIC", 136},
    {"JUNIPER_ATM1", "Juniper ATM1 PIC", 137},
    {"APPLE_IP_OVER_IEEE1394", "Apple IP-over-IEEE 1394", 138},
    {"MTP2_WITH_PHDR", "SS7 MTP2 with Pseudo-header", 139},
    {"MTP2", "SS7 MTP2", 140},
    {"MTP3", "SS7 MTP3", 141},
    {"SCCP", "SS7 SCCP", 142},
    {"DOCSIS", "DOCSIS", 143},
    {"LINUX_IRDA", "Linux IrDA", 144},
    {"IEEE802_11_RADIO_AVS", "802.11 plus AVS radio information header", 163},
    {"JUNIPER_MONITOR", "Juniper Passive Monitor PIC", 164},
    {"BACNET_MS_TP", "BACnet MS/TP", 165},
    {"PPP_PPPD", "PPP for pppd, with direction flag", 166},
    {"JUNIPER_PPPOE", "Juniper PPPoE", 167},
    {"JUNIPER_PPPOE_ATM", "Juniper PPPoE/ATM", 168},
    {"GPRS_LLC", "GPRS LLC", 169},
    {"GPF_T", "GPF-T", 170},
    {"GPF_F", "GPF-F", 171},
    {"JUNIPER_PIC_PEER", "Juniper PIC Peer", 174},
    {"ERF_ETH", "Ethernet with Endace ERF header", 175},
    {"ERF_POS", "Packet-over-SONET with Endace ERF header", 176},
    {"LINUX_LAPD", "Linux vISDN LAPD", 177},
    {"JUNIPER_ETHER", "Juniper Ethernet", 178},
    {"JUNIPER_PPP", "Juniper PPP", 179},
    {"JUNIPER_FRELAY", "Juniper Frame Relay", 180},
    {"JUNIPER_CHDLC", "Juniper C-HDLC", 181},
    {"MFR", "FRF.16 Frame Relay", 182},
    {"JUNIPER_VP", "Juniper Voice PIC", 183},
    {"A429", "Arinc 429", 184},
    {"A653_ICM", "Arinc 653 Interpartition Communication", 185},
    {"USB_FREEBSD", "USB with FreeBSD header", 186},
    {"BLUETOOTH_HCI_H4", "Bluetooth HCI UART transport layer", 187},
    {"IEEE802_16_MAC_CPS", "IEEE 802.16 MAC Common Part Sublayer", 188},
    {"USB_LINUX", "USB with Linux header", 189},
    {"CAN20B", "Controller Area Network (CAN) v. 2.0B", 190},
    {"IEEE802_15_4_LINUX", "IEEE 802.15.4 with Linux padding", 191},
    {"PPI", "Per-Packet Information", 192},
    {"IEEE802_16_MAC_CPS_RADIO", "IEEE 802.16 MAC Common Part Sublayer plus radio header", 193},
    {"JUNIPER_ISM", "Juniper Integrated Service Module", 194},
    {"IEEE802_15_4", "IEEE 802.15.4 with FCS", 195},
    {"SITA", "SITA pseudo-header", 196},
    {"ERF", "Endace ERF header", 197},
    {"RAIF1", "Ethernet with u10 Networks pseudo-header", 198},
    {"IPMB", "IPMB", 199},
    {"JUNIPER_ST", "Juniper Secure Tunnel", 200},
    {"BLUETOOTH_HCI_H4_WITH_PHDR", "Bluetooth HCI UART transport layer plus pseudo-header", 201},
    {"AX25_KISS", "AX.25 with KISS header", 202},
    {"IEEE802_15_4_NONASK_PHY", "IEEE 802.15.4 with non-ASK PHY data", 215},
    {"MPLS", "MPLS with label as link-layer header", 219},
    {"LINUX_EVDEV", "Linux evdev events", 216},
    {"USB_LINUX_MMAPPED", "USB with padded Linux header", 220},
    {"DECT", "DECT", 221},
    {"AOS", "AOS Space Data Link protocol", 222},
    {"WIHART", "WirelessHART", 223},
    {"FC_2", "Fibre Channel FC-2", 224},
    {"FC_2_WITH_FRAME_DELIMS", "Fibre Channel FC-2 with frame delimiters", 225},
    {"IPNET", "Solaris ipnet", 226},
    {"CAN_SOCKETCAN", "CAN-bus with SocketCAN headers", 227},
    {"IPV4", "Raw IPv4", 228},
    {"IPV6", "Raw IPv6", 229},
    {"IEEE802_15_4_NOFCS", "IEEE 802.15.4 without FCS", 230},
    {"DBUS", "D-Bus", 231},
    {"JUNIPER_VS", "Juniper Virtual Server", 232},
    {"JUNIPER_SRX_E2E", "Juniper SRX E2E", 233},
    {"JUNIPER_FIBRECHANNEL", "Juniper Fibre Channel", 234},
    {"DVB_CI", "DVB-CI", 235},
    {"MUX27010", "MUX27010", 236},
    {"STANAG_5066_D_PDU", "STANAG 5066 D_PDUs", 237},
    {"JUNIPER_ATM_CEMIC", "Juniper ATM CEMIC", 238},
    {"NFLOG", "Linux netfilter log messages", 239},
    {"NETANALYZER", "Ethernet with Hilscher netANALYZER pseudo-header", 240},
    {"NETANALYZER_TRANSPARENT", "Ethernet with netANALYZER pseudo-header, preamble and SFD", 241},
    {"IPOIB", "RFC 4391 IP-over-Infiniband", 242},
    {"MPEG_2_TS", "MPEG-2 transport stream", 243},
    {"NG40", "ng40 protocol tester Iub/Iur", 244},
    {"NFC_LLCP", "NFC LLCP PDUs with pseudo-header", 245},
    {"INFINIBAND", "InfiniBand", 247},
    {"SCTP", "SCTP", 248},
    {"USBVESK", "USB with USBVesk header", 249},
    {"RTAC_SERIAL", "Schweitzer Engineering Laboratories RTAC packets", 250},
    {"BLUETOOTH_LE_LL", "Bluetooth Low Energy air interface", 251},
    {"NETLINK", "Linux netlink", 253},
    {"BLUETOOTH_LINUX_MONITOR", "Bluetooth Linux Monitor", 254},
    {"BLUETOOTH_BREDR_BB", "Bluetooth Basic Rate/Enhanced Data Rate baseband packets", 255},
    {"BLUETOOTH_LE_LL_WITH_PHDR", "Bluetooth Low Energy air interface with pseudo-header", 256},
    {"PROFIBUS_DL", "PROFIBUS data link layer", 257},
    {"PKTAP", "Apple DLT_PKTAP", 258},
    {"EPON", "Ethernet with 802.3 Clause 65 EPON preamble", 259},
    {"IPMI_HPM_2", "IPMI trace packets", 260},
    {"ZWAVE_R1_R2", "Z-Wave RF profile R1 and R2 packets", 261},
    {"ZWAVE_R3", "Z-Wave RF profile R3 packets", 262},
    {"WATTSTOPPER_DLM", "WattStopper Digital Lighting Management (DLM) and Legrand Nitoo Open protocol packets", 263},
    {"ISO_14443", "ISO 14443 messages", 264},
    {"RDS", "IEC 62106 Radio Data System groups", 265},
    {"USB_DARWIN", "USB with Darwin header", 266},
    {"OPENFLOW", "OpenBSD DLT_OPENFLOW", 267},
    {"SDLC", "IBM SDLC frames", 268},
    {"TI_LLN_SNIFFER", "TI LLN sniffer frames", 269},
    {"VSOCK", "Linux vsock", 271},
    {"NORDIC_BLE", "Nordic Semiconductor Bluetooth LE sniffer frames", 272},
    {nullptr, nullptr, 0},
};

namespace {

struct tstamp_type_name {
    const char *name;
    const char *description;
    int type;
};

const tstamp_type_name tstamp_type_names[] = {
    {"host", "Host", VESK_TSTAMP_HOST},
    {"host_lowprec", "Host, low precision", VESK_TSTAMP_HOST_LOWPREC},
    {"host_hiprec", "Host, high precision", VESK_TSTAMP_HOST_HIPREC},
    {"adapter", "Adapter", VESK_TSTAMP_ADAPTER},
    {"adapter_unsynced", "Adapter, not synced with system time", VESK_TSTAMP_ADAPTER_UNSYNCED},
    {nullptr, nullptr, 0},
};

// Link types whose number in capture files differs from the handle's, or
// which have a file number at all below the shared range.
struct linktype_pair {
    int dlt;
    int file_linktype;
};

const linktype_pair linktype_map[] = {
    {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10},
    {99, 99}, {104, 104}, {50, 50}, {51, 51},
    {11, 100}, {12, 101}, {15, 102}, {16, 103}, {19, 106},
    {-1, -1},
};

// Numbers that are the same in handles and in files.
constexpr int shared_low = 104;
constexpr int shared_high = 273;

struct casefold {
    unsigned char map[256];
    constexpr casefold() : map()
    {
        for (int i = 0; i < 256; i++)
            map[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; c++)
            map[c] = static_cast<unsigned char>(c - 'A' + 'a');
        for (int c = 0xC1; c <= 0xDA; c++)
            map[c] = static_cast<unsigned char>(c + 0x20);
    }
};
constexpr casefold casefold_table;

void swap16(unsigned char *p)
{
    unsigned char t = p[0];
    p[0] = p[1];
    p[1] = t;
}

void swap32(unsigned char *p)
{
    unsigned char t = p[0];
    p[0] = p[3];
    p[3] = t;
    t = p[1];
    p[1] = p[2];
    p[2] = t;
}

void swap64(unsigned char *p)
{
    for (int i = 0; i < 4; i++) {
        unsigned char t = p[i];
        p[i] = p[7 - i];
        p[7 - i] = t;
    }
}

uint32_t load32(const unsigned char *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint16_t load16(const unsigned char *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

void swap_linux_sll(const vesk_packet_header *h, unsigned char *data)
{
    if (h->captured_length < 16 || h->wire_length < 16)
        return;
    unsigned protocol = (static_cast<unsigned>(data[14]) << 8) | data[15];
    if ((protocol == 12 || protocol == 13) && h->captured_length >= 20 && h->wire_length >= 20)
        swap32(data + 16); // CAN identifier
}

void swap_linux_usb(int linktype, const vesk_packet_header *h, unsigned char *data)
{
    const uint64_t caplen = h->captured_length;
    // Each field is swapped only when it lies wholly in the captured bytes;
    // the first field that does not ends the swap.
    struct field {
        unsigned offset;
        unsigned size;
    };
    static const field head[] = {{0, 8}, {12, 2}, {16, 8}, {24, 4}, {28, 4}, {32, 4}, {36, 4}};
    auto swap_field = [&](unsigned offset, unsigned size) {
        if (caplen < uint64_t(offset) + size)
            return false;
        if (size == 8)
            swap64(data + offset);
        else if (size == 4)
            swap32(data + offset);
        else
            swap16(data + offset);
        return true;
    };
    for (const field &f : head)
        if (!swap_field(f.offset, f.size))
            return;
    const bool isochronous = data[9] == 0;
    if (isochronous) {
        if (!swap_field(40, 4) || !swap_field(44, 4))
            return;
    }
    if (linktype != 220 || caplen < 52)
        return;
    if (!swap_field(48, 4) || !swap_field(52, 4) || !swap_field(56, 4) || !swap_field(60, 4))
        return;
    if (!isochronous)
        return;
    uint32_t count = load32(data + 60);
    uint64_t offset = 64;
    for (uint32_t i = 0; i < count; i++, offset += 16) {
        for (unsigned word = 0; word < 12; word += 4) {
            if (caplen < offset + word + 4)
                return;
            swap32(data + offset + word);
        }
    }
}

void swap_nflog(const vesk_packet_header *h, unsigned char *data)
{
    if (h->captured_length < 4 || h->wire_length < 4)
        return;
    if (data[1] != 0) // version
        return;
    uint32_t offset = 4;
    uint32_t caplen = h->captured_length - 4;
    uint32_t length = h->wire_length - 4;
    while (caplen >= 4) {
        swap16(data + offset);     // TLV length
        swap16(data + offset + 2); // TLV type
        uint32_t size = load16(data + offset);
        // A TLV shorter than its own header ends the walk; test before
        // rounding, or a length of 1 to 3 would round up to 4 and go on.
        if (size < 4)
            break;
        size = (size + 3u) & ~3u;
        if (size > caplen || size > length)
            break;
        offset += size;
        caplen -= size;
        length -= size;
    }
}

} // namespace

extern "C" int casefold_strcmp(const char *a, const char *b)
{
    const unsigned char *s1 = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *s2 = reinterpret_cast<const unsigned char *>(b);
    for (;; s1++, s2++) {
        int c1 = casefold_table.map[*s1];
        int c2 = casefold_table.map[*s2];
        if (c1 != c2)
            return c1 - c2;
        if (c1 == 0)
            return 0;
    }
}

extern "C" int vesk_datalink_name_to_val(const char *name)
{
    if (name == nullptr)
        return -1;
    for (const datalink_name *row = datalink_names; row->name != nullptr; row++)
        if (casefold_strcmp(row->name, name) == 0)
            return row->dlt;
    return -1;
}

extern "C" const char *vesk_datalink_val_to_name(int dlt)
{
    for (const datalink_name *row = datalink_names; row->name != nullptr; row++)
        if (row->dlt == dlt)
            return row->name;
    return nullptr;
}

extern "C" const char *vesk_datalink_val_to_description(int dlt)
{
    for (const datalink_name *row = datalink_names; row->name != nullptr; row++)
        if (row->dlt == dlt)
            return row->description;
    return nullptr;
}

extern "C" int vesk_tstamp_type_name_to_val(const char *name)
{
    if (name == nullptr)
        return -1;
    for (const tstamp_type_name *row = tstamp_type_names; row->name != nullptr; row++)
        if (casefold_strcmp(row->name, name) == 0)
            return row->type;
    return -1;
}

extern "C" const char *vesk_tstamp_type_val_to_name(int type)
{
    for (const tstamp_type_name *row = tstamp_type_names; row->name != nullptr; row++)
        if (row->type == type)
            return row->name;
    return nullptr;
}

extern "C" const char *vesk_tstamp_type_val_to_description(int type)
{
    for (const tstamp_type_name *row = tstamp_type_names; row->name != nullptr; row++)
        if (row->type == type)
            return row->description;
    return nullptr;
}

extern "C" int datalink_to_file_linktype(int dlt)
{
    if (dlt >= shared_low && dlt <= shared_high)
        return dlt;
    for (const linktype_pair *pair = linktype_map; pair->dlt != -1; pair++)
        if (pair->dlt == dlt)
            return pair->file_linktype;
    return -1;
}

extern "C" int file_linktype_to_datalink(int file_linktype)
{
    if (file_linktype >= shared_low && file_linktype <= shared_high)
        return file_linktype;
    for (const linktype_pair *pair = linktype_map; pair->dlt != -1; pair++)
        if (pair->file_linktype == file_linktype)
            return pair->dlt;
    return file_linktype;
}

extern "C" uint32_t snaplen_limit_for_linktype(int dlt)
{
    return dlt == 231 ? VESK_MAX_SNAPSHOT_DBUS : VESK_MAX_SNAPSHOT;
}

extern "C" void swap_link_pseudo_header(int linktype, const vesk_packet_header *header, unsigned char *data)
{
    switch (linktype) {
    case 113:
        swap_linux_sll(header, data);
        break;
    case 189:
    case 220:
        swap_linux_usb(linktype, header, data);
        break;
    case 239:
        swap_nflog(header, data);
        break;
    default:
        break;
    }
}
