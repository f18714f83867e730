// ESP: the header line, decryption with each cipher and the choice of
// association, the -E syntax and its warnings, secrets files, and short
// captures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "printer_support/secrets.h"
#include "quillon_printers_security/vectors/esp_ah_vectors.h"

namespace {

const int RAW = 12;

const char *AES = "0x0102030405060708090a0b0c0d0e0f10";
const std::string SA_1001 = std::string("0x1001@10.0.0.2 aes-128-cbc-hmac96:") + AES;

const std::string UDP_LINE = "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 68: "
                             "1234 > 53: [|domain]\n";
const std::string UDP_HEADER_ONLY = "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 68\n";

std::vector<uint8_t> frame(const char *hex) { return hex_bytes(hex); }

// A temporary secrets file, removed at the end of the test.
struct secrets_file {
    std::string path;
    explicit secrets_file(const std::string &text, const char *name = "secrets")
    {
        path = std::string(testing::TempDir()) + "esp-" + name + "-" + std::to_string(getpid());
        std::ofstream(path) << text;
    }
    ~secrets_file() { unlink(path.c_str()); }
};

} // namespace

TEST(Esp, DecryptsEachCipher)
{
    struct {
        const char *vector;
        std::string secret;
        std::string expect;
    } cases[] = {
        {ESP_AES_SHA1_TRANSPORT, SA_1001, UDP_LINE},
        {ESP_3DES_TUNNEL, "0x1002@10.0.0.2 3des:0x404142434445464748494a4b4c4d4e4f5051525354555657",
         "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001002,seq=0x1), length 56: IP 192.168.1.1 > "
         "192.168.2.1: ICMP echo request, id 7, seq 1, length 12 (ipip-proto-4)\n"},
        // The full name is looked up before "-cbc" is cut: "des-ede3-cbc"
        // is CBC, "des-ede3" would be ECB.
        {ESP_3DES_TUNNEL,
         "0x1002@10.0.0.2 des-ede3-cbc:0x404142434445464748494a4b4c4d4e4f5051525354555657",
         "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001002,seq=0x1), length 56: IP 192.168.1.1 > "
         "192.168.2.1: ICMP echo request, id 7, seq 1, length 12 (ipip-proto-4)\n"},
        {ESP_DES_TRANSPORT, "0x1003@10.0.0.2 des-cbc:0x0123456789abcdef",
         "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001003,seq=0x1), length 40: 40000 > 80: Flags [S], "
         "seq 1000, win 8192, length 0\n"},
        // Blowfish and CAST take the secret's own length.
        {ESP_BLOWFISH_SHA1,
         "4100@10.0.0.2 blowfish-cbc-hmac96:0x606162636465666768696a6b6c6d6e6f70717273",
         "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001004,seq=0x1), length 52: 1234 > 53: [|domain]\n"},
        {ESP_CAST, "010005@10.0.0.2 cast-cbc:0x80818283848586878889",
         "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001005,seq=0x1), length 40: 1234 > 53: [|domain]\n"},
        {ESP6_AES_TUNNEL, std::string("0x2001@2001:db8::2 aes-128-cbc-hmac96:") + AES,
         "IP6 2001:db8::1 > 2001:db8::2: ESP(spi=0x00002001,seq=0x1), length 100: IP6 "
         "2001:db8:1::1.5000 > 2001:db8:2::1.5001: UDP, length 3\n"},
        // A secret without "0x" is the key's bytes.
        {ESP_TEXT_KEY, "aes-128-cbc:quillon-text-key",
         "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001006,seq=0x1), length 56: 1234 > 53: [|domain]\n"},
    };
    for (const auto &c : cases) {
        secret_print r = print_with_secrets(RAW, frame(c.vector), c.secret.c_str());
        EXPECT_EQ(r.text, c.expect) << c.secret;
        EXPECT_EQ(r.warnings, "") << c.secret;
    }
}

