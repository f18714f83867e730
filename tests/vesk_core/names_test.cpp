// Link-type and time-stamp names, file link types, snapshot limits and the
// pseudo-header swaps.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "vesk-int.h"

namespace {

TEST(DatalinkNames, TableHas135DistinctRowsThatRoundTrip)
{
    std::set<int> numbers;
    std::set<std::string> names;
    int rows = 0;
    for (const datalink_name *row = datalink_names; row->name != nullptr; row++, rows++) {
        SCOPED_TRACE(row->name);
        EXPECT_TRUE(numbers.insert(row->dlt).second);
        EXPECT_TRUE(names.insert(row->name).second);
        ASSERT_NE(row->description, nullptr);
        EXPECT_NE(row->description[0], '\0');
        EXPECT_EQ(vesk_datalink_name_to_val(row->name), row->dlt);
        EXPECT_STREQ(vesk_datalink_val_to_name(row->dlt), row->name);
        EXPECT_EQ(vesk_datalink_val_to_description(row->dlt), row->description);
    }
    EXPECT_EQ(rows, 135);
}

TEST(DatalinkNames, Lookups)
{
    const struct {
        const char *name;
        int value;
    } by_name[] = {
        {"en10mb", 1}, {"EN10MB", 1}, {"En10Mb", 1}, {"DLT_EN10MB", -1}, {"EN10M", -1},
        {"EN10MBX", -1}, {"", -1}, {"linux_sll", 113}, {"nordic_ble", 272}, {"pfsync", 246},
        {"lINUX_evdev", 216},
    };
    for (const auto &c : by_name)
        EXPECT_EQ(vesk_datalink_name_to_val(c.name), c.value) << c.name;
    EXPECT_EQ(vesk_datalink_name_to_val(nullptr), -1);

    EXPECT_EQ(vesk_datalink_val_to_name(2), nullptr);
    EXPECT_EQ(vesk_datalink_val_to_name(-1), nullptr);
    EXPECT_EQ(vesk_datalink_val_to_name(270), nullptr);
    EXPECT_EQ(vesk_datalink_val_to_description(2), nullptr);
    const struct {
        int value;
        const char *name, *description;
    } by_value[] = {
        {0, "NULL", "BSD loopback"}, {1, "EN10MB", "Ethernet"}, {6, "IEEE802", "Token ring"},
        {12, "RAW", "Raw IP"}, {104, "C_HDLC", "Cisco HDLC"}, {105, "IEEE802_11", "802.11"},
        {113, "LINUX_SLL", "Linux cooked"}, {127, "IEEE802_11_RADIO", "802.11 plus radiotap header"},
        {143, "DOCSIS", "DOCSIS"}, {189, "USB_LINUX", "USB with Linux header"},
        {192, "PPI", "Per-Packet Information"}, {228, "IPV4", "Raw IPv4"}, {231, "DBUS", "D-Bus"},
        {239, "NFLOG", "Linux netfilter log messages"}, {249, "USBVESK", "USB with USBVesk header"},
        {258, "PKTAP", "Apple DLT_PKTAP"}, {267, "OPENFLOW", "OpenBSD DLT_OPENFLOW"},
    };
    for (const auto &c : by_value) {
        EXPECT_STREQ(vesk_datalink_val_to_name(c.value), c.name);
        EXPECT_STREQ(vesk_datalink_val_to_description(c.value), c.description);
    }
}

TEST(CasefoldStrcmp, FoldsAsciiAndLatin1Capitals)
{
    EXPECT_EQ(casefold_strcmp("AbC", "abc"), 0);
    EXPECT_EQ(casefold_strcmp("\xC1\xDA", "\xE1\xFA"), 0);
    EXPECT_NE(casefold_strcmp("\xC0", "\xE0"), 0); // outside the folded range
    EXPECT_NE(casefold_strcmp("\xDB", "\xFB"), 0);
    EXPECT_EQ(casefold_strcmp("a", "B"), 'a' - 'b');
    EXPECT_EQ(casefold_strcmp("ab", "a"), 'b');
    EXPECT_EQ(casefold_strcmp("a", "ab"), -'b');
    EXPECT_GT(casefold_strcmp("\xFF", "a"), 0); // bytes compare unsigned
}

TEST(TstampTypeNames, Lookups)
{
    const struct {
        const char *name, *description;
        int value;
    } rows[] = {
        {"host", "Host", 0},
        {"host_lowprec", "Host, low precision", 1},
        {"host_hiprec", "Host, high precision", 2},
        {"adapter", "Adapter", 3},
        {"adapter_unsynced", "Adapter, not synced with system time", 4},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(vesk_tstamp_type_name_to_val(r.name), r.value);
        EXPECT_STREQ(vesk_tstamp_type_val_to_name(r.value), r.name);
        EXPECT_STREQ(vesk_tstamp_type_val_to_description(r.value), r.description);
    }
    EXPECT_EQ(vesk_tstamp_type_name_to_val("ADAPTER"), 3);
    EXPECT_EQ(vesk_tstamp_type_name_to_val("hostx"), -1);
    EXPECT_EQ(vesk_tstamp_type_val_to_name(5), nullptr);
    EXPECT_EQ(vesk_tstamp_type_val_to_description(-1), nullptr);
}

TEST(FileLinktype, BothDirections)
{
    const struct {
        int dlt, file;
    } pairs[] = {
        {0, 0}, {1, 1}, {5, 5}, {10, 10}, {99, 99}, {50, 50}, {51, 51},
        {11, 100}, {12, 101}, {15, 102}, {16, 103},
        {104, 104}, {113, 113}, {273, 273},
    };
    for (const auto &p : pairs) {
        EXPECT_EQ(datalink_to_file_linktype(p.dlt), p.file) << p.dlt;
        EXPECT_EQ(file_linktype_to_datalink(p.file), p.dlt) << p.file;
    }
    // 106 lies in the range both sides share, so it reads back as itself.
    EXPECT_EQ(datalink_to_file_linktype(19), 106);
    EXPECT_EQ(file_linktype_to_datalink(106), 106);
    // Link types with no file number, and file numbers with no mapping.
    for (int dlt : {13, 14, 17, 18, 20, 49, 52, 98, 100, 101, 102, 103, 274, -1, 1000})
        EXPECT_EQ(datalink_to_file_linktype(dlt), -1) << dlt;
    for (int file : {13, 14, 17, 20, 49, 52, 98, 274, 1000, -5})
        EXPECT_EQ(file_linktype_to_datalink(file), file) << file;
}

TEST(SnaplenLimit, DbusIsLarger)
{
    EXPECT_EQ(snaplen_limit_for_linktype(231), 134217728u);
    for (int dlt : {0, 1, 230, 232, 999, -1})
        EXPECT_EQ(snaplen_limit_for_linktype(dlt), 262144u) << dlt;
}

// A packet with a guard area behind its captured bytes, so that a swap that
// reaches past them shows.
struct swap_case {
    const char *what;
    int linktype;
    uint32_t caplen, wirelen;
    std::vector<unsigned char> in, out; // out: the expected captured bytes
};

std::vector<unsigned char> bytes(std::initializer_list<int> list)
{
    std::vector<unsigned char> v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}

std::vector<unsigned char> seq(size_t n)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = static_cast<unsigned char>(i + 1);
    return v;
}

