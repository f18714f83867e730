// FTP, SMTP, HTTP, RTSP and SIP through their ports.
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
