// LISP control messages built from their layout under IPv4 and IPv6
// headers, printed through the UDP dispatch.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "quillon_printers_routing/lisp_support.h"

using namespace lispt;

namespace {

std::string from(const std::string &out, const char *what)
{
    size_t at = out.find(what);
    return at == std::string::npos ? "(not found) " + out : out.substr(at);
}

std::string print4(const bytes_t &p, int verbose) { return print_packet(RAW_IP, p, opts().v(verbose)); }

} // namespace

TEST(Lisp, MapRegister)
{
    EXPECT_EQ(from(print4(map_register(1, true), 0), "LISP"),
              "LISP-Map-Register, 1 record(s),\n EID 192.0.2.0/24, 2 locator(s) LOC 10.0.0.5\n    xTR-ID: 0x0000:  1111 "
              "1111 1111 1111 1111 1111 1111 1111\n    SITE-ID: 77\n");
    EXPECT_EQ(from(print4(map_register(1, true), 1), "LISP"),
              "LISP-Map-Register, flags [I-xTR-ID-Present, M-Want-Map-Notify],\n    1 record(s), Authentication SHA1,"
              "\n    Authentication-Data: 0x0000:  aabb ccdd\n      Record TTL 1440, Authoritative, Natively-Forward,"
              " Map Version: 258, EID 192.0.2.0/24, 2 locator(s)\n        LOC 10.0.0.5"
              "\n          Priority/Weight 1/50, Multicast Priority/Weight 255/0, flags [Local-Locator, Reachable],"
              "\n       \n          Priority/Weight 2/60, Multicast Priority/Weight 255/0, flags [Reachable],"
              "\n    xTR-ID: 0x0000:  1111 1111 1111 1111 1111 1111 1111 1111\n    SITE-ID: 77\n");
    EXPECT_EQ(from(print4(map_register(0, false), 0), "LISP"), "LISP-Map-Register, 0 record(s),\n    (invalid)\n");
    EXPECT_EQ(from(print4(map_register(1, true, 10), 0), "LISP"),
              "LISP-Map-Register, 1 record(s),\n EID 192.0.2.0/24, 2 locator(s) LOC 10.0.0.5\n    (invalid)\n");
    EXPECT_EQ(from(print4(udp4(4342, 4342, cat({{0x10, 0, 0, 1}, zeros(12)})), 1), "LISP"), "LISP-Map-Request,\n");
    EXPECT_EQ(from(print4(udp4(4342, 4342, {0x10, 0, 0}), 1), "4342: "), "4342: \n    [|LISP]\n");
}