void run_swap(const swap_case &c)
{
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> buf = c.in;
    buf.resize(c.caplen + 64, 0xEE);
    vesk_packet_header h{0, 0, c.caplen, c.wirelen};
    swap_link_pseudo_header(c.linktype, &h, buf.data());
    std::vector<unsigned char> got(buf.begin(), buf.begin() + c.caplen);
    EXPECT_EQ(got, c.out);
    for (size_t i = c.caplen; i < buf.size(); i++)
        ASSERT_EQ(buf[i], 0xEE) << "byte " << i << " beyond the captured data changed";
}

std::vector<unsigned char> sll(int protocol, size_t n)
{
    std::vector<unsigned char> v = seq(n);
    v[14] = static_cast<unsigned char>(protocol >> 8);
    v[15] = static_cast<unsigned char>(protocol);
    return v;
}

std::vector<unsigned char> swapped_at(std::vector<unsigned char> v, std::initializer_list<std::pair<size_t, size_t>> fields)
{
    for (auto [off, size] : fields)
        std::reverse(v.begin() + static_cast<long>(off), v.begin() + static_cast<long>(off + size));
    return v;
}

TEST(SwapPseudoHeader, LinuxCooked)
{
    const std::vector<swap_case> cases = {
        {"CAN frame", 113, 20, 20, sll(12, 20), swapped_at(sll(12, 20), {{16, 4}})},
        {"CAN FD frame", 113, 24, 24, sll(13, 24), swapped_at(sll(13, 24), {{16, 4}})},
        {"18 captured bytes", 113, 18, 18, sll(12, 18), sll(12, 18)},
        {"short on the wire", 113, 20, 19, sll(12, 20), sll(12, 20)},
        {"not CAN", 113, 20, 20, sll(0x800, 20), sll(0x800, 20)},
        {"other link type", 1, 20, 20, sll(12, 20), sll(12, 20)},
    };
    for (const auto &c : cases)
        run_swap(c);
}

