// Every fixture of the wireless printers at every captured length, with
// and without the dump after the link header, and with -e -v and -H: no
// read past the capture, no header length the dump cannot cut, and each
// cut shows its marker or prints what the whole frame prints.
#include <gtest/gtest.h>

#include "printer_support/sweep.h"
#include "quillon_printers_link/vectors/wireless_vectors.h"

namespace {

struct fixture {
    int dlt;
    const char *hex;
};

const fixture fixtures[] = {
    {DLT_IEEE802_11, vec::beacon},
    {DLT_IEEE802_11, vec::beacon_ibss},
    {DLT_IEEE802_11, vec::probe_req},
    {DLT_IEEE802_11, vec::probe_resp},
    {DLT_IEEE802_11, vec::assoc_req},
    {DLT_IEEE802_11, vec::assoc_resp},
    {DLT_IEEE802_11, vec::reassoc_req},
    {DLT_IEEE802_11, vec::reassoc_resp},
    {DLT_IEEE802_11, vec::auth_open_1},
    {DLT_IEEE802_11, vec::auth_open_2},
    {DLT_IEEE802_11, vec::auth_shared_2},
    {DLT_IEEE802_11, vec::auth_shared_3},
    {DLT_IEEE802_11, vec::auth_reserved},
    {DLT_IEEE802_11, vec::deauth},
    {DLT_IEEE802_11, vec::disas},
    {DLT_IEEE802_11, vec::atim},
    {DLT_IEEE802_11, vec::action_ba},
    {DLT_IEEE802_11, vec::ctrl_3},
    {DLT_IEEE802_11, vec::ctrl_7},
    {DLT_IEEE802_11, vec::ctrl_8},
    {DLT_IEEE802_11, vec::ctrl_9},
    {DLT_IEEE802_11, vec::ctrl_10},
    {DLT_IEEE802_11, vec::ctrl_11},
    {DLT_IEEE802_11, vec::ctrl_12},
    {DLT_IEEE802_11, vec::ctrl_13},
    {DLT_IEEE802_11, vec::ctrl_14},
    {DLT_IEEE802_11, vec::ctrl_15},
    {DLT_IEEE802_11, vec::data_tods},
    {DLT_IEEE802_11, vec::data_wds_qos},
    {DLT_IEEE802_11, vec::data_null},
    {DLT_IEEE802_11, vec::data_qos_null},
    {DLT_IEEE802_11, vec::data_wep},
    {DLT_IEEE802_11, vec::data_fcs},
    {DLT_IEEE802_11, vec::data_flags},
    {DLT_IEEE802_11_RADIO, vec::rt_basic},
    {DLT_IEEE802_11_RADIO, vec::rt_mcs},
    {DLT_IEEE802_11_RADIO, vec::rt_vht},
    {DLT_IEEE802_11_RADIO, vec::rt_ext},
    {DLT_PRISM_HEADER, vec::prism},
    {DLT_IEEE802_11_RADIO_AVS, vec::avs},
    {DLT_PPI, vec::ppi},
    {DLT_BLUETOOTH_HCI_H4_WITH_PHDR, vec::h4},
    // Built by hand: radiotap with every fixed-size field kind, XChannel,
    // a vendor namespace; the mesh control; the capture pseudo-headers.
    {DLT_IEEE802_11_RADIO, "0000 1600 907f0000 0102 3400 0500 0300 0f 01 30 05 0000 d4000000 66778899aabb"},
    {DLT_IEEE802_11_RADIO, "0000 1400 08000400 8509 a000 40010200 3c14 24 14 d4000000 66778899aabb"},
    {DLT_IEEE802_11_RADIO, "0000 1b00 040000c0 010000a0 20000000 0c 00 001122 01 0200 aabb c4 d4000000 66778899aabb"},
    {DLT_IEEE802_11, "8800 0000 00112233445566778899aabb001122334455 0000 0000 02 05 04030201 0a0b0c0d0e0f 1a1b1c1d1e1f aaaa03000000 0800 4500002000010000401166ca0a0000010a00000203e807d0000c1b5561626364"},
    {DLT_PPI, "0000 0800 c0000000 0000 0800 69000000 d4000000 66778899aabb"},
    {DLT_NFLOG, "0a 00 0001 0500 0100 aa000000 2c00 0900 60000000 0000 3b 40 00000000000000000000000000000001 00000000000000000000000000000002"},
    {DLT_IPNET, "01020000 00000020 00000000 00000000 01000000 02000000 4500002000010000401166ca0a0000010a00000203e807d0000c1b5561626364"},
    {DLT_SYMANTEC_FIREWALL, "000000000000 0800 000000000000000000000000000000000000000000000000000000000000000000000000 4500002000010000401166ca0a0000010a00000203e807d0000c1b5561626364"},
};

} // namespace

TEST(WirelessSweep, EveryCapturedLength)
{
    packet_options plain, x, ev, mesh;
    x.hex_dump = 1;
    ev.print_link_header = 1;
    ev.verbose = 2;
    mesh.mesh_header = 1;
    mesh.print_link_header = 1;
    mesh.hex_dump = 1;
    for (const fixture &f : fixtures) {
        std::vector<uint8_t> bytes = hex_bytes(f.hex);
        for (const packet_options *o : {&plain, &x, &ev, &mesh}) {
            sweep_rule r;
            // Two fixtures are themselves cut short.
            r.whole_unmarked = f.hex != vec::ctrl_7 && f.hex != vec::data_flags;
            expect_sweep(f.dlt, bytes, *o, r);
        }
    }
}

// A PKTAP header is 108 bytes, too long for a hex literal above.
TEST(WirelessSweep, Pktap)
{
    std::string hex = "6c000000 01000000 69000000" + std::string(2 * 96, '0') + "d4000000 66778899aabb";
    packet_options x;
    x.hex_dump = 1;
    for (const packet_options &o : {packet_options{}, x})
        expect_sweep(DLT_PKTAP, hex_bytes(hex.c_str()), o);
}
