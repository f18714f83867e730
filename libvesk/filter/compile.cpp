/* Compile driver: the filter compiler's public face.
 *
 * input: a filter text and a handle (link type, snapshot length);
 * output: a bpf_program owned by the caller;
 * entry points: vesk_compile, vesk_compile_novesk, finish_filter.
 *
 * One compile_context lives in vesk_compile's frame for one call: the
 * scanner and grammar build the block graph through the code generator,
 * finish_filter closes it, the emitter turns it into instructions. Every
 * failure anywhere in the compiler goes through compile_error, which lands
 * back here; the one clean-up below then releases the scanner, any pending
 * address list and all compiler memory. */
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <netdb.h>

#include "filter/emit.h"
#include "filter/gencode-prims.h"
#include "filter/gencode.h"
#include "filter/grammar-int.h"
#include "filter/optimize.h"
#include "grammar.h"

#define YYSTYPE VESK_STYPE
#include "scanner.h"

namespace {

/* The emitter's block-id table and the etc-file readers are process-wide:
   compilations take turns. */
std::mutex compile_mutex;

/* The socket layer is started once, by the first compilation. */
bool sockets_started;

} // namespace

void finish_filter(compile_context *cx, code_block *b)
{
    insert_offset_computations(cx, b->head);
    if (code_block *ppi = gen_ppi_wlan_check(cx)) {
        join_and(ppi, b);
    }
    patch_exits(b, gen_return_block(cx, uint32_t(cx->snaplen)));
    invert_test(b);
    patch_exits(b, gen_return_block(cx, 0));
    cx->root = b->head;
}

static int compile_locked(vesk_t *p, bpf_program *program, const char *text, int optimize,
                          uint32_t netmask)
{
    compile_context cx{};
    cx.handle = p;
    init_compiler_memory(&cx);
    reset_scratch_registers(&cx);
    yyscan_t scanner = nullptr;
    YY_BUFFER_STATE buffer = nullptr;
    int result = -1;

    try {
        cx.netmask = netmask;
        cx.snaplen = p->snapshot;
        if (cx.snaplen == 0) {
            vesk_copy_text(p->errbuf, VESK_ERRBUF_SIZE, "snaplen of 0 rejects all packets");
        } else if (vesk_lex_init_extra(&cx, &scanner) != 0) {
            scanner = nullptr;
            format_errno_message(p->errbuf, VESK_ERRBUF_SIZE, errno, "can't initialize scanner");
        } else {
            buffer = vesk__scan_string(text != nullptr ? text : "", scanner);
            init_link_offsets(&cx, p);
            parse_filter(scanner, &cx);
            if (cx.root == nullptr)
                cx.root = gen_return_block(&cx, uint32_t(cx.snaplen));
            if (optimize && !cx.no_optimize) {
                optimize_filter(&cx);
                if (cx.root == nullptr ||
                    (cx.root->branch.code == 0x06 && cx.root->branch.k == 0))
                    compile_error(&cx, "expression rejects all packets");
            }
            uint32_t length = 0;
            bpf_instruction *instructions = emit_program(&cx, cx.root, &length);
            program->instructions = instructions;
            program->length = length;
            result = 0;
        }
    } catch (const compile_abort &) {
        result = -1;
    } catch (const std::bad_alloc &) {
        vesk_copy_text(p->errbuf, VESK_ERRBUF_SIZE, "out of memory");
        result = -1;
    }

    if (cx.pending_addrinfo != nullptr) {
        freeaddrinfo(cx.pending_addrinfo);
        cx.pending_addrinfo = nullptr;
    }
    if (scanner != nullptr) {
        if (buffer != nullptr)
            vesk__delete_buffer(buffer, scanner);
        vesk_lex_destroy(scanner);
    }
    free_compiler_memory(&cx);

    if (vesk_trace_level() >= 1) {
        const char *shown = text != nullptr ? text : "";
        if (result == 0)
            vesk_trace_line(1, "", "gencode", __LINE__, "filter: \"%s\", rc: %d\n", shown, result);
        else
            vesk_trace_line(1, "", "gencode", __LINE__, "filter: \"%s\", rc: %d: %s\n", shown, result,
                            p->errbuf);
    }
    return result;
}

extern "C" int vesk_compile(vesk_t *p, bpf_program *program, const char *text, int optimize,
                            uint32_t netmask)
{
    if (!p->activated) {
        vesk_copy_text(p->errbuf, VESK_ERRBUF_SIZE, "not-yet-activated vesk_t passed to vesk_compile");
        return -1;
    }
    /* Before the lock: a kind's hook may itself compile. */
    if (p->save_current_filter_op != nullptr)
        p->save_current_filter_op(p, text);
    std::lock_guard<std::mutex> lock(compile_mutex);
    if (!sockets_started) {
        (void)vesk_wsockinit();
        sockets_started = true;
    }
    return compile_locked(p, program, text, optimize, netmask);
}

extern "C" int vesk_compile_novesk(int snaplen, int linktype, bpf_program *program, const char *text,
                                   int optimize, uint32_t netmask)
{
    vesk_t *dead = vesk_open_dead(linktype, snaplen);
    if (dead == nullptr)
        return -1;
    int result = vesk_compile(dead, program, text, optimize, netmask);
    vesk_close(dead);
    return result;
}
