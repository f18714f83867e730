// Zephyr notices: the kind, the sender and a summary chosen by class,
// instance and opcode. The notice's texts come from the packet: they print
// with the escapes of fn_print, also inside the texts made of them.
#include "printers/app/zephyr.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/reader.h"

const value_name zephyr_kind_names[] = {
    {0, "unsafe"}, {1, "unacked"},  {2, "acked"},      {3, "hm-ack"}, {4, "hm-ctl"},
    {5, "serv-ack"}, {6, "serv-nak"}, {7, "client-ack"}, {8, "stat"},   {0, nullptr},
};

namespace {

const size_t TEXT_MAX = 255; // the shared text buffer holds 255 characters

enum field_result { FIELD, MISSING, TRUNCATED };

// The NUL-ended field at the cursor, inside `remaining` and the capture.
field_result zephyr_parse_field(print_context *ctx, packet_reader *cursor, size_t *remaining,
                                std::string *field)
{
    field->clear();
    for (size_t i = 0;; i++) {
        if (i >= *remaining)
            return MISSING;
        uint8_t c;
        if (!rd_u8_at(cursor, i, &c))
            return TRUNCATED;
        if (c == 0) {
            rd_skip(cursor, i + 1);
            *remaining -= i + 1;
            return FIELD;
        }
        field->push_back((char)c);
    }
    (void)ctx;
}

std::string zephyr_lowercase_text(const std::string &s)
{
    std::string t = s.substr(0, TEXT_MAX);
    for (char &c : t)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return t;
}

std::string zephyr_triple_text(const std::string &klass, const std::string &instance,
                               const std::string &recipient)
{
    std::string t = "<" + klass + "," + instance + "," + (recipient.empty() ? "*" : recipient) + ">";
    return t.substr(0, TEXT_MAX);
}

// A text that holds packet bytes, escaped.
void text(print_context *ctx, const printer_out &out, const char *before, const std::string &s)
{
    out("%s", before);
    fn_print(ctx, (const uint8_t *)s.c_str(), nullptr);
}

} // namespace

void zephyr_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "zephyr_print"};
    packet_reader cur = reader_of_captured(ctx, bytes);
    size_t remaining = length;
    auto marker = [&]() { out(" [|zephyr] (%d)", (int)length); };
    std::string f[18];
    field_result res = zephyr_parse_field(ctx, &cur, &remaining, &f[1]);
    if (res == TRUNCATED) {
        marker();
        return;
    }
    if (res == MISSING || f[1].compare(0, 4, "ZEPH") != 0)
        return;
    bool missing = false;
    for (int i = 2; i <= 17; i++) {
        res = zephyr_parse_field(ctx, &cur, &remaining, &f[i]);
        if (res == TRUNCATED) {
            marker();
            return;
        }
        missing |= res == MISSING;
    }
    if (missing) {
        marker();
        return;
    }
    out(" zephyr");
    std::string version = f[1].substr(4);
    if (version.compare(0, 3, "0.2") != 0) {
        text(ctx, out, " v", version);
        return;
    }
    long kind = strtol(f[3].c_str(), nullptr, 16);
    out(" %s", value_to_name(zephyr_kind_names, "type %d", (uint32_t)kind));
    const std::string &klass = f[9], &instance = f[10], &opcode = f[11], &sender = f[12],
                      &recipient = f[13];
    std::string body;
    if (kind == 5) {
        res = zephyr_parse_field(ctx, &cur, &remaining, &body);
        if (res == TRUNCATED) {
            marker();
            return;
        }
        if (res == FIELD && body != "SENT")
            text(ctx, out, "/", zephyr_lowercase_text(body));
    }
    if (!sender.empty())
        text(ctx, out, " ", sender);

    auto lower = [&](const char *before, const std::string &s) { text(ctx, out, before, zephyr_lowercase_text(s)); };
    auto is = [](const std::string &s, std::initializer_list<const char *> any) {
        for (const char *a : any)
            if (s == a)
                return true;
        return false;
    };
    if (klass == "USER_LOCATE") {
        if (opcode == "USER_HIDE")
            out(" hide");
        else if (opcode == "USER_UNHIDE")
            out(" unhide");
        else
            text(ctx, out, " locate ", instance);
        return;
    }
    if (klass == "ZEPHYR_ADMIN") {
        lower(" zephyr-admin ", opcode);
        return;
    }
    if (klass == "ZEPHYR_CTL" && instance == "CLIENT") {
        if (is(opcode, {"SUBSCRIBE", "SUBSCRIBE_NODEFS", "UNSUBSCRIBE"})) {
            out(" %ssub%s", opcode == "SUBSCRIBE" ? "" : "un", opcode == "SUBSCRIBE_NODEFS" ? "-nodefs" : "");
            if (kind == 5)
                return;
            std::string t[3];
            for (std::string &x : t) {
                res = zephyr_parse_field(ctx, &cur, &remaining, &x);
                if (res == TRUNCATED) {
                    marker();
                    return;
                }
                if (res == MISSING)
                    return;
            }
            text(ctx, out, " ", zephyr_triple_text(t[0], t[1], t[2]));
        } else if (opcode == "GIMME") {
            out(" ret");
        } else if (opcode == "GIMMEDEFS") {
            out(" gimme-defs");
        } else if (opcode == "CLEARSUB") {
            out(" clear-subs");
        } else {
            lower(" ", opcode);
        }
        return;
    }
    if (klass == "ZEPHYR_CTL" && instance == "HM") {
        lower(" ", opcode);
        return;
    }
    if (klass == "ZEPHYR_CTL" && instance == "REALM") {
        if (opcode == "ADD_SUBSCRIBE")
            out(" realm add-subs");
        else if (opcode == "REQ_SUBSCRIBE")
            out(" realm req-subs");
        else if (opcode == "RLM_SUBSCRIBE")
            out(" realm rlm-sub");
        else if (opcode == "RLM_UNSUBSCRIBE")
            out(" realm rlm-unsub");
        return;
    }
    if (klass == "HM_CTL" || klass == "WG_CTL") {
        lower(klass == "HM_CTL" ? " hm_ctl " : " wg_ctl ", instance);
        lower(" ", opcode);
        return;
    }
    if (klass == "HM_STAT" && instance == "HMST_CLIENT" && opcode == "GIMMESTATS") {
        out(" get-client-stats");
        return;
    }
    if (klass == "LOGIN" && opcode == "USER_FLUSH") {
        out(" flush_locs");
        return;
    }
    if (klass == "LOGIN" &&
        is(opcode, {"NONE", "OPSTAFF", "REALM-VISIBLE", "REALM-ANNOUNCED", "NET-VISIBLE", "NET-ANNOUNCED"})) {
        lower(" set-exposure ", opcode);
        return;
    }
    text(ctx, out, " to ", zephyr_triple_text(klass, instance, recipient));
    if (!opcode.empty())
        text(ctx, out, " op ", opcode);
}

void zephyr_udp_print(print_context *ctx, const port_payload *p)
{
    zephyr_print(ctx, p->bytes, p->length);
}
