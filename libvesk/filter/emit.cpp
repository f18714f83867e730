/* Instruction emission.
 *
 * input: the block graph at a root; output: a malloc'ed bpf_instruction
 * array; entry points: emit_program, count_instructions.
 *
 * Blocks are placed from the end of the array towards its start, each block
 * after (that is, in front of) everything below it: its false side first,
 * then its true side, then the block itself. The graph is walked with an
 * explicit stack, so a filter of thousands of terms cannot exhaust the
 * machine stack. */
#include "filter/emit.h"

#include <cstdlib>
#include <cstring>
#include <vector>

int bids[BIDS_SIZE];

namespace {

constexpr int CLASS_JMP = 0x05;
constexpr int JA_CODE = 0x05; /* ja: jmp class, operation 0 */

bool is_conditional_jump(int code)
{
    return (code & 0x07) == CLASS_JMP && (code & 0xf0) != 0;
}

uint32_t statement_count(const statement *s)
{
    uint32_t n = 0;
    for (; s != nullptr; s = s->next)
        if (s->code != REMOVED_CODE)
            ++n;
    return n;
}

/* Post-order walk helper: visits every unmarked block reachable from root,
   children (false side, then true side) before the block itself. */
template <typename Visit>
bool walk_post_order(compile_context *cx, code_block *root, Visit visit)
{
    struct frame {
        code_block *block;
        int state; /* 0: push JF, 1: push JT, 2: visit */
    };
    std::vector<frame> stack;
    if (root == nullptr || is_marked(cx, root))
        return true;
    set_mark(cx, root);
    stack.push_back({root, 0});
    while (!stack.empty()) {
        frame &top = stack.back();
        code_block *child = nullptr;
        if (top.state == 0) {
            top.state = 1;
            child = JF(top.block);
        } else if (top.state == 1) {
            top.state = 2;
            child = JT(top.block);
        } else {
            code_block *b = top.block;
            stack.pop_back();
            if (!visit(b))
                return false;
            continue;
        }
        if (child != nullptr && !is_marked(cx, child)) {
            set_mark(cx, child);
            stack.push_back({child, 0});
        }
    }
    return true;
}

struct emitter {
    compile_context *cx;
    bpf_instruction *start;
    bpf_instruction *tail;
    bool restart;
};

[[noreturn]] void local_jump_error(compile_context *cx, const char *what, int index)
{
    compile_error(cx, "%s for block-local relative jump: off=%d", what, index);
}

/* Places one block whose successors are already placed. A branch found too
   long for 8 bits that has no extra ja yet gets one, and the emission must
   start again (em.restart). Marking every such branch in one pass gives the
   same layout as restarting at the first one (distances only grow as jumps
   are added), without a restart per branch. */
void place_block(emitter &em, code_block *p)
{
    compile_context *cx = em.cx;
    uint32_t slen = statement_count(p->stmts);
    em.tail -= slen + 1 + p->long_jt + p->long_jf;
    bpf_instruction *dst = em.tail;
    p->offset = int(dst - em.start);

    std::vector<const statement *> table;
    if (slen > 0) {
        table.reserve(slen);
        for (const statement *s = p->stmts; s != nullptr; s = s->next)
            if (s->code != REMOVED_CODE)
                table.push_back(s);
    }
    for (uint32_t i = 0; i < slen; ++i) {
        const statement *s = table[i];
        dst[i].code = uint16_t(s->code);
        dst[i].k = s->k;
        dst[i].jt = dst[i].jf = 0;
        if (!is_conditional_jump(s->code))
            continue;
        if (s->jt == nullptr || s->jf == nullptr)
            local_jump_error(cx, "no jmp destination", int(i));
        int targets[2] = {-1, -1};
        const statement *wanted[2] = {s->jt, s->jf};
        for (int side = 0; side < 2; ++side) {
            for (uint32_t j = 0; j < slen; ++j) {
                if (table[j] != wanted[side])
                    continue;
                if (targets[side] >= 0)
                    local_jump_error(cx, "multiple matches", int(i));
                targets[side] = int(j);
            }
            if (targets[side] < 0)
                local_jump_error(cx, "no destination found", int(i));
            int distance = targets[side] - int(i) - 1;
            if (distance < 0 || distance > 255)
                compile_error(cx, "block-local relative jump out of range: off=%d", int(i));
            if (side == 0)
                dst[i].jt = uint8_t(distance);
            else
                dst[i].jf = uint8_t(distance);
        }
    }

    bpf_instruction *branch = dst + slen;
    branch->code = uint16_t(p->branch.code);
    branch->k = p->branch.k;
    branch->jt = branch->jf = 0;
    long index = branch - em.start;
    if (index < BIDS_SIZE)
        bids[index] = p->id + 1;
    else
        vesk_trace_line(2, "", "optimize", __LINE__, "bids-idx: %d, DIM(bids): %u\n", int(index),
                        unsigned(BIDS_SIZE));

    if (JT(p) != nullptr) {
        int extra = 0;
        int d = JT(p)->offset - (p->offset + int(slen)) - 1;
        if (d < 256) {
            branch->jt = uint8_t(d);
        } else if (!p->long_jt) {
            p->long_jt = 1;
            em.restart = true;
        } else {
            branch->jt = uint8_t(extra);
            ++extra;
            branch[extra].code = JA_CODE;
            branch[extra].k = uint32_t(d - extra);
        }
        d = JF(p)->offset - (p->offset + int(slen)) - 1;
        if (d < 256) {
            branch->jf = uint8_t(d);
        } else if (!p->long_jf) {
            p->long_jf = 1;
            em.restart = true;
        } else {
            branch->jf = uint8_t(extra);
            ++extra;
            branch[extra].code = JA_CODE;
            branch[extra].k = uint32_t(d - extra);
        }
    }
}

} // namespace

uint32_t count_instructions(compile_context *cx, code_block *b)
{
    uint32_t n = 0;
    new_mark(cx);
    walk_post_order(cx, b, [&](code_block *p) {
        n += statement_count(p->stmts) + 1 + uint32_t(p->long_jt) + uint32_t(p->long_jf);
        return true;
    });
    return n;
}

bpf_instruction *emit_program(compile_context *cx, code_block *root, uint32_t *length)
{
    for (;;) {
        uint32_t n = count_instructions(cx, root);
        auto *array = static_cast<bpf_instruction *>(calloc(n ? n : 1, sizeof(bpf_instruction)));
        if (array == nullptr)
            compile_error(cx, "malloc");
        emitter em{cx, array, array + n, false};
        try {
            new_mark(cx);
            walk_post_order(cx, root, [&](code_block *p) {
                place_block(em, p);
                return true;
            });
        } catch (...) {
            free(array);
            throw;
        }
        /* Every counted instruction was placed: the layout reached the
           array's start exactly. */
        if (!em.restart && em.tail != array) {
            long placed = long((array + n) - em.tail);
            free(array);
            compile_error(cx, "internal error: %u instructions counted, %ld placed", n, placed);
        }
        if (!em.restart) {
            *length = n;
            return array;
        }
        free(array);
    }
}
