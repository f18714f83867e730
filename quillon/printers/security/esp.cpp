// IPsec ESP header, -E secrets and in-place decryption.
#include "printers/security/esp.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/provider.h>

#include "engine/addrtext.h"
#include "engine/packet-copy.h"
#include "engine/reader.h"
#include "vesk.h"

namespace {

int esp_crypto_ready;
OSSL_PROVIDER *default_provider, *legacy_provider; // loaded for the run

// Secrets files may name further files; a chain this deep is refused, as
// is a file already open in the chain.
const int SECRETS_FILE_DEPTH = 8;

struct open_file {
    dev_t dev;
    ino_t ino;
};
open_file open_files[SECRETS_FILE_DEPTH];
int open_file_count;

// At exit, before the library's own clean-up (registered earlier, so run
// later): the providers go with what the legacy one set up at its load.
void release_cipher_tables()
{
    if (legacy_provider != nullptr)
        OSSL_PROVIDER_unload(legacy_provider);
    if (default_provider != nullptr)
        OSSL_PROVIDER_unload(default_provider);
    legacy_provider = default_provider = nullptr;
    esp_crypto_ready = 0;
}

void load_cipher_tables()
{
    if (esp_crypto_ready)
        return;
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    // DES, Blowfish and CAST live in the legacy provider; loading it ends
    // the implicit loading of the default one, so both are named.
    default_provider = OSSL_PROVIDER_load(nullptr, "default");
    legacy_provider = OSSL_PROVIDER_load(nullptr, "legacy");
    OBJ_NAME_add("3des", OBJ_NAME_TYPE_CIPHER_METH | OBJ_NAME_ALIAS, "DES-EDE3-CBC");
    static bool release_registered = false;
    if (!release_registered)
        release_registered = atexit(release_cipher_tables) == 0;
    esp_crypto_ready = 1;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

char *skip_space(char *p)
{
    while (is_space(*p))
        p++;
    return p;
}

// Splits off the first word of *text (the text moves past it and the
// blanks after it).
char *first_word(char **text)
{
    char *p = skip_space(*text);
    char *word = p;
    while (*p != '\0' && !is_space(*p))
        p++;
    if (*p != '\0')
        *p++ = '\0';
    *text = skip_space(p);
    return word;
}

int hex_digit(print_context *ctx, char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    ctx->error_hook(ctx, "invalid hex digit %c in espsecret\n", c);
}

bool ends_with(const char *s, size_t n, const char *suffix)
{
    size_t k = strlen(suffix);
    return n >= k && ascii_nocase_compare(s + n - k, suffix) == 0;
}

bool cbc_or_null(const EVP_CIPHER *c)
{
    return EVP_CIPHER_get_mode(c) == EVP_CIPH_CBC_MODE || EVP_CIPHER_get_nid(c) == NID_undef;
}

// A context set up for decryption with the record's cipher and key (and
// the IV when given), or null.
EVP_CIPHER_CTX *cipher_context(const esp_sa *sa, const uint8_t *iv)
{
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    if (c == nullptr)
        return nullptr;
    const EVP_CIPHER *cipher = (const EVP_CIPHER *)sa->cipher;
    bool ok = EVP_CipherInit_ex(c, cipher, nullptr, nullptr, nullptr, 0) == 1;
    if (ok && (EVP_CIPHER_get_flags(cipher) & EVP_CIPH_VARIABLE_LENGTH) != 0)
        ok = EVP_CIPHER_CTX_set_key_length(c, sa->key_length) == 1;
    else if (ok)
        ok = EVP_CIPHER_get_key_length(cipher) == sa->key_length;
    if (ok)
        ok = EVP_CipherInit_ex(c, nullptr, nullptr, sa->key, iv, 0) == 1;
    if (!ok) {
        EVP_CIPHER_CTX_free(c);
        return nullptr;
    }
    return c;
}

void cleanse_entry(esp_sa *sa) { OPENSSL_cleanse(sa, sizeof *sa); }

// Decrypts the ciphertext [from, end) with the IV before it in place. The
// ciphertext must be a positive multiple of the cipher's block size (a
// partial block is a damaged or cut packet). False when nothing was
// decrypted.
bool decrypt_in_place(print_context *ctx, const esp_sa *sa, const uint8_t *iv,
                      const uint8_t *from, const uint8_t *end)
{
    if (sa->cipher == nullptr)
        return false;
    size_t n = bytes_before(from, end);
    packet_reader r = reader_of(ctx, from, n);
    const uint8_t *cipher_text;
    uint8_t *plain = packet_writable(ctx, from, n);
    int block = EVP_CIPHER_get_block_size((const EVP_CIPHER *)sa->cipher);
    if (n == 0 || block <= 0 || n % (size_t)block != 0 || n > 0x7fffffff ||
        !rd_bytes_at(&r, 0, n, &cipher_text) || plain == nullptr)
        return false;
    packet_reader ivr = reader_of(ctx, iv, (size_t)sa->iv_length);
    uint8_t iv_copy[EVP_MAX_IV_LENGTH];
    if (sa->iv_length > (int)sizeof iv_copy || !rd_copy_at(&ivr, 0, iv_copy, (size_t)sa->iv_length))
        return false;
    EVP_CIPHER_CTX *c = cipher_context(sa, sa->iv_length > 0 ? iv_copy : nullptr);
    if (c == nullptr) {
        ctx->warning_hook(ctx, "espkey init failed");
        return false;
    }
    uint8_t *buf = (uint8_t *)malloc(n);
    if (buf == nullptr) {
        ctx->warning_hook(ctx, "can't allocate memory for decryption buffer");
        EVP_CIPHER_CTX_free(c);
        return false;
    }
    bool ok = EVP_Cipher(c, buf, cipher_text, (unsigned)n) > 0;
    EVP_CIPHER_CTX_free(c);
    if (!ok) {
        ctx->warning_hook(ctx, "espkey init failed");
        free(buf);
        return false;
    }
    memcpy(plain, buf, n);
    OPENSSL_cleanse(buf, n);
    free(buf);
    return true;
}

esp_sa *choose_sa(print_context *ctx, uint32_t spi, int version, const uint8_t *dst)
{
    size_t alen = version == 4 ? 4 : 16;
    for (esp_sa *sa = (esp_sa *)ctx->esp_sa_list; sa != nullptr; sa = sa->next)
        if (sa->spi == spi && sa->address_version == version && memcmp(sa->address, dst, alen) == 0)
            return sa;
    return (esp_sa *)ctx->esp_default_sa;
}

// The entries of a secrets file, each with the file's name and its line.
void parse_file(print_context *ctx, const char *path)
{
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        ctx->error_hook(ctx, "print_esp: can't open %s: %s\n", path, vesk_strerror(errno));
    struct stat st;
    if (fstat(fileno(f), &st) == 0) {
        for (int i = 0; i < open_file_count; i++) {
            if (open_files[i].dev == st.st_dev && open_files[i].ino == st.st_ino) {
                ctx->warning_hook(ctx, "print_esp: %s names itself through its files, skipped\n",
                                  path);
                fclose(f);
                return;
            }
        }
    }
    if (open_file_count >= SECRETS_FILE_DEPTH) {
        ctx->warning_hook(ctx, "print_esp: secrets files nest deeper than %d at %s, skipped\n",
                          SECRETS_FILE_DEPTH, path);
        fclose(f);
        return;
    }
    open_files[open_file_count].dev = st.st_dev;
    open_files[open_file_count].ino = st.st_ino;
    open_file_count++;

    char line[1024];
    unsigned lineno = 0;
    while (fgets(line, sizeof line, f) != nullptr) {
        lineno++;
        char *nl = strchr(line, '\n');
        if (nl != nullptr)
            *nl = '\0';
        if (line[0] != '\0' && line[0] != '#')
            esp_sa_line_parse(ctx, line, path, lineno);
    }
    OPENSSL_cleanse(line, sizeof line);
    fclose(f);
    open_file_count--;
}

} // namespace

int esp_hex_to_bytes(print_context *ctx, uint8_t *out, unsigned capacity, const char *hex)
{
    size_t digits = strlen(hex);
    if (digits / 2 > capacity) {
        ctx->warning_hook(ctx, "secret is too big: %d\n", (int)(digits / 2));
        return 0;
    }
    unsigned n = 0;
    while (hex[0] != '\0' && hex[1] != '\0') {
        int hi = hex_digit(ctx, hex[0]);
        int lo = hex_digit(ctx, hex[1]);
        out[n++] = (uint8_t)(hi << 4 | lo);
        hex += 2;
    }
    return (int)n;
}

int esp_cipher_spec_parse(print_context *ctx, char *text, esp_sa *sa, const char *source,
                          unsigned line)
{
    char *colon = strchr(text, ':');
    if (colon == nullptr) {
        ctx->warning_hook(ctx, "failed to decode espsecret at %s:%u\n", source, line);
        return 0;
    }
    *colon = '\0';
    const char *secret = colon + 1;

    char name[128];
    strlcpy(name, text, sizeof name);
    size_t n = strlen(name);
    sa->icv_length = 0;
    if (n >= 8 && ends_with(name, n, "-hmac96")) {
        n -= 7;
        name[n] = '\0';
        sa->icv_length = 12;
    }
    // The name as given first ("aes-128-cbc"), then without its "-cbc"
    // ("blowfish-cbc" is known as "blowfish").
    const EVP_CIPHER *cipher = EVP_get_cipherbyname(name);
    if (cipher == nullptr && n > 4 && ends_with(name, n, "-cbc")) {
        name[n - 4] = '\0';
        cipher = EVP_get_cipherbyname(name);
    }
    // Other modes put their IV and counter differently in the packet.
    if (cipher == nullptr || !cbc_or_null(cipher)) {
        ctx->warning_hook(ctx, "failed to find cipher algo %s\n", text);
        return 0;
    }
    sa->cipher = (const evp_cipher_st *)cipher;
    sa->iv_length = EVP_CIPHER_get_iv_length(cipher);

    memset(sa->key, 0, sizeof sa->key);
    if (secret[0] == '0' && secret[1] == 'x') {
        sa->key_length = esp_hex_to_bytes(ctx, sa->key, sizeof sa->key, secret + 2);
        if (sa->key_length == 0)
            return 0;
    } else {
        size_t len = strlen(secret);
        if (len > sizeof sa->key)
            len = sizeof sa->key;
        memcpy(sa->key, secret, len);
        sa->key_length = (int)len;
    }
    // Without this a fixed-length cipher would take a short secret padded
    // with zeros, or a long one cut, and Blowfish and CAST always 16 bytes.
    EVP_CIPHER_CTX *trial = cipher_context(sa, nullptr);
    if (trial == nullptr) {
        ctx->warning_hook(ctx, "print_esp: a key of %d bytes does not fit %s at %s:%u\n",
                          sa->key_length, text, source, line);
        return 0;
    }
    EVP_CIPHER_CTX_free(trial);
    return 1;
}

void esp_sa_list_add(print_context *ctx, const esp_sa *sa, int is_default)
{
    esp_sa *copy = (esp_sa *)calloc(1, sizeof *copy);
    if (copy == nullptr)
        ctx->error_hook(ctx, "ran out of memory to allocate sa structure");
    *copy = *sa;
    if (is_default)
        ctx->esp_default_sa = copy;
    copy->next = (esp_sa *)ctx->esp_sa_list;
    ctx->esp_sa_list = copy;
}

void esp_ikev2_line_parse(print_context *ctx, char *text, const char *source, unsigned line)
{
    char *words[5];
    for (char *&w : words) {
        w = first_word(&text);
        if (*w == '\0') {
            ctx->warning_hook(ctx, "print_esp: failed to find all fields for ikev2 at %s:%u",
                              source, line);
            return;
        }
    }
    char *init = words[0], *icookie = words[1], *rcookie = words[2], *auth = words[3],
         *enc = words[4];
    size_t ilen = strlen(icookie), rlen = strlen(rcookie);
    if ((init[0] != 'I' && init[0] != 'R') || strncmp(icookie, "0x", 2) != 0 ||
        strncmp(rcookie, "0x", 2) != 0 || ilen != 18 || rlen != 18) {
        ctx->warning_hook(ctx, "print_esp: line %s:%u improperly formatted.", source, line);
        ctx->warning_hook(ctx, "init=%s icookie=%s(%u) rcookie=%s(%u)", init, icookie,
                          (unsigned)ilen, rcookie, (unsigned)rlen);
        return;
    }
    esp_sa sa;
    memset(&sa, 0, sizeof sa);
    sa.initiator = init[0] == 'I';
    if (esp_hex_to_bytes(ctx, sa.initiator_spi, 8, icookie + 2) != 8 ||
        esp_hex_to_bytes(ctx, sa.responder_spi, 8, rcookie + 2) != 8 ||
        !esp_cipher_spec_parse(ctx, enc, &sa, source, line)) {
        cleanse_entry(&sa);
        return;
    }
    char *colon = strchr(auth, ':');
    if (colon == nullptr) {
        ctx->warning_hook(ctx, "failed to decode espsecret at %s:%u\n", source, line);
        cleanse_entry(&sa);
        return;
    }
    *colon = '\0';
    if (ascii_nocase_compare(auth, "sha1") == 0 || ascii_nocase_compare(auth, "md5") == 0)
        sa.icv_length = 12;
    esp_sa_list_add(ctx, &sa, 0);
    cleanse_entry(&sa);
}

void esp_sa_line_parse(print_context *ctx, char *entry, const char *source, unsigned line)
{
    char *rest = entry;
    char *word = first_word(&rest);
    esp_sa sa;
    memset(&sa, 0, sizeof sa);
    if (*rest == '\0') {
        if (esp_cipher_spec_parse(ctx, word, &sa, source, line))
            esp_sa_list_add(ctx, &sa, 1);
        cleanse_entry(&sa);
        return;
    }
    if (ascii_nocase_compare(word, "file") == 0) {
        parse_file(ctx, rest);
        return;
    }
    if (ascii_nocase_compare(word, "ikev2") == 0) {
        esp_ikev2_line_parse(ctx, rest, source, line);
        return;
    }
    char *at = strchr(word, '@');
    char *end = word;
    errno = 0;
    unsigned long spi = strtoul(word, &end, 0);
    if (end == word || at == nullptr || end != at || spi > 0xffffffffUL) {
        ctx->warning_hook(ctx, "print_esp: failed to decode spi# %s\n", end);
        return;
    }
    sa.spi = (uint32_t)spi;
    const char *address = at + 1;
    if (text_to_ip6addr(address, sa.address)) {
        sa.address_version = 6;
    } else if (text_to_ipaddr(address, sa.address)) {
        sa.address_version = 4;
    } else {
        ctx->warning_hook(ctx, "print_esp: can not decode IP# %s\n", address);
        return;
    }
    if (esp_cipher_spec_parse(ctx, rest, &sa, source, line))
        esp_sa_list_add(ctx, &sa, 0);
    cleanse_entry(&sa);
}

void esp_sa_list_build(print_context *ctx)
{
    load_cipher_tables();
    char *text = ctx->esp_secret;
    if (text == nullptr)
        return;
    ctx->esp_secret = nullptr;
    size_t size = strlen(text);
    char *cursor = text;
    while (char *entry = strsep(&cursor, "\n,"))
        esp_sa_line_parse(ctx, entry, "cmdline", 0);
    OPENSSL_cleanse(text, size);
    free(text);
}

void esp_sa_list_free(print_context *ctx)
{
    esp_sa *sa = (esp_sa *)ctx->esp_sa_list;
    while (sa != nullptr) {
        esp_sa *next = sa->next;
        cleanse_entry(sa);
        free(sa);
        sa = next;
    }
    ctx->esp_sa_list = nullptr;
    ctx->esp_default_sa = nullptr;
}

int esp_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header,
              int *next_header, int *trailer)
{
    printer_out out{ctx, "esp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint32_t spi, seq;
    if (!rd_be32_at(&r, 0, &spi) || !rd_be32_at(&r, 4, &seq) || !rd_has(&r, 9)) {
        out("[|ESP]");
        return -1;
    }
    out("ESP(spi=0x%08x", spi);
    out(",seq=0x%x)", seq);
    out(", length %u", length);

    if (ctx->esp_sa_list == nullptr) {
        if (ctx->esp_secret == nullptr)
            return -1;
        esp_sa_list_build(ctx);
        if (ctx->esp_sa_list == nullptr)
            return -1;
    }

    packet_reader ip = reader_of_captured(ctx, ip_header);
    uint8_t version;
    if (!rd_u8_at(&ip, 0, &version))
        return -1;
    uint32_t ip_length;
    const uint8_t *dst;
    esp_sa *sa;
    if (version >> 4 == 4) {
        uint16_t total, frag;
        if (!rd_be16_at(&ip, 2, &total) || !rd_be16_at(&ip, 6, &frag) ||
            !rd_bytes_at(&ip, 16, 4, &dst) || (frag & 0x2000) != 0)
            return -1;
        ip_length = total;
        sa = choose_sa(ctx, spi, 4, dst);
    } else if (version >> 4 == 6) {
        uint16_t plen;
        if (!rd_be16_at(&ip, 4, &plen) || plen == 0 || !rd_bytes_at(&ip, 24, 16, &dst))
            return -1;
        ip_length = (uint32_t)plen + 40;
        sa = choose_sa(ctx, spi, 6, dst);
    } else {
        return -1;
    }
    if (sa == nullptr)
        return -1;

    // The whole datagram, then the integrity value off its end.
    if (!ctx_readable(ctx, ip_header, ip_length))
        return -1;
    const uint8_t *ip_end = ip_header + ip_length;
    const uint8_t *esp_end = bp + rd_left(&r);
    const uint8_t *end = (uintptr_t)ip_end < (uintptr_t)esp_end ? ip_end : esp_end;
    if (bytes_before(bp, end) < (size_t)sa->icv_length + 8 + (size_t)sa->iv_length)
        return -1;
    end -= sa->icv_length;
    const uint8_t *iv = bp + 8;
    const uint8_t *payload = iv + sa->iv_length;
    if (!decrypt_in_place(ctx, sa, iv, payload, end))
        return -1;

    // The trailer (padding, its length and the next header) lies inside
    // the plaintext.
    packet_reader pr = reader_of(ctx, payload, bytes_before(payload, end));
    size_t plain = rd_left(&pr);
    uint8_t pad, nh;
    if (plain < 2 || !rd_u8_at(&pr, plain - 2, &pad) || !rd_u8_at(&pr, plain - 1, &nh) ||
        (size_t)pad + 2 > plain)
        return -1;
    if (next_header != nullptr)
        *next_header = nh;
    if (trailer != nullptr)
        *trailer = pad + 2 + sa->icv_length;
    out(": ");
    return 8 + sa->iv_length;
}

int esp_ip_print(print_context *ctx, const ip_payload *p, int *next_header, int *trailer)
{
    return esp_print(ctx, p->bytes, p->length, p->ip_header, next_header, trailer);
}

int esp_ikev2_decrypt(print_context *ctx, int initiator, const uint8_t *initiator_spi,
                      const uint8_t *responder_spi, const uint8_t *start, const uint8_t *end)
{
    esp_sa *sa = (esp_sa *)ctx->esp_sa_list;
    for (; sa != nullptr; sa = sa->next)
        if (sa->spi == 0 && sa->address_version == 0 && sa->initiator == initiator &&
            memcmp(sa->initiator_spi, initiator_spi, 8) == 0 &&
            memcmp(sa->responder_spi, responder_spi, 8) == 0)
            break;
    if (sa == nullptr || sa->cipher == nullptr)
        return 0;
    if (!ctx_readable(ctx, start, bytes_before(start, end)) ||
        bytes_before(start, end) < (size_t)sa->iv_length + (size_t)sa->icv_length)
        return 0;
    const uint8_t *payload = start + sa->iv_length;
    const uint8_t *stop = end - sa->icv_length;
    if (!decrypt_in_place(ctx, sa, start, payload, stop))
        return 0;
    ctx->decrypted_start = payload;
    ctx->snapend = stop;
    return 1;
}