TEST(Esp, ChoiceOfAssociation)
{
    std::string wrong_default = "aes-128-cbc-hmac96:0xffffffffffffffffffffffffffffffff";
    struct {
        std::string secrets;
        std::string expect;
    } cases[] = {
        // Without secrets, or without a matching record and default: the
        // header line only.
        {"", UDP_HEADER_ONLY},
        {std::string("0x1002@10.0.0.2 aes-128-cbc-hmac96:") + AES, UDP_HEADER_ONLY},
        {std::string("0x1001@10.0.0.3 aes-128-cbc-hmac96:") + AES, UDP_HEADER_ONLY},
        {std::string("0x1001@2001:db8::2 aes-128-cbc-hmac96:") + AES, UDP_HEADER_ONLY},
        // A default decrypts any SPI and address.
        {std::string("aes-128-cbc-hmac96:") + AES, UDP_LINE},
        // A matching record wins over the default, in either order.
        {SA_1001 + "," + wrong_default, UDP_LINE},
        {wrong_default + "\n" + SA_1001, UDP_LINE},
        // The wrong key: the trailer does not fit, header line only.
        {wrong_default, UDP_HEADER_ONLY},
        // Without -hmac96 the integrity value is taken as ciphertext, which
        // is then no whole number of blocks.
        {std::string("aes-128-cbc:") + AES, UDP_HEADER_ONLY},
    };
    for (const auto &c : cases) {
        secret_print r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT),
                                            c.secrets.empty() ? nullptr : c.secrets.c_str());
        EXPECT_EQ(r.text, c.expect) << c.secrets;
    }

    // The list built on the first packet serves the next.
    secret_print two = print_with_secrets(
        RAW, {frame(ESP_AES_SHA1_TRANSPORT), frame(ESP_CAST)},
        (SA_1001 + ",0x1005@10.0.0.2 cast:0x80818283848586878889").c_str(), {});
    EXPECT_EQ(two.text, UDP_LINE + "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001005,seq=0x1), length 40: "
                                   "1234 > 53: [|domain]\n");
}

TEST(Esp, PacketsThatAreNotDecrypted)
{
    std::vector<uint8_t> fragment = frame(ESP_AES_SHA1_TRANSPORT);
    fragment[6] |= 0x20; // more fragments
    EXPECT_EQ(print_with_secrets(RAW, fragment, SA_1001.c_str()).text, UDP_HEADER_ONLY);

    // Not captured in full.
    std::vector<uint8_t> whole = frame(ESP_AES_SHA1_TRANSPORT);
    EXPECT_EQ(print_with_secrets(RAW, whole, SA_1001.c_str(), {}, whole.size() - 1).text,
              UDP_HEADER_ONLY);

    // Ciphertext that is no whole number of blocks, and none at all.
    std::vector<uint8_t> partial = whole;
    partial.erase(partial.begin() + 60);
    partial[3] -= 1;
    EXPECT_EQ(print_with_secrets(RAW, partial, SA_1001.c_str()).text,
              "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 67\n");
    std::vector<uint8_t> empty(whole.begin(), whole.begin() + 20 + 8 + 16);
    std::vector<uint8_t> icv(whole.end() - 12, whole.end());
    empty.insert(empty.end(), icv.begin(), icv.end());
    empty[3] = (uint8_t)empty.size();
    EXPECT_EQ(print_with_secrets(RAW, empty, SA_1001.c_str()).text,
              "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 36\n");

    // A padding length that does not fit the plaintext.
    EXPECT_EQ(print_with_secrets(RAW, frame(ESP_BAD_PADDING), (std::string("aes-128-cbc:") + AES).c_str())
                  .text,
              "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001007,seq=0x1), length 40\n");
}

TEST(Esp, DumpShowsPlaintext)
{
    packet_options o;
    o.hex_dump = 2;
    secret_print r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), SA_1001.c_str(), o);
    // The inner UDP header (1234 > 53) and "hello esp" in the dump.
    EXPECT_NE(r.text.find("04d2 0035"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("6865 6c6c 6f20 6573 70"), std::string::npos) << r.text;
    // Without secrets the dump is of the ciphertext.
    EXPECT_EQ(print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), nullptr, o).text.find("6865 6c6c"),
              std::string::npos);
}

TEST(Esp, SecretsSyntaxAndWarnings)
{
    std::string big = "aes-128-cbc:0x" + std::string(514, 'a');
    struct {
        std::string secrets;
        std::string warnings;
    } cases[] = {
        {SA_1001 + ",,", "failed to decode espsecret at cmdline:0\nfailed to decode espsecret at cmdline:0\n"},
        {"0x1001@10.0.0.2 aes-128-cbc-hmac96", "failed to decode espsecret at cmdline:0\n"},
        {"aes-128-gcm:0x0102030405060708090a0b0c0d0e0f10", "failed to find cipher algo aes-128-gcm\n"},
        {"aes-128-ctr:0x0102030405060708090a0b0c0d0e0f10", "failed to find cipher algo aes-128-ctr\n"},
        {"des-ede3:0x404142434445464748494a4b4c4d4e4f5051525354555657",
         "failed to find cipher algo des-ede3\n"},
        {"no-such-cipher:0x01", "failed to find cipher algo no-such-cipher\n"},
        {"zz@10.0.0.2 aes-128-cbc:0x01", "print_esp: failed to decode spi# zz@10.0.0.2\n"},
        {"0x1001 aes-128-cbc:0x01", "print_esp: failed to decode spi# \n"},
        {"0x10@300.1.1.1 aes-128-cbc:0x01", "print_esp: can not decode IP# 300.1.1.1\n"},
        {"aes-128-cbc:0x0102", "print_esp: a key of 2 bytes does not fit aes-128-cbc at cmdline:0\n"},
        {"des-ede3-cbc:0x0102030405060708", "print_esp: a key of 8 bytes does not fit des-ede3-cbc at cmdline:0\n"},
        {"aes-128-cbc:0x", ""},
        {big, "secret is too big: 257\n"},
        {"ikev2 I 0x0102030405060708", "print_esp: failed to find all fields for ikev2 at cmdline:0\n"},
        {"ikev2 X 0x0102030405060708 0x1112131415161718 sha1:k aes-128-cbc:0x01",
         "print_esp: line cmdline:0 improperly formatted.\n"
         "init=X icookie=0x0102030405060708(18) rcookie=0x1112131415161718(18)\n"},
        {"ikev2 I 0x0102 0x1112131415161718 sha1:k aes-128-cbc:0x01",
         "print_esp: line cmdline:0 improperly formatted.\n"
         "init=I icookie=0x0102(6) rcookie=0x1112131415161718(18)\n"},
        {"ikev2 I 0x0102030405060708 0x1112131415161718 sha1 aes-128-cbc:" + std::string(AES),
         "failed to decode espsecret at cmdline:0\n"},
    };
    for (const auto &c : cases) {
        secret_print r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), c.secrets.c_str());
        EXPECT_EQ(r.warnings, c.warnings) << c.secrets;
    }
}

