// TCP MD5 signatures and HMAC-MD5 PDU signatures, through libcrypto's
// digest interface.
#include "printers/core/tcp-signature.h"

#include <stdlib.h>
#include <string.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "engine/reader.h"

const value_name signature_verdict_names[] = {
    {SIG_VALID, "valid"},
    {SIG_INVALID, "invalid"},
    {SIG_NO_MEMORY, "can't allocate memory"},
    {SIG_UNCHECKED, "unchecked"},
    {0, nullptr},
};

namespace {

const size_t MD5_LEN = 16;
const size_t HMAC_BLOCK = 64;

// One MD5 computation; frees its context on every path.
struct md5_digest {
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    bool ok = md != nullptr && EVP_DigestInit_ex(md, EVP_md5(), nullptr) == 1;

    md5_digest() = default;
    md5_digest(const md5_digest &) = delete;
    md5_digest &operator=(const md5_digest &) = delete;
    ~md5_digest() { EVP_MD_CTX_free(md); }

    void update(const void *p, size_t n)
    {
        if (ok && n != 0)
            ok = EVP_DigestUpdate(md, p, n) == 1;
    }
    bool final(uint8_t *out)
    {
        unsigned int len = 0;
        if (ok)
            ok = EVP_DigestFinal_ex(md, out, &len) == 1 && len == MD5_LEN;
        return ok;
    }
};

bool md5_of(const uint8_t *p, size_t n, uint8_t *out)
{
    md5_digest d;
    d.update(p, n);
    return d.final(out);
}

// p lies inside [start, start + length).
bool inside(const uint8_t *p, const uint8_t *start, uint32_t length)
{
    uintptr_t a = (uintptr_t)p, s = (uintptr_t)start;
    return a >= s && a - s < length;
}

} // namespace

bool hmac_md5(const uint8_t *text, size_t text_length, const uint8_t *key, size_t key_length,
              uint8_t *digest)
{
    uint8_t hashed_key[MD5_LEN];
    if (key_length > HMAC_BLOCK) {
        if (!md5_of(key, key_length, hashed_key))
            return false;
        key = hashed_key;
        key_length = MD5_LEN;
    }
    uint8_t ipad[HMAC_BLOCK], opad[HMAC_BLOCK];
    memset(ipad, 0, sizeof ipad);
    if (key_length != 0)
        memcpy(ipad, key, key_length);
    memcpy(opad, ipad, sizeof opad);
    for (size_t i = 0; i < HMAC_BLOCK; i++) {
        ipad[i] ^= 0x36;
        opad[i] ^= 0x5c;
    }
    uint8_t inner[MD5_LEN];
    md5_digest in;
    in.update(ipad, sizeof ipad);
    in.update(text, text_length);
    if (!in.final(inner))
        return false;
    md5_digest outer;
    outer.update(opad, sizeof opad);
    outer.update(inner, sizeof inner);
    return outer.final(digest);
}

