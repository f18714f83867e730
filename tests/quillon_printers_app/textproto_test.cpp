// FTP, SMTP, HTTP, RTSP and SIP through their ports; BEEP frame keywords
// (the END trailer pinned); syslog priorities, the message at -v and its
// dump at -vv.
#include <gtest/gtest.h>

#include "quillon_printers_app/textproto_builders.h"

TEST(TextLines, ProtocolsOnTheirPorts)
{
    struct {
        const char *what;
        bool tcp;
        uint16_t port;
        std::string payload;
        int verbose;
        std::string expect;
    } cases[] = {
        {"FTP command", true, 21, "USER anonymous\r\n", 0, ": FTP: USER anonymous"},
        {"FTP any first word", true, 21, "xyzzy\r\n", 0, ": FTP: xyzzy"},
        {"SMTP reply", true, 25, "250 OK\r\n", 0, ": SMTP: 250 OK"},
        {"HTTP request", true, 80, "GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0, ": HTTP: GET / HTTP/1.1"},
        {"HTTP lower-case method", true, 8080, "get /x HTTP/1.0\r\n", 0, ": HTTP: get /x HTTP/1.0"},
        {"HTTP response by its status", true, 80, "HTTP/1.1 200 OK\r\n", 0,
         ": HTTP: HTTP/1.1 200 OK"},
        {"HTTP neither", true, 80, "hello world\r\n", 0, ": HTTP"},
        {"HTTP status of four digits", true, 80, "HTTP/1.1 2000 OK\r\n", 0, ": HTTP"},
        {"HTTP at -v", true, 80, "POST /a HTTP/1.1\r\nHost: b\r\n\r\n", 1,
         ": HTTP, length: 29\n\tPOST /a HTTP/1.1\n\tHost: b\n\t"},
        {"HTTP line cut by the length", true, 80, "GET /abc", 0, ": HTTP: GET /abc[!http]"},
        {"RTSP request", true, 554, "DESCRIBE rtsp://h/s RTSP/1.0\r\n", 0,
         ": RTSP: DESCRIBE rtsp://h/s RTSP/1.0"},
        {"RTSP response", true, 8554, "RTSP/1.0 404 Not Found\r\n", 0,
         ": RTSP: RTSP/1.0 404 Not Found"},
        {"RTSP not a method", true, 554, "GET / HTTP/1.0\r\n", 0, ": RTSP"},
        {"SIP request", false, 5060, "InViTe sip:b@h SIP/2.0\r\n", 0, "SIP: InViTe sip:b@h SIP/2.0"},
        {"SIP response", false, 5060, "SIP/2.0 180 Ringing\r\n", 0, "SIP: SIP/2.0 180 Ringing"},
        {"SIP unknown", false, 5060, "FOO sip:b SIP/2.0\r\n", 0, "SIP"},
        {"text with a control byte", true, 21, "ab\x01\r\n", 0, ": FTP"},
    };
    for (const auto &k : cases) {
        bytes_t payload = text_bytes(k.payload);
        std::string got = k.tcp ? tcp_text(k.port, payload, opts().v(k.verbose).K())
                                : udp_text(k.port, payload, opts().v(k.verbose).K());
        EXPECT_EQ(got, k.expect) << k.what;
    }
    // A line cut by the capture.
    EXPECT_EQ(tcp_text(80, text_bytes("GET /abc HTTP/1.1\r\n"), opts().K(), 5), ": HTTP: GET /abc HTTP/[!http]");
    EXPECT_EQ(udp_text(5060, text_bytes("BYE sip:x SIP/2.0\r\n"), opts().K(), 4), "SIP: BYE sip:x SIP/2[!sip]");
}

TEST(TextLines, BeepKeywords)
{
    struct {
        std::string payload, expect;
    } cases[] = {
        {"MSG 1 2 . 0 10\r\n", " BEEP MSG"},
        {"RPY 1 2 . 0 10\r\n", " BEEP RPY"},
        {"ERR 0 1 . 0 5\r\n", " BEEP ERR"},
        {"ANS 1 1 . 0 5 0\r\n", " BEEP ANS"},
        {"NUL 1 1 . 0 0\r\n", " BEEP NUL"},
        {"SEQ 1 0 4096\r\n", " BEEP SEQ"},
        // The END trailer counts only as a line of its own.
        {"END\r\n", " BEEP END"},
        {"END\r\nMSG 1", " BEEP END"},
        {"END ", " BEEP (payload or undecoded)"},
        {"END", " BEEP (payload or undecoded)"},
        {"MSG", " BEEP (payload or undecoded)"},
        {"MSGX", " BEEP (payload or undecoded)"},
        {"msg 1 2", " BEEP (payload or undecoded)"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(tcp_text(10288, text_bytes(k.payload), opts().K()), k.expect) << k.payload;
    // Keyword bytes the capture cut fall through to the undecoded text.
    EXPECT_EQ(tcp_text(10288, text_bytes("RPY 1"), opts().K(), 3), " BEEP (payload or undecoded)");
    EXPECT_EQ(tcp_text(10288, text_bytes("END\r\n"), opts().K(), 1), " BEEP (payload or undecoded)");
}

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
