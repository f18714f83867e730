// Syslog priorities, the message at -v and its dump at -vv.
#include <gtest/gtest.h>

#include "quillon_printers_app/textproto_builders.h"

TEST(TextLines, SyslogPriorities)
{
    struct {
        std::string payload;
        size_t cut;
        std::string expect;
    } cases[] = {
        {"<13>Jan 1 host: hi", 0, "SYSLOG user.notice, length: 18"},
        {"<191>x", 0, "SYSLOG local7.debug, length: 6"},
        {"<0>x", 0, "SYSLOG kernel.emergency, length: 4"},
        {"<120>x", 0, "SYSLOG cron.emergency, length: 6"},
        {"<1023>x", 0, "[|syslog]"},  // four digits
        {"<999>x", 0, "SYSLOG unknown (124).debug, length: 6"},
        {"<1234>x", 0, "[|syslog]"},
        {"13>x", 0, "[|syslog]"},
        {"<1a>x", 0, "[|syslog]"},
        {"<13", 0, "[|syslog]"},
        {"<13>x", 3, "[|syslog]"},   // the capture ends in the priority
        {"<", 0, "[|syslog]"},
        {"", 0, "[|syslog]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(udp_text(514, text_bytes(k.payload), opts().K(), k.cut), k.expect) << k.payload;
}

TEST(TextLines, SyslogPriorityEndsAtTheDatagram)
{
    // The priority's '>' lies past the UDP length (in captured trailing
    // bytes): it is not read.
    bytes_t f = udp4(40000, 514, text_bytes("<13"));
    f.push_back('>');
    f.push_back('x');
    EXPECT_EQ(after_udp_ports(print_packet(RAW_IP, f, opts().K())), "[|syslog]");
}

TEST(TextLines, SyslogMessage)
{
    EXPECT_EQ(udp_text(514, text_bytes("<30>su: a\tb"), opts().v().K()),
              "SYSLOG, length: 11\n\tFacility daemon (3), Severity info (6)\n\tMsg: su: a\\0x09b");
    EXPECT_EQ(udp_text(514, text_bytes("<30>su: ab"), opts().v().K(), 2),
              "SYSLOG, length: 10\n\tFacility daemon (3), Severity info (6)\n\tMsg: su: [|syslog]");
    EXPECT_EQ(udp_text(514, text_bytes("<30>ab"), opts().v(2).K()),
              "SYSLOG, length: 6\n\tFacility daemon (3), Severity info (6)\n\tMsg: ab"
              "\n\t0x0000:  3c33 303e 6162");
}
