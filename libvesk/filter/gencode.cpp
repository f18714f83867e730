/* Code-generation machinery: compiler memory, statements and blocks, exit
 * chains and their and/or/not joins, scratch registers, the error exit.
 *
 * input: requests of the grammar actions and primitive builders;
 * output: blocks and statements in compiler memory;
 * entry points: see gencode.h. */
#include "filter/gencode.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void compile_error(compile_context *cx, const char *format, ...)
{
    if (cx->handle != nullptr) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(cx->handle->errbuf, VESK_ERRBUF_SIZE, format, ap);
        va_end(ap);
    }
    throw compile_abort{};
}

void filter_syntax_error(compile_context *cx)
{
    compile_error(cx, "syntax error in filter expression");
}

void report_syntax_error(compile_context *cx, const char *message)
{
    compile_error(cx, "syntax error in filter expression: %s", message);
}

/* ---- compiler memory ----
 * Sixteen chunks of doubling size (chunk i holds 1024 << i bytes); requests
 * are bumped off the top of the current chunk. Chunk 0 holds nothing, so the
 * first request opens chunk 1. A request that does not fit the next chunk
 * skips ahead to the first chunk large enough. */

void init_compiler_memory(compile_context *cx)
{
    for (auto &chunk : cx->chunks) {
        chunk.bytes_left = 0;
        chunk.memory = nullptr;
    }
    cx->chunk_index = 0;
}

void free_compiler_memory(compile_context *cx)
{
    for (auto &chunk : cx->chunks) {
        free(chunk.memory);
        chunk.memory = nullptr;
        chunk.bytes_left = 0;
    }
    cx->chunk_index = 0;
}

void *compiler_alloc(compile_context *cx, size_t bytes)
{
    if (bytes > (size_t(1024) << (COMPILER_CHUNKS - 1)))
        compile_error(cx, "out of memory");
    /* Rounded so that every result is aligned for any record. */
    constexpr size_t align = alignof(std::max_align_t);
    bytes = (bytes + align - 1) & ~(align - 1);
    memory_chunk *chunk = &cx->chunks[cx->chunk_index];
    if (chunk->bytes_left < bytes) {
        int index = cx->chunk_index + 1;
        while (index < COMPILER_CHUNKS && (size_t(1024) << index) < bytes)
            ++index;
        if (index >= COMPILER_CHUNKS)
            compile_error(cx, "out of memory");
        size_t size = size_t(1024) << index;
        auto *memory = static_cast<unsigned char *>(calloc(1, size));
        if (memory == nullptr)
            compile_error(cx, "out of memory");
        cx->chunk_index = index;
        chunk = &cx->chunks[index];
        chunk->memory = memory;
        chunk->bytes_left = size;
    }
    chunk->bytes_left -= bytes;
    return chunk->memory + chunk->bytes_left;
}

char *compiler_strdup(compile_context *cx, const char *text)
{
    size_t n = strlen(text) + 1;
    auto *copy = static_cast<char *>(compiler_alloc(cx, n));
    memcpy(copy, text, n);
    return copy;
}

/* ---- constructors ---- */

statement *make_statement(compile_context *cx, int code)
{
    auto *s = static_cast<statement *>(compiler_alloc(cx, sizeof(statement)));
    s->code = code;
    return s;
}

code_block *make_block(compile_context *cx, int code)
{
    auto *b = static_cast<code_block *>(compiler_alloc(cx, sizeof(code_block)));
    b->branch.code = code;
    b->head = b;
    return b;
}

void append_statements(statement *a, statement *b)
{
    while (a->next != nullptr)
        a = a->next;
    a->next = b;
}

code_block *gen_return_block(compile_context *cx, uint32_t value)
{
    code_block *b = make_block(cx, 0x06); /* ret #k */
    b->branch.k = value;
    return b;
}

code_block *gen_constant_branch(compile_context *cx, int sense)
{
    statement *s = make_statement(cx, 0x00); /* ld #k */
    s->k = sense == 0 ? 1 : 0;
    code_block *b = make_block(cx, 0x15); /* jeq #0 */
    b->branch.k = 0;
    b->stmts = s;
    return b;
}

code_block *gen_always_true(compile_context *cx) { return gen_constant_branch(cx, 1); }
code_block *gen_always_false(compile_context *cx) { return gen_constant_branch(cx, 0); }

/* ---- exit chains ----
 * A test under construction is named by its last block b: b->head is its
 * entry, and its unresolved exits form a chain threaded through the exit
 * slots themselves (JT when sense is 0, JF when 1), ended by null. */

static code_block **pending_slot(code_block *b)
{
    return b->sense ? &b->false_edge.successor : &b->true_edge.successor;
}

void patch_exits(code_block *b, code_block *target)
{
    while (b != nullptr) {
        code_block **slot = pending_slot(b);
        code_block *next = *slot;
        *slot = target;
        b = next;
    }
}

void join_exits(code_block *a, code_block *b)
{
    for (;;) {
        code_block **slot = pending_slot(a);
        if (*slot == nullptr) {
            *slot = b;
            return;
        }
        a = *slot;
    }
}

void join_and(code_block *b0, code_block *b1)
{
    patch_exits(b0, b1->head);
    b0->sense = !b0->sense;
    b1->sense = !b1->sense;
    join_exits(b1, b0);
    b1->sense = !b1->sense;
    b1->head = b0->head;
}

void join_or(code_block *b0, code_block *b1)
{
    b0->sense = !b0->sense;
    patch_exits(b0, b1->head);
    b0->sense = !b0->sense;
    join_exits(b1, b0);
    b1->head = b0->head;
}

void invert_test(code_block *b)
{
    b->sense = !b->sense;
}

/* ---- scratch registers ---- */

void reset_scratch_registers(compile_context *cx)
{
    for (int &used : cx->scratch_used)
        used = 0;
    cx->scratch_next = 0;
}

int alloc_scratch_register(compile_context *cx)
{
    for (int tries = 0; tries < SCRATCH_WORDS; ++tries) {
        if (!cx->scratch_used[cx->scratch_next]) {
            cx->scratch_used[cx->scratch_next] = 1;
            return cx->scratch_next;
        }
        cx->scratch_next = (cx->scratch_next + 1) % SCRATCH_WORDS;
    }
    compile_error(cx, "too many registers needed to evaluate expression");
}

void free_scratch_register(compile_context *cx, int index)
{
    if (index >= 0 && index < SCRATCH_WORDS)
        cx->scratch_used[index] = 0;
}

statement *gen_load_a_from_arith(compile_context *cx, const arith_value *value)
{
    statement *s = make_statement(cx, 0x60); /* ld M[k] */
    s->k = uint32_t(value->reg);
    return s;
}

statement *gen_load_x_from_arith(compile_context *cx, const arith_value *value)
{
    statement *s = make_statement(cx, 0x61); /* ldx M[k] */
    s->k = uint32_t(value->reg);
    return s;
}
