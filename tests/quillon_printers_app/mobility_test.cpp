// Mobile IPv4's minimal forwarding header and the IPv6 Mobility Header,
// printed whole from raw IP packets; the messages come from scapy
// (vectors/make_mobility_m3ua_vectors.py), the short-option cases are written
// here.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const std::string ADDRS6 = "IP6 2001:db8::1 > 2001:db8::2: ";

// What follows the addresses of an IPv6 packet's line.
std::string after_addresses(const std::string &line)
{
    const std::string to = "2001:db8::2: ";
    size_t at = line.find(to);
    return at == std::string::npos ? line : line.substr(at + to.size());
}

const vector_row VECTORS[] = {
    {"BRR", "600000000008874020010db800000000000000000000000120010db80000000000000000000000023b00000068fb0000"},
    {"HoTI", "600000000010874020010db800000000000000000000000120010db80000000000000000000000023b01010057de00000102030405060708"},
    {"CoTI", "600000000010874020010db800000000000000000000000120010db80000000000000000000000023b010200169e00001112131415161718"},
    {"HoT", "600000000018874020010db800000000000000000000000120010db80000000000000000000000023b020300c53b000501020304050607082122232425262728"},
    {"CoT", "600000000018874020010db800000000000000000000000120010db80000000000000000000000023b02040043ba000611121314151617183132333435363738"},
    {"BU", "600000000028874020010db800000000000000000000000120010db80000000000000000000000023b0405006cf30007c00000030100031020010db80000000000000000000000090404000100020100"},
    {"BU_noflags", "600000000010874020010db800000000000000000000000120010db80000000000000000000000023b01050062e700080000000101020000"},
    {"BA", "600000000020874020010db800000000000000000000000120010db80000000000000000000000023b0306004125008000070003020200050100050c00000102030405060708090a"},
    {"BE", "600000000018874020010db800000000000000000000000120010db80000000000000000000000023b0207003329010020010db8000000000000000000000007"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

// A binding update (sequence 7, lifetime 3) whose 24-byte header ends with
// the 12 option bytes given.
bytes_t bu_with_options(const char *options)
{
    bytes_t mh = cat({{0x3b, 2, 5, 0}, be16(0), be16(7), {0, 0}, be16(3), hex_bytes(options)});
    return ipv6(135, mh, hex_bytes("20010db8000000000000000000000001"), hex_bytes("20010db8000000000000000000000002"));
}

} // namespace

TEST(Mobility, EveryMessageTypeWithAndWithoutVerbose)
{
    struct {
        const char *name;
        std::string plain, verbose;
    } cases[] = {
        {"BRR", "mobility: BRR", "mobility: BRR"},
        {"HoTI", "mobility: HoTI", "mobility: HoTI Home Init Cookie=01020304:05060708"},
        {"CoTI", "mobility: CoTI", "mobility: CoTI Care-of Init Cookie=11121314:15161718"},
        {"HoT", "mobility: HoT nonce id=0x5",
         "mobility: HoT nonce id=0x5 Home Init Cookie=01020304:05060708 Home Keygen Token=21222324:25262728"},
        {"CoT", "mobility: CoT nonce id=0x6",
         "mobility: CoT nonce id=0x6 Care-of Init Cookie=11121314:15161718 Care-of Keygen Token=31323334:35363738"},
        {"BU", "mobility: BU seq#=7 AH lifetime=12",
         "mobility: BU seq#=7 AH lifetime=12(padn)(alt-CoA: 2001:db8::9)(ni: ho=0x0001 co=0x0002)(padn)"},
        // No flag: nothing between the sequence number and the lifetime.
        {"BU_noflags", "mobility: BU seq#=8 lifetime=4", "mobility: BU seq#=8 lifetime=4(padn)"},
        {"BA", "mobility: BA status=0 K seq#=7 lifetime=12",
         "mobility: BA status=0 K seq#=7 lifetime=12(refresh: 20)(padn)(auth)"},
        {"BE", "mobility: BE status=1 homeaddr 2001:db8::7", "mobility: BE status=1 homeaddr 2001:db8::7"},
    };
    for (const auto &k : cases) {
        bytes_t p = vector(k.name);
        EXPECT_EQ(print_packet(RAW_IP, p, opts()), ADDRS6 + k.plain + "\n") << k.name;
        EXPECT_EQ(after_addresses(print_packet(RAW_IP, p, opts().v())), k.verbose + "\n") << k.name;
        // The old next-header number prints the same.
        bytes_t old = p;
        old[6] = 62;
        EXPECT_EQ(print_packet(RAW_IP, old, opts()), ADDRS6 + k.plain + "\n") << k.name;
    }
}

TEST(Mobility, OptionFieldsStayInsideTheirOption)
{
    // An option whose length byte is too small for its fields is cut,
    // never read from the options after it.
    struct {
        const char *options;
        std::string expect;
    } cases[] = {
        {"0302 0000 0106 000000000000", "(altcoa: trunc)[|MOBILITY]"},
        {"0402 0001 0106 000000000000", "(ni: trunc)[|MOBILITY]"},
        {"0200 0108 0000000000000000", "(refresh: trunc)[|MOBILITY]"},
        {"0506 000000000000 0102 0000", "(auth: trunc)[|MOBILITY]"},
        {"0902 aabb 0106 000000000000", "(type-0x09: len=2)(padn)"},
        {"00 00 0108 0000000000000000", "(pad1)(pad1)(padn)"},
        // An option running past the header.
        {"0106 000000000000 0108 0000", "(padn)[|MOBILITY]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(after_addresses(print_packet(RAW_IP, bu_with_options(k.options), opts().v())),
                  "mobility: BU seq#=7 lifetime=12" + k.expect + "\n")
            << k.options;
}

TEST(Mobility, HeaderLengthsAndUnknownTypes)
{
    bytes_t a = hex_bytes("20010db8000000000000000000000001"), b = hex_bytes("20010db8000000000000000000000002");
    // A HoTI of 8 bytes is too small.
    EXPECT_EQ(print_packet(RAW_IP, ipv6(135, hex_bytes("3b000100 00000000"), a, b), opts()),
              ADDRS6 + "(header length 8 is too small for type 1)[|MOBILITY]\n");
    // The last type with a minimum length (7, 24 bytes) and the first
    // past the table (8).
    EXPECT_EQ(print_packet(RAW_IP, ipv6(135, hex_bytes("3b000700 00000000"), a, b), opts()),
              ADDRS6 + "(header length 8 is too small for type 7)[|MOBILITY]\n");
    EXPECT_EQ(after_addresses(print_packet(RAW_IP, ipv6(135, hex_bytes("3b000800 00000000"), a, b), opts().v())),
              "mobility: type-#8 len=0\n");
    // Type 9: its name and the raw length byte.
    EXPECT_EQ(after_addresses(print_packet(RAW_IP, ipv6(135, cat({hex_bytes("3b030900"), zeros(28)}), a, b), opts().v())),
              "mobility: type-#9 len=3\n");
}

TEST(Mobility, TruncationSweep)
{
    for (const vector_row &v : VECTORS) {
        bytes_t p = hex_bytes(v.hex);
        auto lines = truncation_sweep(RAW_IP, p, opts().v());
        // Without the type byte: the marker; a later cut shows it too, or
        // prints what the whole message prints (a field not read).
        for (size_t n = 40; n < p.size(); n++) {
            if (n < 43) {
                EXPECT_NE(lines[n].find("[|MOBILITY]"), std::string::npos) << v.name << " at " << n << ": " << lines[n];
            } else if (lines[n].find("[|MOBILITY]") == std::string::npos) {
                EXPECT_EQ(lines[n], lines.back()) << v.name << " at " << n;
            }
        }
        EXPECT_EQ(lines.back().find("[|"), std::string::npos) << v.name;
    }
}

namespace {

// IPv4 protocol 55: the minimal forwarding header for protocol 6 to
// 10.2.2.2 (and from 10.1.1.1 with S), its checksum right unless
// `bad_sum`, then 4 bytes of payload.
bytes_t mobile(bool with_source, bool bad_sum)
{
    bytes_t h = cat({{6, (uint8_t)(with_source ? 0x80 : 0)}, be16(0), {10, 2, 2, 2}});
    if (with_source)
        h = cat({h, {10, 1, 1, 1}});
    put16(h, 2, (uint16_t)(ones_sum(h) ^ (bad_sum ? 0x0101 : 0)));
    return ipv4(55, cat({h, {0xde, 0xad, 0xbe, 0xef}}));
}

std::string after_mobile(const std::string &line)
{
    size_t at = line.find("mobile: ");
    return at == std::string::npos ? "(no mobile) " + line : line.substr(at);
}

} // namespace

TEST(MobileIp, HeaderChecksumAndK)
{
    EXPECT_EQ(after_mobile(print_packet(RAW_IP, mobile(false, false), opts())), "mobile: [] \n");
    EXPECT_EQ(after_mobile(print_packet(RAW_IP, mobile(true, false), opts().v())),
              "mobile: [S] 10.1.1.1 > 10.2.2.2 (oproto=6)\n");
    EXPECT_EQ(after_mobile(print_packet(RAW_IP, mobile(false, false), opts().v())), "mobile: [] > 10.2.2.2 (oproto=6)\n");
    bytes_t bad = mobile(true, true);
    uint16_t field = (uint16_t)(bad[22] << 8 | bad[23]);
    EXPECT_EQ(after_mobile(print_packet(RAW_IP, bad, opts())),
              "mobile: [S]  (bad checksum " + std::to_string(field) + ")\n");
    // -K: no check.
    EXPECT_EQ(after_mobile(print_packet(RAW_IP, bad, opts().K())), "mobile: [S] \n");
    // Fewer than 12 bytes captured, or a length below 8.
    bytes_t cut = mobile(true, false);
    EXPECT_EQ(after_mobile(print_packet(RAW_IP, cut, opts(), 31)), "(no mobile) IP 10.0.0.1 > 10.0.0.2: [|mobile]\n");
    auto lines = truncation_sweep(RAW_IP, cut, opts().v());
    for (size_t n = 20; n < 32; n++)
        EXPECT_NE(lines[n].find("[|mobile]"), std::string::npos) << n << ": " << lines[n];
}