TEST(Esp, WarningsNeverShowTheSecret)
{
    const char *secrets[] = {
        "0x1001@10.0.0.2 aes-128-cbc-hmac96 SECRETWORD",
        "SECRETWORD",
        "aes-128-cbc:SECRETWORD",
        "ikev2 I 0x0102030405060708 0x1112131415161718 SECRETWORD aes-128-cbc:0x0102030405060708090a0b0c0d0e0f10",
    };
    for (const char *s : secrets) {
        secret_print r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), s);
        EXPECT_NE(r.warnings, "") << s;
        EXPECT_EQ(r.warnings.find("SECRETWORD"), std::string::npos) << r.warnings;
    }
}

TEST(Esp, SecretsFiles)
{
    secrets_file inner("# a comment\n\n" + SA_1001 + "\n", "inner");
    secrets_file outer("# outer\nfile " + inner.path + "\nno-colon-here\n", "outer");
    secret_print r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), ("FILE " + outer.path).c_str());
    EXPECT_EQ(r.text, UDP_LINE);
    EXPECT_EQ(r.warnings, "failed to decode espsecret at " + outer.path + ":3\n");

    // A file that names itself is read once.
    secrets_file self("", "self");
    std::ofstream(self.path) << SA_1001 << "\nfile " << self.path << "\n";
    r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), ("file " + self.path).c_str());
    EXPECT_EQ(r.text, UDP_LINE);
    EXPECT_EQ(r.warnings, "print_esp: " + self.path + " names itself through its files, skipped\n");

    // A chain deeper than eight files stops there.
    std::vector<std::unique_ptr<secrets_file>> chain;
    std::string next = SA_1001;
    for (int i = 0; i < 9; i++) {
        chain.push_back(std::make_unique<secrets_file>(next + "\n", ("chain" + std::to_string(i)).c_str()));
        next = "file " + chain.back()->path;
    }
    r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), next.c_str());
    EXPECT_EQ(r.text, UDP_HEADER_ONLY);
    EXPECT_EQ(r.warnings, "print_esp: secrets files nest deeper than 8 at " + chain[0]->path +
                              ", skipped\n");
}

TEST(EspDeathTest, FatalSecrets)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), "file /nonexistent/esp-secrets"),
                testing::ExitedWithCode(1),
                "print_esp: can't open /nonexistent/esp-secrets: No such file or directory");
    EXPECT_EXIT(print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), "aes-128-cbc:0x0g"),
                testing::ExitedWithCode(1), "invalid hex digit g in espsecret");
}

// At exit the providers -E loaded are released: a handler registered
// before them (so run after their release, but before the library's own
// clean-up) finds the legacy provider gone.
void exit_with_legacy_state()
{
    _exit(OSSL_PROVIDER_available(nullptr, "legacy") ? 3 : 0);
}

