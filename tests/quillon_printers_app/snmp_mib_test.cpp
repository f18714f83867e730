// SNMP names and values through the MIB library with the test module
// loaded (-m): module prefixes at -v, enumerations, and the access, type
// and range checks.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "engine/print-packet.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_app/vectors/snmp_vectors.h"

namespace {

const int RAW = 12;

// The MIB library reads only the modules beside this test (SMIPATH) and no
// user configuration (an empty HOME).
struct test_mibs {
    bool loaded = false;
    test_mibs()
    {
        std::string home = std::string(testing::TempDir()) + "quillon-smi-home";
        mkdir(home.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        setenv("SMIPATH", TEST_SOURCE_DIR "/quillon_printers_app/snmp_mibs", 1);
        char err[256];
        dissector_init(err, sizeof err);
        loaded = dissector_load_mib_module("QUILLON-TEST-MIB", err, sizeof err) == 0;
    }
    ~test_mibs()
    {
        mib_module_loaded = 0;
        dissector_cleanup();
    }
};

std::string snmp_part(const std::string &s)
{
    size_t at = s.find(":  ");
    return at == std::string::npos ? s : s.substr(at + 3);
}

} // namespace

TEST(SnmpMib, NamesValuesAndChecks)
{
    test_mibs mibs;
    ASSERT_TRUE(mibs.loaded);
    struct {
        const char *vector;
        int v;
        std::string expect;
    } cases[] = {
        {MIB_RESPONSE, 0,
         "GetResponse(191)  qtMode.0=on(2) qtLevel.0=[outOfRange]200 qtLevel.0=[wrongType]\"x\" "
         "qtIndex.1=[noAccess]5 qtName.1=\"abc\" qtName.1=[outOfRange]\"123456789\" quillonTest.7.7=1 "
         "mib-2.1.5.0=\"host\" qtMode.0=[wrongType]qtLevel\n"},
        {MIB_RESPONSE, 1,
         "{ SNMPv2c { GetResponse(191) R=10  QUILLON-TEST-MIB::qtMode.0=on(2) QUILLON-TEST-MIB::qtLevel.0=[outOfRange]200 "
         "QUILLON-TEST-MIB::qtLevel.0=[wrongType]\"x\" QUILLON-TEST-MIB::qtIndex.1=[noAccess]5 "
         "QUILLON-TEST-MIB::qtName.1=\"abc\" QUILLON-TEST-MIB::qtName.1=[outOfRange]\"123456789\" "
         "QUILLON-TEST-MIB::quillonTest.7.7=1 SNMPv2-SMI::mib-2.1.5.0=\"host\" "
         "QUILLON-TEST-MIB::qtMode.0=[wrongType]QUILLON-TEST-MIB::qtLevel } } \n"},
        {MIB_SET, 0, "C=\"private\" SetRequest(45)  qtMode.0=[notWritable]off(1) qtLevel.0=50\n"},
        {MIB_TRAP, 0, "V2Trap(51)  qtName.1=\"abc\" qtIndex.1=[notNotifyable]5\n"},
    };
    // A string on an Integer32 object is of the wrong type; its bytes are
    // never range-tested as a number.
    for (const auto &c : cases) {
        std::string s = print_packet(RAW, hex_bytes(c.vector), opts().v(c.v));
        EXPECT_EQ(snmp_part(s), c.expect) << c.vector;
    }
}