std::vector<unsigned char> usb(int transfer_type, size_t n)
{
    std::vector<unsigned char> v = seq(n < 10 ? 10 : n);
    v[9] = static_cast<unsigned char>(transfer_type);
    v.resize(n);
    return v;
}

TEST(SwapPseudoHeader, LinuxUsb)
{
    const std::initializer_list<std::pair<size_t, size_t>> head = {{0, 8}, {12, 2}, {16, 8}, {24, 4},
                                                                   {28, 4}, {32, 4}, {36, 4}};
    std::vector<unsigned char> bulk_full = swapped_at(usb(3, 48), head);
    std::vector<unsigned char> iso_full = swapped_at(swapped_at(usb(0, 48), head), {{40, 4}, {44, 4}});
    const std::vector<swap_case> cases = {
        {"bulk, 48 bytes", 189, 48, 48, usb(3, 48), bulk_full},
        {"isochronous, 48 bytes", 189, 48, 48, usb(0, 48), iso_full},
        {"stops at the first uncovered field", 189, 30, 30, usb(3, 30),
         swapped_at(usb(3, 30), {{0, 8}, {12, 2}, {16, 8}, {24, 4}})},
        {"7 bytes: nothing", 189, 7, 7, usb(3, 7), usb(3, 7)},
        {"isochronous, 42 bytes", 189, 42, 42, usb(0, 42), swapped_at(usb(0, 42), head)},
        {"padded form, bulk, 64 bytes", 220, 64, 64, usb(3, 64),
         swapped_at(swapped_at(usb(3, 64), head), {{48, 4}, {52, 4}, {56, 4}, {60, 4}})},
    };
    for (const auto &c : cases)
        run_swap(c);
}

TEST(SwapPseudoHeader, LinuxUsbDescriptorsBoundedByCapture)
{
    // Padded form, isochronous, a descriptor count of 1000 (in the writer's
    // order) but only one and a half descriptors captured.
    std::vector<unsigned char> in = usb(0, 64 + 24);
    uint32_t count = __builtin_bswap32(1000);
    memcpy(in.data() + 60, &count, 4);
    std::vector<unsigned char> out = swapped_at(in, {{0, 8}, {12, 2}, {16, 8}, {24, 4}, {28, 4}, {32, 4},
                                                     {36, 4}, {40, 4}, {44, 4}, {48, 4}, {52, 4}, {56, 4},
                                                     {60, 4}, {64, 4}, {68, 4}, {72, 4}, {80, 4}, {84, 4}});
    run_swap({"descriptors", 220, 88, 88, in, out});
}

TEST(SwapPseudoHeader, Nflog)
{
    // Header (family, version 0, resource id), then TLVs {length, type} in
    // the writer's (big-endian here, as seen by a little-endian reader)
    // order.
    std::vector<unsigned char> two_tlvs = bytes({2, 0, 0, 1, 0, 8, 0, 1, 0xA, 0xB, 0xC, 0xD, 0, 5, 0, 2, 1, 0, 0, 0});
    std::vector<unsigned char> two_tlvs_out =
        bytes({2, 0, 0, 1, 8, 0, 1, 0, 0xA, 0xB, 0xC, 0xD, 5, 0, 2, 0, 1, 0, 0, 0});
    // A first TLV that claims 2 bytes: its header is swapped, then the walk
    // ends (rounding 2 up to 4 first would step on into the next bytes).
    std::vector<unsigned char> short_tlv = bytes({2, 0, 0, 1, 0, 2, 0, 1, 0, 8, 0, 3});
    std::vector<unsigned char> short_tlv_out = bytes({2, 0, 0, 1, 2, 0, 1, 0, 0, 8, 0, 3});
    std::vector<unsigned char> version1 = bytes({2, 1, 0, 1, 0, 8, 0, 1});
    const std::vector<swap_case> cases = {
        {"two TLVs", 239, 20, 20, two_tlvs, two_tlvs_out},
        {"TLV length 2", 239, 12, 12, short_tlv, short_tlv_out},
        {"version 1", 239, 8, 8, version1, version1},
        {"TLV longer than the capture", 239, 12, 12, bytes({2, 0, 0, 1, 0, 12, 0, 1, 0, 4, 0, 3}),
         bytes({2, 0, 0, 1, 12, 0, 1, 0, 0, 4, 0, 3})},
        {"TLV longer than the wire", 239, 20, 11, two_tlvs, bytes({2, 0, 0, 1, 8, 0, 1, 0, 0xA, 0xB, 0xC, 0xD,
                                                                    0, 5, 0, 2, 1, 0, 0, 0})},
        {"3 bytes", 239, 3, 3, bytes({2, 0, 0}), bytes({2, 0, 0})},
    };
    for (const auto &c : cases)
        run_swap(c);
}

} // namespace