int tcp_verify_signature(print_context *ctx, const uint8_t *ip_header, const uint8_t *tcp_header,
                         const uint8_t *payload, uint32_t payload_length, const uint8_t *received)
{
    printer_out out{ctx, "tcp_verify_signature"};
    if (!ctx_readable(ctx, payload, payload_length)) {
        out("snaplen too short, ");
        return SIG_UNCHECKED;
    }
    uint8_t header[20];
    packet_reader t = reader_of(ctx, tcp_header, sizeof header);
    if (!rd_copy_at(&t, 0, header, sizeof header)) {
        out("snaplen too short, ");
        return SIG_UNCHECKED;
    }
    if (ctx->sig_secret == nullptr) {
        out("shared secret not supplied with -M, ");
        return SIG_UNCHECKED;
    }

    packet_reader ip = reader_of_captured(ctx, ip_header);
    uint8_t vhl = 0;
    rd_u8_at(&ip, 0, &vhl);
    md5_digest d;
    if ((vhl >> 4) == 4) {
        uint8_t pseudo[12];
        uint16_t total = 0;
        if (!rd_copy_at(&ip, 12, pseudo, 8) || !rd_u8_at(&ip, 9, &pseudo[9]) ||
            !rd_be16_at(&ip, 2, &total)) {
            out("snaplen too short, ");
            return SIG_UNCHECKED;
        }
        uint16_t tcp_length = (uint16_t)(total - (vhl & 0x0f) * 4);
        pseudo[8] = 0;
        pseudo[10] = (uint8_t)(tcp_length >> 8);
        pseudo[11] = (uint8_t)tcp_length;
        d.update(pseudo, sizeof pseudo);
    } else if ((vhl >> 4) == 6) {
        // The pseudo-header length is the segment's own: header and
        // payload, not the IPv6 payload length with its extension headers.
        uint8_t pseudo[40];
        if (!rd_copy_at(&ip, 8, pseudo, 32)) {
            out("snaplen too short, ");
            return SIG_UNCHECKED;
        }
        uint32_t tcp_length =
            (uint32_t)((uintptr_t)payload - (uintptr_t)tcp_header) + payload_length;
        pseudo[32] = (uint8_t)(tcp_length >> 24);
        pseudo[33] = (uint8_t)(tcp_length >> 16);
        pseudo[34] = (uint8_t)(tcp_length >> 8);
        pseudo[35] = (uint8_t)tcp_length;
        pseudo[36] = pseudo[37] = pseudo[38] = 0;
        pseudo[39] = 6;
        d.update(pseudo, sizeof pseudo);
    } else {
        out("IP version not 4 or 6, ");
        return SIG_UNCHECKED;
    }
    header[16] = header[17] = 0; // the checksum is not covered
    d.update(header, sizeof header);
    if (payload_length > 0)
        d.update(payload, payload_length);
    d.update(ctx->sig_secret, strlen(ctx->sig_secret));
    uint8_t digest[MD5_LEN];
    if (!d.final(digest))
        return SIG_NO_MEMORY;
    return CRYPTO_memcmp(digest, received, MD5_LEN) == 0 ? SIG_VALID : SIG_INVALID;
}

int signature_verify(print_context *ctx, const uint8_t *pdu, uint32_t pdu_length,
                     const uint8_t *signature, signature_clear_fn clear, const uint8_t *clear_arg)
{
    printer_out out{ctx, "signature_verify"};
    if (ctx->sig_secret == nullptr)
        return SIG_UNCHECKED;
    // Both positions must lie inside the PDU: the copy is written at them.
    if (!ctx_readable(ctx, pdu, pdu_length) || !ctx_readable(ctx, signature, MD5_LEN) ||
        !inside(signature, pdu, pdu_length) ||
        (size_t)((uintptr_t)signature - (uintptr_t)pdu) + MD5_LEN > pdu_length)
        return SIG_UNCHECKED;
    if (clear != nullptr && !inside(clear_arg, pdu, pdu_length))
        return SIG_UNCHECKED;
    size_t sig_off = (size_t)((uintptr_t)signature - (uintptr_t)pdu);

    uint8_t *copy = (uint8_t *)malloc(pdu_length);
    if (copy == nullptr)
        return SIG_NO_MEMORY;
    packet_reader r = reader_of(ctx, pdu, pdu_length);
    rd_copy_at(&r, 0, copy, pdu_length);
    memset(copy + sig_off, 0, MD5_LEN);
    if (clear != nullptr)
        clear(copy + ((uintptr_t)clear_arg - (uintptr_t)pdu));

    uint8_t computed[MD5_LEN];
    const char *secret = ctx->sig_secret;
    bool ok = hmac_md5(copy, pdu_length, (const uint8_t *)secret, strlen(secret), computed);
    free(copy);
    if (!ok)
        return SIG_NO_MEMORY;

    uint8_t carried[MD5_LEN];
    packet_reader s = reader_of(ctx, signature, MD5_LEN);
    rd_copy_at(&s, 0, carried, MD5_LEN);
    if (CRYPTO_memcmp(computed, carried, MD5_LEN) == 0)
        return SIG_VALID;
    for (size_t i = 0; i < MD5_LEN; i++)
        out("%02x", computed[i]);
    return SIG_INVALID;
}