TEST(EspDeathTest, ProvidersReleasedAtExit)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS, nullptr);
            atexit(exit_with_legacy_state);
            secret_print r = print_with_secrets(RAW, frame(ESP_DES_TRANSPORT),
                                                "0x1003@10.0.0.2 des-cbc:0x0123456789abcdef", {});
            if (r.text.find("Flags [S]") == std::string::npos ||
                !OSSL_PROVIDER_available(nullptr, "legacy"))
                _exit(2);
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Esp, TruncationSweep)
{
    const char *vectors[] = {ESP_AES_SHA1_TRANSPORT, ESP_3DES_TUNNEL, ESP6_AES_TUNNEL, ESP_BAD_PADDING};
    std::string secrets = SA_1001 +
                          ",0x1002@10.0.0.2 3des:0x404142434445464748494a4b4c4d4e4f5051525354555657"
                          ",0x2001@2001:db8::2 aes-128-cbc-hmac96:" + AES + ",aes-128-cbc:" + AES;
    for (const char *v : vectors) {
        std::vector<uint8_t> f = frame(v);
        for (size_t n = 0; n < f.size(); n++) {
            secret_print r = print_with_secrets(RAW, f, secrets.c_str(), {}, n);
            // Nothing is decrypted from a cut datagram.
            EXPECT_EQ(r.text.find("UDP"), std::string::npos) << n;
            EXPECT_EQ(r.text.find("ICMP"), std::string::npos) << n;
            size_t ip = f[0] == 0x60 ? 40 : 20;
            if (n >= ip && n < ip + 9) {
                EXPECT_NE(r.text.find("[|ESP]"), std::string::npos) << n << r.text;
            }
        }
    }
}

namespace {

// IPv4 and ESP (SPI 0x1001, sequence 1) holding `plain` encrypted with
// AES-128-CBC under AES and an IV of zeros; no integrity value.
std::vector<uint8_t> esp_aes(const std::vector<uint8_t> &plain)
{
    std::vector<uint8_t> key = hex_bytes(AES + 2);
    uint8_t iv[16] = {};
    std::vector<uint8_t> cipher(plain.size());
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    int n = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(c, EVP_aes_128_cbc(), nullptr, key.data(), iv), 1);
    EVP_CIPHER_CTX_set_padding(c, 0);
    EXPECT_EQ(EVP_EncryptUpdate(c, cipher.data(), &n, plain.data(), (int)plain.size()), 1);
    EVP_CIPHER_CTX_free(c);
    std::vector<uint8_t> f = hex_bytes("45000000 00010000 4032 0000 0a000001 0a000002 00001001 00000001");
    f.insert(f.end(), iv, iv + 16);
    f.insert(f.end(), cipher.begin(), cipher.end());
    f[2] = (uint8_t)(f.size() >> 8);
    f[3] = (uint8_t)f.size();
    return f;
}

} // namespace

// The limits of the trailer inside the plaintext, of the key copied into
// the association and of the IKEv2 cookies.
TEST(Esp, LengthLimits)
{
    const std::string sa = std::string("aes-128-cbc:") + AES;
    // One block: 14 bytes of padding (as long as the plaintext allows),
    // then 15 (one more than it holds); next header 59.
    std::vector<uint8_t> plain(16, 0);
    plain[14] = 14;
    plain[15] = 59;
    EXPECT_EQ(print_with_secrets(RAW, esp_aes(plain), sa.c_str()).text,
              "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 40:  ip-proto-59 0\n");
    plain[14] = 15;
    EXPECT_EQ(print_with_secrets(RAW, esp_aes(plain), sa.c_str()).text,
              "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 40\n");

    // The key holds 256 bytes: in hex (also with an odd digit left over)
    // and as text.
    struct {
        std::string secrets;
        std::string warnings;
    } cases[] = {
        {"aes-128-cbc:0x" + std::string(512, 'a'), "print_esp: a key of 256 bytes does not fit aes-128-cbc at cmdline:0\n"},
        {"aes-128-cbc:0x" + std::string(513, 'a'), "print_esp: a key of 256 bytes does not fit aes-128-cbc at cmdline:0\n"},
        {"aes-128-cbc:0x" + std::string(514, 'a'), "secret is too big: 257\n"},
        {"aes-128-cbc:" + std::string(256, 'k'), "print_esp: a key of 256 bytes does not fit aes-128-cbc at cmdline:0\n"},
        {"aes-128-cbc:" + std::string(257, 'k'), "print_esp: a key of 256 bytes does not fit aes-128-cbc at cmdline:0\n"},
        // Cookies of 16 hex digits, one digit short and one over.
        {"ikev2 I 0x0102030405060708 0x1112131415161718 sha1:k " + sa, ""},
        {"ikev2 I 0x010203040506070 0x1112131415161718 sha1:k " + sa,
         "print_esp: line cmdline:0 improperly formatted.\n"
         "init=I icookie=0x010203040506070(17) rcookie=0x1112131415161718(18)\n"},
        {"ikev2 I 0x0102030405060708 0x11121314151617180 sha1:k " + sa,
         "print_esp: line cmdline:0 improperly formatted.\n"
         "init=I icookie=0x0102030405060708(18) rcookie=0x11121314151617180(19)\n"},
    };
    for (const auto &c : cases) {
        secret_print r = print_with_secrets(RAW, frame(ESP_AES_SHA1_TRANSPORT), c.secrets.c_str());
        EXPECT_EQ(r.warnings, c.warnings) << c.secrets;
    }
}
