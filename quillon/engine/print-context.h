// The printer context: the one record handed first to every printer and
// print utility, with the run's printing options, the state of the packet
// being printed and the four output hooks.
//
// How a printer prints:
//
//     printer_out out{ctx, "ether_print"};   // its name, once
//     out("[|ether]");                        // stores the name, then prints
//
// Every call of `out` stores the printer's name in ctx->printer_name before it
// calls ctx->printf_hook, so the name is right even after a nested printer
// has stored its own.
#ifndef QUILLON_ENGINE_PRINT_CONTEXT_H
#define QUILLON_ENGINE_PRINT_CONTEXT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "vesk/types.h"

#define QUILLON_PRINTF(f, a) __attribute__((format(printf, f, a)))

// -T packet types (print_context.packet_type); 0 is none.
#define PACKET_TYPE_VAT 1
#define PACKET_TYPE_WB 2
#define PACKET_TYPE_RPC 3
#define PACKET_TYPE_RTP 4
#define PACKET_TYPE_RTCP 5
#define PACKET_TYPE_SNMP 6
#define PACKET_TYPE_CNFP 7
#define PACKET_TYPE_TFTP 8
#define PACKET_TYPE_AODV 9
#define PACKET_TYPE_CARP 10
#define PACKET_TYPE_RADIUS 11
#define PACKET_TYPE_ZMTP1 12
#define PACKET_TYPE_VXLAN 13
#define PACKET_TYPE_PGM 14
#define PACKET_TYPE_PGM_ZMTP1 15
#define PACKET_TYPE_LMP 16
#define PACKET_TYPE_RESP 17

struct print_context;

// A link-type printer: prints one packet of its link type and returns the
// number of bytes its link-layer header took (0 when it printed nothing of
// its own or took the whole packet as header).
typedef uint32_t (*link_printer_fn)(print_context *ctx, const vesk_packet_header *h,
                                    const uint8_t *bytes);

typedef void (*default_print_fn)(print_context *ctx, const uint8_t *bytes, uint32_t length);
typedef int (*printf_hook_fn)(print_context *ctx, const char *format, ...) QUILLON_PRINTF(2, 3);
typedef void (*error_hook_fn)(print_context *ctx, const char *format, ...)
    QUILLON_PRINTF(2, 3) __attribute__((noreturn));
typedef void (*warning_hook_fn)(print_context *ctx, const char *format, ...) QUILLON_PRINTF(2, 3);

struct print_context {
    int asdot;                  // -b: 4-byte AS numbers in dotted form
    int print_link_header;      // -e: link printers print the link header
    int no_foreign_names;       // -f: only local addresses become names
    int no_checksum_verify;     // -K: checksums are not verified
    int numeric;                // -n (count): no number becomes a name
    int strip_domain;           // -N: host names cut at the first '.'
    int quiet;                  // -q (count): shorter output
    int absolute_tcp_seq;       // -S: absolute TCP sequence numbers
    int timestamp_mode;         // -t (count): time-stamp style 0 to 5
    int nfs_raw_handles;        // -u: NFS handles undecoded
    int verbose;                // -v (count): verbosity
    int hex_dump;               // -x (count): 1 after the link header, 2+ whole
    int hex_ascii_dump;         // -X (count): as hex_dump, hex and ASCII
    int ascii_dump;             // -A (count): as hex_dump, ASCII only
    int mesh_header;            // -H: 802.11 mesh headers decoded
    int packet_number;          // --number, -#: lines start with the number
    int suppress_default_print; // each -q, -x, -X: no default payload print
    const char *program_name;   // prefix of error and warning lines, or null
    char *esp_secret;           // -E: ESP secrets text
    void *esp_sa_list;          // ESP security associations
    void *esp_default_sa;       // ESP association used when none matches
    char *sig_secret;           // -M: shared secret of signature checks
    int packet_type;            // -T: PACKET_TYPE_*, 0 none
    int snaplen;                // -s, then the handle's
    const uint8_t *decrypted_start; // start of payload decrypted in place
    uint8_t *packet_copy;       // writable copy of this packet, or null
    size_t packet_copy_length;  // its captured bytes
    const uint8_t *snapend;     // end of the captured bytes of this packet
    link_printer_fn link_printer;       // printer of the capture's link type
    default_print_fn default_print_hook; // prints undecoded bytes
    printf_hook_fn printf_hook;         // all printed output
    error_hook_fn error_hook;           // fatal error, never returns
    warning_hook_fn warning_hook;       // warning line
    const char *printer_name;   // printer now producing output, or null
    int color;                  // --color: output coloured by printer_name
};

// Stores the four default hooks. Called once, right after zeroing.
void set_output_hooks(print_context *ctx);

// The default hooks.
void default_payload_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
int output_printf(print_context *ctx, const char *format, ...) QUILLON_PRINTF(2, 3);
void output_error_exit(print_context *ctx, const char *format, ...) QUILLON_PRINTF(2, 3)
    __attribute__((noreturn));
void output_warning(print_context *ctx, const char *format, ...) QUILLON_PRINTF(2, 3);

// What output_printf(ctx, "%s", text) does without colours, without the
// formatting.
int output_text(print_context *ctx, const char *text);

// va_list forms of the error and warning texts (what the default hooks
// write), for callers that already hold an argument list.
void output_error_vexit(print_context *ctx, const char *format, va_list ap)
    __attribute__((noreturn));
void output_vwarning(print_context *ctx, const char *format, va_list ap);

// Output of one printer: stores `name` in printer_name before every print.
struct printer_out {
    print_context *ctx;
    const char *name;

    int operator()(const char *format, ...) const QUILLON_PRINTF(2, 3);
    // What (*this)("%s", text) prints, without the formatting; `length` is
    // strlen(text).
    int text(const char *text, size_t length) const;
};

// A piece of a line built in place and printed in one piece: texts and
// decimal numbers are appended, and whatever is held is printed through
// the printer's output when the buffer fills, at flush() and at the end of
// its life. Flush before anything else prints, so that the order holds.
class text_out {
public:
    explicit text_out(const printer_out &out) : out_(out) {}
    ~text_out() { flush(); }
    text_out(const text_out &) = delete;
    text_out &operator=(const text_out &) = delete;

    // A NUL-terminated text, as "%s" prints it; `length` is its strlen.
    void add(const char *text);
    void add(const char *text, size_t length)
    {
        if (length < sizeof buf_ - used_) {
            __builtin_memcpy(buf_ + used_, text, length);
            used_ += length;
        } else {
            add_long(text, length);
        }
    }
    void add(char c)
    {
        if (used_ + 1 >= sizeof buf_)
            flush();
        buf_[used_++] = c;
    }
    // A number as "%u" prints it.
    void add_unsigned(uint32_t value);
    // A number as "%0*x" prints it with `digits` (0 for "%x").
    void add_hex(uint32_t value, int digits = 0);
    void flush();

private:
    void add_long(const char *text, size_t length);

    const printer_out &out_;
    size_t used_ = 0;
    char buf_[256];
};

#endif
