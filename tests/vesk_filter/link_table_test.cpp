// Every row of the link-type table through the filter compiler: where the
// link header, its type field, the link payload and the network layer
// start, and the program "ip" compiles to. A changed offset of any link
// type changes a row here.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "filter/gencode-prims.h"
#include "filter/gencode.h"
#include "vesk-int.h"

namespace {

std::string offset_text(uint32_t v) { return v == OFFSET_NONE ? "-" : std::to_string(v); }

std::string header_text(const header_offset &h) { return offset_text(h.fixed_part) + (h.is_variable ? "+v" : ""); }

// "link L type T payload P net N nosnap S" for link type `dlt`.
std::string offsets_of(int dlt)
{
    vesk_t handle{};
    handle.linktype = dlt;
    handle.snapshot = 65535;
    compile_context cx{};
    cx.handle = &handle;
    init_link_offsets(&cx, &handle);
    return "link " + header_text(cx.link_header) + " type " + header_text(cx.link_type_field) + " payload " +
           header_text(cx.link_payload) + " net " + offset_text(cx.network_offset) + " nosnap " +
           offset_text(cx.network_offset_nosnap);
}

// The unoptimised program of `text`, one instruction after another, or
// the compiler's error.
std::string program_of(int dlt, const char *text)
{
    vesk_t handle{};
    handle.adapter_handle = VESK_INVALID_HANDLE;
    handle.linktype = dlt;
    handle.snapshot = 65535;
    handle.activated = 1;
    bpf_program p{};
    if (vesk_compile(&handle, &p, text, 0, 0xffffff00) != 0)
        return std::string("error: ") + handle.errbuf;
    std::string out;
    for (uint32_t i = 0; i < p.length; i++) {
        char *line = bpf_image(&p.instructions[i], int(i));
        std::string s = line;
        s = s.substr(s.find(')') + 2);
        for (char &c : s)
            c = c == '\t' ? ' ' : c;
        while (s.find("  ") != std::string::npos)
            s.erase(s.find("  "), 1);
        out += (i ? "; " : "") + s;
    }
    vesk_freecode(&p);
    return out;
}

struct link_row {
    int dlt;
    const char *offsets; // from offsets_of; "-" none, "+v" variable at run time
    const char *ip;      // the program of "ip", or the compiler's error
};

// In the order of the link-type table.
const link_row ROWS[] = {
    {0, "link 0 type 0 payload 4 net 0 nosnap 0",
     "ld [0]; jeq #0x2000000 jt 2 jf 3; ret #65535; ret #0"},
    {1, "link 0 type 12 payload 14 net 0 nosnap 3",
     "ldh [12]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {6, "link 0 type 14 payload 14 net 8 nosnap 3",
     "ldh [20]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {7, "link 0 type 2 payload 6 net 0 nosnap 0",
     "ldb [2]; jeq #0xd4 jt 4 jf 2; ldb [2]; jeq #0xf0 jt 4 jf 5; ret #65535; ret #0"},
    {8, "link 0 type - payload 16 net 0 nosnap 0",
     "ldb [0]; and #0xf0; jeq #0x40 jt 3 jf 4; ret #65535; ret #0"},
    {9, "link 0 type 2 payload 4 net 0 nosnap 0",
     "ldh [2]; jeq #0x21 jt 2 jf 3; ret #65535; ret #0"},
    {10, "link 0 type 13 payload 13 net 8 nosnap 3",
     "ldh [19]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {11, "link 0 type 0 payload 0 net 8 nosnap 3",
     "ldh [6]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {12, "link 0 type - payload 0 net 0 nosnap 0",
     "ldb [0]; and #0xf0; jeq #0x40 jt 3 jf 4; ret #65535; ret #0"},
    {15, "link 0 type - payload 24 net 0 nosnap 0",
     "ldb [0]; and #0xf0; jeq #0x40 jt 3 jf 4; ret #65535; ret #0"},
    {16, "link 0 type 5 payload 24 net 0 nosnap 0",
     "ldh [5]; jeq #0x21 jt 6 jf 2; ldh [5]; jeq #0x2d jt 6 jf 4; ldh [5]; jeq #0x2f jt 6 jf 7; ret #65535; ret #0"},
    {19, "link 0 type 0 payload 0 net 8 nosnap 3",
     "ldh [6]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {50, "link 0 type 2 payload 4 net 0 nosnap 0",
     "ldh [2]; jeq #0x21 jt 2 jf 3; ret #65535; ret #0"},
    {51, "link 0 type 6 payload 8 net 0 nosnap 0",
     "ldh [6]; jeq #0x21 jt 2 jf 3; ret #65535; ret #0"},
    {99, "link 0 type 6 payload 44 net 0 nosnap 0",
     "ldh [6]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {104, "link 0 type 2 payload 4 net 0 nosnap 0",
     "ldh [2]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {105, "link 0 type 24 payload 0+v net 8 nosnap 3",
     "ldx #0x0; txa ; add #24; st M[0]; ldb [x + 0]; jset #0x8 jt 6 jf 11; jset #0x4 jt 11 jf 7; jset #0x80 jt 8 jf 11; ld M[0]; add #2; st M[0]; ldb [0]; jset #0x4 jt 19 jf 13; ldb [0]; jset #0x8 jt 15 jf 19; ldx M[0]; ldh [x + 6]; jeq #0x800 jt 18 jf 19; ret #65535; ret #0"},
    {107, "link 0 type - payload 0 net 0 nosnap 0",
     "ldh [2]; jeq #0x3cc jt 2 jf 3; ret #65535; ret #0"},
    {108, "link 0 type 0 payload 4 net 0 nosnap 0",
     "ld [0]; jeq #0x2 jt 2 jf 3; ret #65535; ret #0"},
    {109, "link 0 type 0 payload 12 net 0 nosnap 0",
     "ld [0]; jeq #0x2000000 jt 2 jf 3; ret #65535; ret #0"},
    {113, "link 0 type 14 payload 16 net 0 nosnap 0",
     "ldh [14]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {114, "link 0 type - payload 0 net 0 nosnap 0",
     "ld #0x1; jeq #0x0 jt 2 jf 3; ret #65535; ret #0"},
    {117, "link 0 type - payload - net - nosnap -",
     "error: OpenBSD pflog file link-layer type filtering not implemented"},
    {246, "link 0 type - payload 4 net 0 nosnap 0",
     "error: PFSYNC link-layer type filtering not implemented"},
    {119, "link 0+v type 24 payload 0+v net 8 nosnap 3",
     "ld [0]; and #0xfffff000; jeq #0x80211000 jt 3 jf 5; ld [4]; ja 6; ld #0x90; st M[1]; tax ; txa ; add #24; st M[0]; ldb [x + 0]; jset #0x8 jt 13 jf 18; jset #0x4 jt 18 jf 14; jset #0x80 jt 15 jf 18; ld M[0]; add #2; st M[0]; ldx M[1]; ldb [x + 0]; jset #0x4 jt 28 jf 21; ldx M[1]; ldb [x + 0]; jset #0x8 jt 24 jf 28; ldx M[0]; ldh [x + 6]; jeq #0x800 jt 27 jf 28; ret #65535; ret #0"},
    {122, "link 0 type 16 payload 16 net 8 nosnap 3",
     "ldh [22]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {123, "link 0 type 4 payload 4 net 8 nosnap 3",
     "ldb [0]; and #0xf; jeq #0x2 jt 3 jf 6; ldh [10]; jeq #0x800 jt 5 jf 6; ret #65535; ret #0"},
    {127, "link 0+v type 24 payload 0+v net 8 nosnap 3",
     "ldb [3]; lsh #8; tax ; ldb [2]; or x; st M[1]; tax ; txa ; add #24; st M[0]; ldb [x + 0]; jset #0x8 jt 12 jf 31; jset #0x4 jt 31 jf 13; jset #0x80 jt 14 jf 17; ld M[0]; add #2; st M[0]; ld [4]; jset #0x2000000 jt 19 jf 31; jset #0x80 jt 31 jf 20; jset #0x1000000 jt 21 jf 23; ldb [16]; ja 24; ldb [8]; jset #0x20 jt 25 jf 31; ld M[0]; sub x; add #3; and #0xfffffffc; add x; st M[0]; ldx M[1]; ldb [x + 0]; jset #0x4 jt 41 jf 34; ldx M[1]; ldb [x + 0]; jset #0x8 jt 37 jf 41; ldx M[0]; ldh [x + 6]; jeq #0x800 jt 40 jf 41; ret #65535; ret #0"},
    {129, "link 0 type 4 payload 8 net 0 nosnap 0",
     "ldb [4]; jeq #0xd4 jt 4 jf 2; ldb [4]; jeq #0xf0 jt 4 jf 5; ret #65535; ret #0"},
    {130, "link 0 type 4 payload 4 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {131, "link 0 type 4 payload 4 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {132, "link 0 type 6 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {133, "link 0 type 6 payload 12 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {134, "link 0 type 4 payload 4 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {135, "link 0 type 8 payload 8 net 0 nosnap 10",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {136, "link 0 type 12 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {137, "link 0 type 4 payload 4 net 0 nosnap 10",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {138, "link 0 type 16 payload 18 net 0 nosnap 0",
     "ldh [16]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {139, "link 0 type - payload - net - nosnap -",
     "error: MTP2 link-layer type filtering not implemented"},
    {140, "link 0 type - payload - net - nosnap -",
     "error: MTP2 link-layer type filtering not implemented"},
    {141, "link 0 type - payload - net - nosnap -",
     "error: SS7 MTP3 link-layer type filtering not implemented"},
    {142, "link 0 type - payload - net - nosnap -",
     "error: SS7 SCCP link-layer type filtering not implemented"},
    {143, "link 0 type - payload - net - nosnap -",
     "error: DOCSIS link-layer type filtering not implemented"},
    {144, "link 0 type - payload - net - nosnap -",
     "error: IrDA link-layer type filtering not implemented"},
    {163, "link 0+v type 24 payload 0+v net 8 nosnap 3",
     "ld [4]; st M[1]; tax ; txa ; add #24; st M[0]; ldb [x + 0]; jset #0x8 jt 8 jf 13; jset #0x4 jt 13 jf 9; jset #0x80 jt 10 jf 13; ld M[0]; add #2; st M[0]; ldx M[1]; ldb [x + 0]; jset #0x4 jt 23 jf 16; ldx M[1]; ldb [x + 0]; jset #0x8 jt 19 jf 23; ldx M[0]; ldh [x + 6]; jeq #0x800 jt 22 jf 23; ret #65535; ret #0"},
    {164, "link 0 type 12 payload 12 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {165, "link 0 type - payload - net - nosnap -",
     "ld [0]; and #0xffff0000; jeq #0x55ff0000 jt 3 jf 4; ret #65535; ret #0"},
    {166, "link 0 type 2 payload 4 net 0 nosnap 0",
     "ldh [2]; jeq #0x21 jt 2 jf 3; ret #65535; ret #0"},
    {167, "link 0 type 16 payload 14 net 18 nosnap 21",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {168, "link 0 type 4 payload 6 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {169, "link 0 type - payload - net - nosnap -",
     "error: GPRS LLC link-layer type filtering not implemented"},
    {170, "link 0 type - payload - net - nosnap -",
     "error: GPF-T link-layer type filtering not implemented"},
    {171, "link 0 type - payload - net - nosnap -",
     "error: GPF-F link-layer type filtering not implemented"},
    {174, "link 0 type - payload - net - nosnap -",
     "error: Juniper PIC Peer link-layer type filtering not implemented"},
    {175, "link 0 type - payload - net - nosnap -",
     "error: Ethernet with Endace ERF header link-layer type filtering not implemented"},
    {176, "link 0 type - payload - net - nosnap -",
     "error: Packet-over-SONET with Endace ERF header link-layer type filtering not implemented"},
    {177, "link 0 type - payload - net - nosnap -",
     "error: LAPD link-layer type filtering not implemented"},
    {178, "link 0 type 16 payload 14 net 18 nosnap 21",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {179, "link 0 type 4 payload 4 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {180, "link 0 type 4 payload 4 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {181, "link 0 type 4 payload 4 net 0 nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {182, "link 0 type - payload 0 net 4 nosnap 0",
     "error: Multi-link Frame Relay link-layer type filtering not implemented"},
    {183, "link 0 type 18 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {184, "link 0 type - payload - net - nosnap -",
     "error: Arinc 429 link-layer type filtering not implemented"},
    {185, "link 0 type - payload - net - nosnap -",
     "error: Arinc 653 Interpartition Communication link-layer type filtering not implemented"},
    {186, "link 0 type - payload - net - nosnap -",
     "error: USB link-layer type filtering not implemented"},
    {187, "link 0 type - payload - net - nosnap -",
     "error: Bluetooth link-layer type filtering not implemented"},
    {188, "link 0 type - payload - net - nosnap -",
     "error: IEEE 802.16 MAC Common Part Sublayer link-layer type filtering not implemented"},
    {189, "link 0 type - payload - net - nosnap -",
     "error: USB link-layer type filtering not implemented"},
    {190, "link 0 type - payload - net - nosnap -",
     "error: CAN link-layer type filtering not implemented"},
    {191, "link 0 type - payload - net - nosnap -",
     "error: IEEE 802.15.4 link-layer type filtering not implemented"},
    {192, "link 0+v type 24 payload 0+v net 8 nosnap 3",
     "ld [4]; jeq #0x69000000 jt 2 jf 29; ldb [3]; lsh #8; tax ; ldb [2]; or x; st M[1]; tax ; txa ; add #24; st M[0]; ldb [x + 0]; jset #0x8 jt 14 jf 19; jset #0x4 jt 19 jf 15; jset #0x80 jt 16 jf 19; ld M[0]; add #2; st M[0]; ldx M[1]; ldb [x + 0]; jset #0x4 jt 29 jf 22; ldx M[1]; ldb [x + 0]; jset #0x8 jt 25 jf 29; ldx M[0]; ldh [x + 6]; jeq #0x800 jt 28 jf 29; ret #65535; ret #0"},
    {193, "link 0 type - payload - net - nosnap -",
     "error: IEEE 802.16 link-layer type filtering not implemented"},
    {194, "link 0 type 8 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {195, "link 0 type - payload - net - nosnap -",
     "error: IEEE 802.15.4 link-layer type filtering not implemented"},
    {196, "link 0 type - payload - net - nosnap -",
     "error: SITA link-layer type filtering not implemented"},
    {197, "link 0 type - payload - net - nosnap -",
     "error: ERF link-layer type filtering not implemented"},
    {198, "link 0 type - payload - net - nosnap -",
     "error: RAIF1 link-layer type filtering not implemented"},
    {199, "link 0 type - payload - net - nosnap -",
     "error: IPMB link-layer type filtering not implemented"},
    {200, "link 0 type 18 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {201, "link 0 type - payload - net - nosnap -",
     "error: Bluetooth link-layer type filtering not implemented"},
    {202, "link 0 type - payload - net - nosnap -",
     "error: AX.25 link-layer type filtering not implemented"},
    {215, "link 0 type - payload - net - nosnap -",
     "error: IEEE 802.15.4 link-layer type filtering not implemented"},
    {219, "link 0 type - payload - net - nosnap -",
     "error: MPLS with label as link-layer header link-layer type filtering not implemented"},
    {216, "link 0 type - payload - net - nosnap -",
     "error: Linux evdev events link-layer type filtering not implemented"},
    {220, "link 0 type - payload - net - nosnap -",
     "error: USB link-layer type filtering not implemented"},
    {221, "link 0 type - payload - net - nosnap -",
     "error: DECT link-layer type filtering not implemented"},
    {222, "link 0 type - payload - net - nosnap -",
     "error: AOS Space Data Link protocol link-layer type filtering not implemented"},
    {223, "link 0 type - payload - net - nosnap -",
     "error: WirelessHART link-layer type filtering not implemented"},
    {224, "link 0 type - payload - net - nosnap -",
     "error: Fibre Channel FC-2 link-layer type filtering not implemented"},
    {225, "link 0 type - payload - net - nosnap -",
     "error: Fibre Channel FC-2 with frame delimiters link-layer type filtering not implemented"},
    {226, "link 0 type 1 payload 24 net 0 nosnap -",
     "ldb [1]; jeq #0x2 jt 2 jf 3; ret #65535; ret #0"},
    {227, "link 0 type - payload - net - nosnap -",
     "error: CAN link-layer type filtering not implemented"},
    {228, "link 0 type - payload 0 net 0 nosnap 0",
     "ld #0x0; jeq #0x0 jt 2 jf 3; ret #65535; ret #0"},
    {229, "link 0 type - payload 0 net 0 nosnap 0",
     "ld #0x1; jeq #0x0 jt 2 jf 3; ret #65535; ret #0"},
    {230, "link 0 type - payload - net - nosnap -",
     "error: IEEE 802.15.4 link-layer type filtering not implemented"},
    {231, "link 0 type - payload - net - nosnap -",
     "error: D-Bus link-layer type filtering not implemented"},
    {232, "link 0 type 8 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {233, "link 0 type 8 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {234, "link 0 type 8 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {235, "link 0 type - payload - net - nosnap -",
     "error: DVB-CI link-layer type filtering not implemented"},
    {236, "link 0 type - payload - net - nosnap -",
     "error: MUX27010 link-layer type filtering not implemented"},
    {237, "link 0 type - payload - net - nosnap -",
     "error: STANAG 5066 D_PDUs link-layer type filtering not implemented"},
    {238, "link 0 type 8 payload - net - nosnap -",
     "ld [0]; and #0xffffff00; jeq #0x4d474300 jt 3 jf 4; ret #65535; ret #0"},
    {239, "link 0 type - payload - net - nosnap -",
     "error: NFLOG link-layer type filtering not implemented"},
    {240, "link 4 type 16 payload 18 net 0 nosnap 3",
     "ldh [16]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {241, "link 12 type 24 payload 26 net 0 nosnap 3",
     "ldh [24]; jeq #0x800 jt 2 jf 3; ret #65535; ret #0"},
    {242, "link 0 type - payload - net - nosnap -",
     "error: RFC 4391 IP-over-Infiniband link-layer type filtering not implemented"},
    {243, "link 0 type - payload - net - nosnap -",
     "error: MPEG-2 transport stream link-layer type filtering not implemented"},
    {244, "link 0 type - payload - net - nosnap -",
     "error: ng40 protocol tester Iub/Iur link-layer type filtering not implemented"},
    {245, "link 0 type - payload - net - nosnap -",
     "error: NFC LLCP PDUs with pseudo-header link-layer type filtering not implemented"},
    {247, "link 0 type - payload - net - nosnap -",
     "error: InfiniBand link-layer type filtering not implemented"},
    {248, "link 0 type - payload - net - nosnap -",
     "error: SCTP link-layer type filtering not implemented"},
    {249, "link 0 type - payload - net - nosnap -",
     "error: USB link-layer type filtering not implemented"},
    {250, "link 0 type - payload - net - nosnap -",
     "error: Schweitzer Engineering Laboratories RTAC packets link-layer type filtering not implemented"},
    {251, "link 0 type - payload - net - nosnap -",
     "error: Bluetooth Low Energy air interface link-layer type filtering not implemented"},
    {253, "link 0 type - payload - net - nosnap -",
     "error: Linux netlink link-layer type filtering not implemented"},
    {254, "link 0 type - payload - net - nosnap -",
     "error: Bluetooth Linux Monitor link-layer type filtering not implemented"},
    {255, "link 0 type - payload - net - nosnap -",
     "error: Bluetooth Basic Rate/Enhanced Data Rate baseband packets link-layer type filtering not implemented"},
    {256, "link 0 type - payload - net - nosnap -",
     "error: Bluetooth Low Energy air interface with pseudo-header link-layer type filtering not implemented"},
    {257, "link 0 type - payload - net - nosnap -",
     "error: PROFIBUS data link layer link-layer type filtering not implemented"},
    {258, "link 0 type - payload - net - nosnap -",
     "error: Apple DLT_PKTAP link-layer type filtering not implemented"},
    {259, "link 0 type - payload - net - nosnap -",
     "error: Ethernet with 802.3 Clause 65 EPON preamble link-layer type filtering not implemented"},
    {260, "link 0 type - payload - net - nosnap -",
     "error: IPMI trace packets link-layer type filtering not implemented"},
    {261, "link 0 type - payload - net - nosnap -",
     "error: Z-Wave RF profile R1 and R2 packets link-layer type filtering not implemented"},
    {262, "link 0 type - payload - net - nosnap -",
     "error: Z-Wave RF profile R3 packets link-layer type filtering not implemented"},
    {263, "link 0 type - payload - net - nosnap -",
     "error: WattStopper Digital Lighting Management (DLM) and Legrand Nitoo Open protocol packets link-layer type filtering not implemented"},
    {264, "link 0 type - payload - net - nosnap -",
     "error: ISO 14443 messages link-layer type filtering not implemented"},
    {265, "link 0 type - payload - net - nosnap -",
     "error: IEC 62106 Radio Data System groups link-layer type filtering not implemented"},
    {266, "link 0 type - payload - net - nosnap -",
     "error: USB with Darwin header link-layer type filtering not implemented"},
    {267, "link 0 type - payload - net - nosnap -",
     "error: OpenBSD DLT_OPENFLOW link-layer type filtering not implemented"},
    {268, "link 0 type - payload - net - nosnap -",
     "error: IBM SDLC frames link-layer type filtering not implemented"},
    {269, "link 0 type - payload - net - nosnap -",
     "error: TI LLN sniffer frames link-layer type filtering not implemented"},
    {271, "link 0 type - payload - net - nosnap -",
     "error: Linux vsock link-layer type filtering not implemented"},
    {272, "link 0 type - payload - net - nosnap -",
     "error: Nordic Semiconductor Bluetooth LE sniffer frames link-layer type filtering not implemented"},
};

} // namespace

TEST(LinkTable, EveryLinkTypesOffsetsAndIpProgram)
{
    size_t n = 0;
    for (const datalink_name *d = datalink_names; d->name != nullptr; d++, n++) {
        ASSERT_LT(n, std::size(ROWS)) << d->name << " has no row here";
        const link_row &want = ROWS[n];
        ASSERT_EQ(want.dlt, d->dlt) << "row " << n << " (" << d->name << ")";
        EXPECT_EQ(offsets_of(d->dlt), want.offsets) << d->name << " (" << d->dlt << ")";
        EXPECT_EQ(program_of(d->dlt, "ip"), want.ip) << d->name << " (" << d->dlt << ")";
    }
    EXPECT_EQ(n, std::size(ROWS));
}
