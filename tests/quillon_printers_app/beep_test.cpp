// BEEP frame keywords (the END trailer pinned).
#include <gtest/gtest.h>

#include "quillon_printers_app/textproto_builders.h"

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
