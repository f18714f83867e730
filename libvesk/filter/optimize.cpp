/* The optimiser: data flow over the blocks of the program graph.
 *
 * input: the block graph at compile_context.root; output: the same graph,
 * rewritten in place (statements removed or simplified, edges moved,
 * identical blocks merged, a useless root skipped);
 * entry point: optimize_filter.
 *
 * Each pass numbers the reachable blocks, puts them into level lists
 * (returns at level 0), computes dominators, closures, register use and
 * definition and edge dominators, then numbers the values each block
 * computes and rewrites what the numbering shows to be constant,
 * redundant or dead. Passes repeat until one changes nothing. Graph walks
 * use explicit stacks, so a filter of thousands of terms cannot exhaust the
 * machine stack.
 *
 * Rewrites that could change a verdict are not made:
 *  - a jset against the all-ones mask is not folded to "always" (it is
 *    false for A = 0);
 *  - a division or modulus by X (which rejects the packet when X is 0) is
 *    never turned into one by a constant 0, never folded to 0 for A = 0,
 *    never removed as a dead store; no edge is moved past a block holding
 *    one, no pull-up passes it, and its statements are never dropped;
 *  - a shift by a known X takes the count modulo 32, as the machine does;
 *  - an indexed load becomes an absolute one only when X + k does not wrap;
 *  - two branches on unknown values are never taken as equal;
 *  - an edge moves past blocks only when its new target reads on entry
 *    what it would have read before, and a pull-up only when the pulled
 *    block and the blocks it passes do not depend on each other.
 * A loop stops after MAX_PASSES passes.
 *
 * Filters of thousands of terms (lists of addresses or ports) make graphs
 * of tens of thousands of blocks, so nothing here grows with the square of
 * the block count: dominators and edge dominators are trees (a node's
 * dominators are its ancestors, and a depth-first numbering makes "a
 * dominates b" one comparison); the edges that may decide a branch are
 * found through an index by branch code and A value rather than by
 * walking every dominating edge; value numbers hash into a table sized to
 * the program; and identical blocks are merged in one walk from the
 * returns upwards. The programs are those the plain bit-set forms give. */
#include "filter/optimize.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "filter/bpf-int.h"
#include "filter/emit.h"

namespace {

constexpr int VAL_UNKNOWN = 0;

struct value_node {
    int code;
    uint32_t x, y;
    int value;
    value_node *next;
};

struct constant_info {
    int is_constant;
    uint32_t constant;
};

/* Dominators as a forest over nodes 0..n-1 (blocks or edges by id): each
   node's parent is its nearest strict dominator, and the interval of a
   node in a depth-first walk of the forest holds its descendants. A node
   outside the forest (not reached in this pass) counts as dominated by
   every node. */
struct dominator_forest {
    struct interval {
        int enter, leave; /* -1: not in the forest */
    };
    std::vector<int> parent, depth;
    std::vector<interval> span; /* side by side: a test reads both */
    /* An ancestor further up, in the skew-binary pattern that reaches any
       ancestor in a logarithmic number of steps; a tree's top jumps to
       itself. Nodes of one depth jump to one depth. */
    std::vector<int> jump;
    std::vector<int> order; /* the nodes of the forest by enter */
    std::vector<int> first_child, next_sibling, roots, stack; /* number()'s, kept for the next pass */

    void reset(int n)
    {
        parent.assign(size_t(n), -1);
        depth.assign(size_t(n), -1);
        jump.assign(size_t(n), -1);
        span.assign(size_t(n), {-1, -1});
    }
    void add(int node, int up)
    {
        parent[size_t(node)] = up;
        if (up < 0) {
            depth[size_t(node)] = 0;
            jump[size_t(node)] = node;
            return;
        }
        depth[size_t(node)] = depth[size_t(up)] + 1;
        int j = jump[size_t(up)], jj = jump[size_t(j)];
        jump[size_t(node)] = depth[size_t(up)] - depth[size_t(j)] == depth[size_t(j)] - depth[size_t(jj)] ? jj : up;
    }
    /* The nearest node dominating both a and b (each dominates itself),
       or -1 when none does. */
    int common(int a, int b) const
    {
        if (a < 0 || b < 0)
            return -1;
        if (depth[size_t(a)] < depth[size_t(b)])
            std::swap(a, b);
        int d = depth[size_t(b)];
        while (depth[size_t(a)] > d)
            a = depth[size_t(jump[size_t(a)])] >= d ? jump[size_t(a)] : parent[size_t(a)];
        while (a != b) {
            if (jump[size_t(a)] != jump[size_t(b)] && jump[size_t(a)] != a) {
                a = jump[size_t(a)];
                b = jump[size_t(b)];
            } else {
                a = parent[size_t(a)];
                b = parent[size_t(b)];
                if (a < 0 || b < 0)
                    return -1;
            }
        }
        return a;
    }
    /* Numbers the forest's nodes in a depth-first walk. */
    void number()
    {
        size_t n = parent.size();
        first_child.assign(n, -1);
        next_sibling.assign(n, -1);
        roots.clear();
        for (size_t i = n; i-- > 0;) {
            if (depth[i] < 0)
                continue;
            int up = parent[i];
            if (up < 0) {
                roots.push_back(int(i));
            } else {
                next_sibling[i] = first_child[size_t(up)];
                first_child[size_t(up)] = int(i);
            }
        }
        int counter = 0;
        stack.clear();
        order.clear();
        for (int r : roots) {
            stack.push_back(r);
            order.push_back(r);
            span[size_t(r)].enter = counter++;
            while (!stack.empty()) {
                int top = stack.back();
                int child = first_child[size_t(top)];
                if (child >= 0) {
                    first_child[size_t(top)] = next_sibling[size_t(child)];
                    order.push_back(child);
                    span[size_t(child)].enter = counter++;
                    stack.push_back(child);
                } else {
                    span[size_t(top)].leave = counter++;
                    stack.pop_back();
                }
            }
        }
    }
    int enter(int x) const { return span[size_t(x)].enter; }
    bool in_forest(int x) const { return span[size_t(x)].enter >= 0; }
    /* a dominates x (a node dominates itself). */
    bool dominates(int a, int x) const
    {
        const interval &i = span[size_t(x)];
        if (i.enter < 0)
            return true;
        const interval &o = span[size_t(a)];
        return o.enter >= 0 && o.enter <= i.enter && i.leave <= o.leave;
    }
};

/* Edges grouped by a key, each group in the order of the edge dominator
   forest's walk, with each edge's nearest dominating edge of its group:
   the nearest dominating edge of a group for any edge is then a binary
   search within the group and a short climb. The edges are added in the
   walk's order, so a counting pass by group keeps each group in that order
   without a sort; a hash table gathers the keys into groups, and each
   added edge keeps its group (the searches look for the group of an edge
   of the block they decide). Nothing is allocated once the arrays have
   grown. */
struct edge_groups {
    struct added {
        uint64_t key;
        int edge;
    };
    std::vector<added> pending;
    struct slot {
        uint64_t key;
        int group; /* -1: empty */
    };
    std::vector<slot> slots;
    std::vector<int> group_begin; /* group g is [group_begin[g], group_begin[g + 1]) of the two below */
    std::vector<int> enters;
    std::vector<int> members;
    std::vector<int> group_of; /* per edge: its group, or -1 when it was not added */
    std::vector<int> up;       /* per edge: nearest dominating edge of its group, or -1 */

    void clear(int n_edges)
    {
        pending.clear();
        group_of.assign(size_t(n_edges), -1);
        up.assign(size_t(n_edges), -1);
    }
    /* After the previous add, in the walk's order. */
    void add(uint64_t key, int edge) { pending.push_back({key, edge}); }
    /* After the last add. */
    void finish(const dominator_forest &f)
    {
        size_t n_slots = 64;
        while (n_slots < 2 * pending.size())
            n_slots *= 2;
        slots.assign(n_slots, {0, -1});
        const size_t mask = n_slots - 1;
        group_begin.clear();
        for (const added &a : pending) {
            size_t i = size_t((a.key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
            while (slots[i].group >= 0 && slots[i].key != a.key)
                i = (i + 1) & mask;
            if (slots[i].group < 0) {
                slots[i] = {a.key, int(group_begin.size())};
                group_begin.push_back(0);
            }
            group_of[size_t(a.edge)] = slots[i].group;
            ++group_begin[size_t(slots[i].group)];
        }
        int total = 0;
        for (int &b : group_begin) {
            int count = b;
            b = total;
            total += count;
        }
        group_begin.push_back(total);
        enters.resize(pending.size());
        members.resize(pending.size());
        for (const added &a : pending) {
            int at = group_begin[size_t(group_of[size_t(a.edge)])]++;
            enters[size_t(at)] = f.enter(a.edge);
            members[size_t(at)] = a.edge;
        }
        /* group_begin[g] now holds the end of g, the beginning of g + 1. */
        for (size_t g = group_begin.size() - 1; g > 0; --g)
            group_begin[g] = group_begin[g - 1];
        group_begin[0] = 0;
        for (size_t g = 0; g + 1 < group_begin.size(); ++g)
            for (int i = group_begin[g]; i < group_begin[g + 1]; ++i) {
                int above = i > group_begin[g] ? members[size_t(i - 1)] : -1;
                while (above >= 0 && !f.dominates(above, members[size_t(i)]))
                    above = up[size_t(above)];
                up[size_t(members[size_t(i)])] = above;
            }
    }
    /* The nearest edge of the group of `of` (an edge added, or not) that
       dominates `edge` (the edge itself included), or -1. */
    int nearest(const dominator_forest &f, int of, int edge) const
    {
        int g = group_of[size_t(of)];
        if (g < 0)
            return -1;
        auto first = enters.begin() + group_begin[size_t(g)], last = enters.begin() + group_begin[size_t(g) + 1];
        auto after = std::upper_bound(first, last, f.enter(edge));
        if (after == first)
            return -1;
        int e = members[size_t(after - enters.begin() - 1)];
        while (e >= 0 && !f.dominates(e, edge))
            e = up[size_t(e)];
        return e;
    }
};

struct free_deleter {
    void operator()(void *p) const { free(p); }
};
template <typename T> using c_array = std::unique_ptr<T[], free_deleter>;

struct optimizer_state {
    compile_context *cx;
    int done;
    int n_blocks;
    c_array<code_block *> blocks;
    int n_edges;
    c_array<flow_edge *> edges;
    c_array<code_block *> levels;
    std::vector<code_block *> down, up; /* the blocks by level, from the top and from the returns */
    std::vector<int> down_end, up_begin; /* per level: where it ends in down, begins in up */
    dominator_forest block_dominators;
    dominator_forest edge_dominators;
    /* The edges that may decide a later branch (see optimize_jump): by
       (edge code, A value, branch value), with the lowest id among each
       edge and the group's edges dominating it; and the true jeq #k edges
       by (A value), with the lowest id and its branch value, and the
       lowest id of another branch value. */
    edge_groups same_test;
    std::vector<int> same_test_lowest;
    edge_groups jeq_on_a;
    struct lowest_ids {
        int id;
        int branch_value;
        int other_id; /* lowest id of a branch value other than branch_value */
    };
    std::vector<lowest_ids> jeq_lowest;
    std::vector<uint8_t> divides; /* per block id: has_division, once the pass has optimised the block */
    /* Per block id, once the pass has optimised the block: its A value at
       the exit, its branch value and its branch code (of the true edge). */
    struct exit_facts {
        int a;
        int branch_value;
        int code;
    };
    std::vector<exit_facts> facts;
    /* The pull-ups' runs, per chain kind (0: or, 1: and) and block id: from
       a block x along the chain, the blocks with x's common exit, x's A
       value, no division and dominated by x, up to last; defined and used_in
       are the unions of the run's sets. The chain goes on at last's other
       successor, which a pull-up may have moved (a run can end too early,
       never too late). A kind's runs are valid while their gen equals its
       chain_gen; member and inside mark, for the same gen, the blocks that
       are in a valid run and those that are in one but not its last, and
       a pull-up moves chain_gen on only when it changes an edge a valid run
       goes through (of its own kind's runs, only the pulled block's can, and
       that one alone goes stale). A known run found to end too early is
       extended from its last block. */
    struct chain_run {
        code_block *last;
        uint32_t defined;
        uint32_t used_in;
        uint32_t gen;
    };
    std::vector<chain_run> runs[2];
    std::vector<uint32_t> member[2];
    std::vector<uint32_t> inside[2];
    uint32_t chain_gen[2];
    c_array<value_node *> hashtbl;
    uint32_t hash_mask;
    uint32_t hash_buckets; /* allocated; a pass uses hash_mask + 1 of them, twice the nodes of the pass before */
    int curval;
    int maxval;
    c_array<constant_info> vmap;
    c_array<value_node> vnode_base;
    int next_vnode;
};

template <typename T> c_array<T> alloc_array(compile_context *cx, size_t n)
{
    T *p = static_cast<T *>(calloc(n ? n : 1, sizeof(T)));
    if (p == nullptr)
        compile_error(cx, "malloc");
    return c_array<T>(p);
}

/* ---- register sets ---- */

inline bool atom_in(uint32_t set, int atom) { return (set >> atom) & 1; }

/* ---- statements ---- */

statement *this_op(statement *s)
{
    while (s != nullptr && s->code == REMOVED_CODE)
        s = s->next;
    return s;
}

uint32_t live_statement_count(const statement *s)
{
    uint32_t n = 0;
    for (; s != nullptr; s = s->next)
        if (s->code != REMOVED_CODE)
            ++n;
    return n;
}

/* The register a statement reads: an atom, AX_ATOM for both A and X, or
   -1 for none. */
int atom_used(const statement *s)
{
    if (s->code == REMOVED_CODE)
        return -1;
    switch (BPF_CLASS(s->code)) {
    case BPF_RET:
        return BPF_RVAL(s->code) == BPF_A ? A_ATOM : BPF_RVAL(s->code) == BPF_X ? X_ATOM : -1;
    case BPF_LD:
    case BPF_LDX:
        if (BPF_MODE(s->code) == BPF_IND)
            return X_ATOM;
        if (BPF_MODE(s->code) == BPF_MEM)
            return s->k < SCRATCH_WORDS ? int(s->k) : -1;
        return -1;
    case BPF_ST:
        return A_ATOM;
    case BPF_STX:
        return X_ATOM;
    case BPF_JMP:
    case BPF_ALU:
        return BPF_SRC(s->code) == BPF_X ? AX_ATOM : A_ATOM;
    case BPF_MISC:
        return BPF_MISCOP(s->code) == BPF_TXA ? X_ATOM : A_ATOM;
    }
    return -1;
}

/* The register a statement writes, or -1. */
int atom_defined(const statement *s)
{
    if (s->code == REMOVED_CODE)
        return -1;
    switch (BPF_CLASS(s->code)) {
    case BPF_LD:
    case BPF_ALU:
        return A_ATOM;
    case BPF_LDX:
        return X_ATOM;
    case BPF_ST:
    case BPF_STX:
        return s->k < SCRATCH_WORDS ? int(s->k) : -1;
    case BPF_MISC:
        return BPF_MISCOP(s->code) == BPF_TAX ? X_ATOM : A_ATOM;
    }
    return -1;
}

/* A division or modulus by X: rejects the packet when X is 0, so it is
   more than the value it computes. */
bool may_reject_by_zero(const statement *s)
{
    return BPF_CLASS(s->code) == BPF_ALU && BPF_SRC(s->code) == BPF_X &&
           (BPF_OP(s->code) == BPF_DIV || BPF_OP(s->code) == BPF_MOD);
}

/* A block whose statements may reject the packet by a division by X:
   edges are never moved past it, nor its statements dropped. */
bool has_division(const code_block *b)
{
    for (const statement *s = b->stmts; s != nullptr; s = s->next)
        if (s->code != REMOVED_CODE && may_reject_by_zero(s))
            return true;
    return false;
}

/* ---- graph walks (explicit stacks) ---- */

/* Numbers the blocks reachable from root in depth-first order (a block,
   then its true side, then its false side) and calls visit on each. */
template <typename Visit> void walk_pre_order(compile_context *cx, code_block *root, Visit visit)
{
    std::vector<code_block *> stack;
    new_mark(cx);
    if (root != nullptr)
        stack.push_back(root);
    while (!stack.empty()) {
        code_block *b = stack.back();
        stack.pop_back();
        if (is_marked(cx, b))
            continue;
        set_mark(cx, b);
        visit(b);
        if (JF(b) != nullptr)
            stack.push_back(JF(b));
        if (JT(b) != nullptr)
            stack.push_back(JT(b));
    }
}

/* Visits each block reachable from root after its true side and then its
   false side (each block once). */
template <typename Visit> void walk_post_order(compile_context *cx, code_block *root, Visit visit)
{
    struct frame {
        code_block *block;
        int state; /* 0: true side next, 1: false side next, 2: the block */
    };
    std::vector<frame> stack;
    new_mark(cx);
    if (root == nullptr)
        return;
    set_mark(cx, root);
    stack.push_back({root, 0});
    while (!stack.empty()) {
        frame &top = stack.back();
        code_block *child = nullptr;
        if (top.state == 0) {
            top.state = 1;
            child = JT(top.block);
        } else if (top.state == 1) {
            top.state = 2;
            child = JF(top.block);
        } else {
            code_block *b = top.block;
            stack.pop_back();
            visit(b);
            continue;
        }
        if (child != nullptr && !is_marked(cx, child)) {
            set_mark(cx, child);
            stack.push_back({child, 0});
        }
    }
}

/* ---- debug output ---- */

void plain_dump_program(compile_context *cx)
{
    memset(bids, 0, sizeof bids);
    uint32_t length = 0;
    bpf_instruction *insns = emit_program(cx, cx->root, &length);
    bpf_program prog{length, insns};
    bpf_dump(&prog, 1);
    putchar('\n');
    free(insns);
}

void optimizer_trace(optimizer_state *st, const char *format, ...) __attribute__((format(printf, 2, 3)));
void optimizer_trace(optimizer_state *st, const char *format, ...)
{
    if (optimizer_debug_level != 2)
        return;
    plain_dump_program(st->cx);
    va_list ap;
    va_start(ap, format);
    vprintf(format, ap);
    va_end(ap);
    fflush(stdout);
}

/* ---- flow analyses ---- */

void assign_levels(optimizer_state *st)
{
    code_block *root = st->cx->root;
    for (int i = 0; i < st->n_blocks; ++i)
        st->levels[i] = nullptr;
    walk_post_order(st->cx, root, [&](code_block *b) {
        if (JT(b) != nullptr) {
            int lt = JT(b)->level, lf = JF(b)->level;
            b->level = 1 + (lt > lf ? lt : lf);
        } else {
            b->level = 0;
        }
        b->link = st->levels[b->level];
        st->levels[b->level] = b;
    });
    /* The level lists side by side, in both orders the passes walk them. */
    int top = root->level;
    st->down.clear();
    st->down_end.assign(size_t(top) + 1, 0);
    for (int level = top; level >= 0; --level) {
        for (code_block *b = st->levels[level]; b != nullptr; b = b->link)
            st->down.push_back(b);
        st->down_end[size_t(level)] = int(st->down.size());
    }
    st->up.clear();
    st->up_begin.assign(size_t(top) + 1, 0);
    for (int level = 0; level <= top; ++level) {
        st->up_begin[size_t(level)] = int(st->up.size());
        for (code_block *b = st->levels[level]; b != nullptr; b = b->link)
            st->up.push_back(b);
    }
}

/* Blocks are visited in an array order known in advance: the ones a few
   places ahead are fetched while the visit works. */
constexpr size_t FETCH_AHEAD = 8;

template <typename Visit> void visit_blocks(code_block *const *blocks, size_t begin, size_t end, Visit visit)
{
    for (size_t i = begin; i < end; ++i) {
        if (i + FETCH_AHEAD < end) {
            const char *ahead = reinterpret_cast<const char *>(blocks[i + FETCH_AHEAD]);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + 128);
        }
        visit(blocks[i]);
    }
}

/* From the root's level down to lowest, each level in its list's order. */
template <typename Visit> void top_down(optimizer_state *st, int lowest, Visit visit)
{
    if (lowest <= st->cx->root->level)
        visit_blocks(st->down.data(), 0, size_t(st->down_end[size_t(lowest)]), visit);
}

/* From lowest up to the root's level, each level in its list's order. */
template <typename Visit> void bottom_up(optimizer_state *st, int lowest, Visit visit)
{
    if (lowest <= st->cx->root->level)
        visit_blocks(st->up.data(), size_t(st->up_begin[size_t(lowest)]), st->up.size(), visit);
}

/* A block's dominators: itself and the common dominators of the blocks
   that jump to it (found top-down, so those come first). */
void find_dominators(optimizer_state *st)
{
    dominator_forest &f = st->block_dominators;
    f.reset(st->n_blocks);
    std::vector<int> common(size_t(st->n_blocks), -2); /* -2: no predecessor yet */
    code_block *root = st->cx->root;
    top_down(st, 0, [&](code_block *b) {
        int up = b == root || common[size_t(b->id)] == -2 ? -1 : common[size_t(b->id)];
        f.add(b->id, up);
        if (JT(b) == nullptr)
            return;
        for (code_block *s : {JT(b), JF(b)}) {
            int &c = common[size_t(s->id)];
            c = c == -2 ? b->id : f.common(c, b->id);
        }
    });
    f.number();
}

void note_use(int atom, uint32_t defined, uint32_t &used)
{
    if (atom < 0)
        return;
    if (atom == AX_ATOM) {
        if (!atom_in(defined, A_ATOM))
            used |= 1u << A_ATOM;
        if (!atom_in(defined, X_ATOM))
            used |= 1u << X_ATOM;
    } else if (atom < N_ATOMS) {
        if (!atom_in(defined, atom))
            used |= 1u << atom;
    }
}

void compute_local_use_def(code_block *b)
{
    uint32_t defined = 0, used = 0, killed = 0;
    for (statement *s = b->stmts; s != nullptr; s = s->next) {
        if (s->code == REMOVED_CODE)
            continue;
        note_use(atom_used(s), defined, used);
        int atom = atom_defined(s);
        if (atom >= 0 && atom < N_ATOMS) {
            if (!atom_in(used, atom))
                killed |= 1u << atom;
            defined |= 1u << atom;
        }
    }
    if (BPF_CLASS(b->branch.code) == BPF_JMP)
        note_use(atom_used(&b->branch), defined, used);
    b->defined = defined;
    b->killed = killed;
    b->used_in = used;
}

void find_use_def(optimizer_state *st)
{
    top_down(st, 0, [&](code_block *b) {
        compute_local_use_def(b);
        b->used_out = 0;
    });
    bottom_up(st, 1, [&](code_block *b) {
        b->used_out |= JT(b)->used_in | JF(b)->used_in;
        b->used_in |= b->used_out & ~b->killed;
    });
}

/* An edge's dominators: itself and the common dominators of the edges
   that enter the block it leaves (none for the root's edges). Only the
   edges of blocks with successors are needed. */
void find_edge_dominators(optimizer_state *st)
{
    dominator_forest &f = st->edge_dominators;
    f.reset(st->n_edges);
    std::vector<int> common(size_t(st->n_blocks), -2); /* -2: no edge in yet */
    code_block *root = st->cx->root;
    top_down(st, 1, [&](code_block *b) {
        int up = b == root || common[size_t(b->id)] == -2 ? -1 : common[size_t(b->id)];
        for (flow_edge *e : {&b->true_edge, &b->false_edge}) {
            f.add(e->id, up);
            code_block *s = e->successor;
            if (JT(s) == nullptr)
                continue;
            int &c = common[size_t(s->id)];
            c = c == -2 ? e->id : f.common(c, e->id);
        }
    });
    f.number();
}

void link_in_edge(flow_edge *e, code_block *child)
{
    e->next = child->in_edges;
    child->in_edges = e;
}

void find_in_edges(optimizer_state *st)
{
    /* Only the blocks of this pass's levels are read, and their edges lead
       only to such blocks. */
    for (code_block *b : st->down)
        b->in_edges = nullptr;
    top_down(st, 1, [&](code_block *b) {
        link_in_edge(&b->true_edge, JT(b));
        link_in_edge(&b->false_edge, JF(b));
    });
}

/* ---- value numbering ---- */

void reset_value_numbers(optimizer_state *st)
{
    uint32_t buckets = 256;
    while (buckets < st->hash_buckets && buckets < 2 * uint32_t(st->next_vnode))
        buckets *= 2;
    if (st->curval == 0) /* the first pass */
        buckets = st->hash_buckets;
    memset(st->vmap.get(), 0, sizeof(constant_info) * size_t(st->curval + 1));
    st->curval = 0;
    st->next_vnode = 0;
    st->hash_mask = buckets - 1;
    memset(st->hashtbl.get(), 0, sizeof(value_node *) * buckets);
}

int value_number(optimizer_state *st, int code, uint32_t x, uint32_t y)
{
    uint64_t mixed = (uint64_t(uint32_t(code)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(x) << 32 | y);
    mixed *= 0xD6E8FEB86659FD93ull;
    uint32_t hash = uint32_t(mixed >> 32) & st->hash_mask;
    for (value_node *p = st->hashtbl[hash]; p != nullptr; p = p->next)
        if (p->code == code && p->x == x && p->y == y)
            return p->value;
    if (st->next_vnode >= st->maxval || st->curval >= st->maxval)
        compile_error(st->cx, "malloc"); /* the pool is sized never to run out */
    int val = ++st->curval;
    if (BPF_MODE(code) == BPF_IMM && (BPF_CLASS(code) == BPF_LD || BPF_CLASS(code) == BPF_LDX)) {
        st->vmap[val].constant = x;
        st->vmap[val].is_constant = 1;
    }
    value_node *p = &st->vnode_base[st->next_vnode++];
    p->code = code;
    p->x = x;
    p->y = y;
    p->value = val;
    p->next = st->hashtbl[hash];
    st->hashtbl[hash] = p;
    return val;
}

inline int constant_value(optimizer_state *st, uint32_t k)
{
    return value_number(st, BPF_LD | BPF_IMM | BPF_W, k, 0);
}

inline bool is_constant(optimizer_state *st, int val) { return st->vmap[val].is_constant != 0; }
inline uint32_t constant_of(optimizer_state *st, int val) { return st->vmap[val].constant; }

void store_value_number(statement *s, int *reg, int val, int alter)
{
    if (alter && val != VAL_UNKNOWN && *reg == val)
        s->code = REMOVED_CODE;
    else
        *reg = val;
}

/* s becomes ld #(a op b). */
void fold_constant_op(optimizer_state *st, statement *s, uint32_t a, uint32_t b)
{
    switch (BPF_OP(s->code)) {
    case BPF_ADD: a += b; break;
    case BPF_SUB: a -= b; break;
    case BPF_MUL: a *= b; break;
    case BPF_DIV:
        if (b == 0)
            compile_error(st->cx, "division by zero");
        a /= b;
        break;
    case BPF_MOD:
        if (b == 0)
            compile_error(st->cx, "modulus by zero");
        a %= b;
        break;
    case BPF_AND: a &= b; break;
    case BPF_OR: a |= b; break;
    case BPF_XOR: a ^= b; break;
    case BPF_LSH: a <<= (b & 31); break;
    case BPF_RSH: a >>= (b & 31); break;
    default: return;
    }
    s->k = a;
    s->code = BPF_LD | BPF_IMM;
    st->done = 0;
}

void optimize_statement(optimizer_state *st, statement *s, int *val, int alter)
{
    int v;
    /* Scratch indexes beyond the 16 words (never generated) are left alone. */
    int cls = BPF_CLASS(s->code);
    if (((cls == BPF_LD || cls == BPF_LDX) && BPF_MODE(s->code) == BPF_MEM) || cls == BPF_ST || cls == BPF_STX)
        if (s->k >= SCRATCH_WORDS)
            return;
    switch (s->code) {
    case BPF_LD | BPF_ABS | BPF_W:
    case BPF_LD | BPF_ABS | BPF_H:
    case BPF_LD | BPF_ABS | BPF_B:
        v = value_number(st, s->code, s->k, 0);
        store_value_number(s, &val[A_ATOM], v, alter);
        break;

    case BPF_LD | BPF_IND | BPF_W:
    case BPF_LD | BPF_IND | BPF_H:
    case BPF_LD | BPF_IND | BPF_B:
        v = val[X_ATOM];
        /* [x + k] with a known X is [k + X], unless the sum wraps (then
           the load rejects, and an absolute load would not). */
        if (alter && is_constant(st, v) && uint64_t(s->k) + constant_of(st, v) <= 0xFFFFFFFFu) {
            s->code = BPF_LD | BPF_ABS | BPF_SIZE(s->code);
            s->k += constant_of(st, v);
            v = value_number(st, s->code, s->k, 0);
            st->done = 0;
        } else {
            v = value_number(st, s->code, s->k, v);
        }
        store_value_number(s, &val[A_ATOM], v, alter);
        break;

    case BPF_LD | BPF_LEN:
        v = value_number(st, s->code, 0, 0);
        store_value_number(s, &val[A_ATOM], v, alter);
        break;

    case BPF_LD | BPF_IMM:
        v = constant_value(st, s->k);
        store_value_number(s, &val[A_ATOM], v, alter);
        break;

    case BPF_LDX | BPF_IMM:
        v = constant_value(st, s->k);
        store_value_number(s, &val[X_ATOM], v, alter);
        break;

    case BPF_LDX | BPF_MSH | BPF_B:
        v = value_number(st, s->code, s->k, 0);
        store_value_number(s, &val[X_ATOM], v, alter);
        break;

    case BPF_ALU | BPF_NEG:
        if (alter && is_constant(st, val[A_ATOM])) {
            s->code = BPF_LD | BPF_IMM;
            s->k = 0u - constant_of(st, val[A_ATOM]);
            store_value_number(s, &val[A_ATOM], constant_value(st, s->k), alter);
        } else {
            store_value_number(s, &val[A_ATOM], value_number(st, s->code, uint32_t(val[A_ATOM]), 0),
                               alter);
        }
        break;

    case BPF_ALU | BPF_ADD | BPF_K:
    case BPF_ALU | BPF_SUB | BPF_K:
    case BPF_ALU | BPF_MUL | BPF_K:
    case BPF_ALU | BPF_DIV | BPF_K:
    case BPF_ALU | BPF_MOD | BPF_K:
    case BPF_ALU | BPF_AND | BPF_K:
    case BPF_ALU | BPF_OR | BPF_K:
    case BPF_ALU | BPF_XOR | BPF_K:
    case BPF_ALU | BPF_LSH | BPF_K:
    case BPF_ALU | BPF_RSH | BPF_K: {
        int op = BPF_OP(s->code);
        if (alter) {
            if (s->k == 0) {
                if (op == BPF_ADD || op == BPF_LSH || op == BPF_RSH || op == BPF_OR || op == BPF_XOR) {
                    s->code = REMOVED_CODE;
                    break;
                }
                if (op == BPF_MUL || op == BPF_AND) {
                    s->code = BPF_LD | BPF_IMM;
                    store_value_number(s, &val[A_ATOM], constant_value(st, s->k), alter);
                    break;
                }
            }
            if (is_constant(st, val[A_ATOM])) {
                fold_constant_op(st, s, constant_of(st, val[A_ATOM]), s->k);
                store_value_number(s, &val[A_ATOM], constant_value(st, s->k), alter);
                break;
            }
        }
        store_value_number(s, &val[A_ATOM],
                           value_number(st, s->code, uint32_t(val[A_ATOM]), uint32_t(constant_value(st, s->k))),
                           alter);
        break;
    }

    case BPF_ALU | BPF_ADD | BPF_X:
    case BPF_ALU | BPF_SUB | BPF_X:
    case BPF_ALU | BPF_MUL | BPF_X:
    case BPF_ALU | BPF_DIV | BPF_X:
    case BPF_ALU | BPF_MOD | BPF_X:
    case BPF_ALU | BPF_AND | BPF_X:
    case BPF_ALU | BPF_OR | BPF_X:
    case BPF_ALU | BPF_XOR | BPF_X:
    case BPF_ALU | BPF_LSH | BPF_X:
    case BPF_ALU | BPF_RSH | BPF_X: {
        int op = BPF_OP(s->code);
        bool divides = op == BPF_DIV || op == BPF_MOD;
        if (alter && is_constant(st, val[X_ATOM])) {
            uint32_t xk = constant_of(st, val[X_ATOM]);
            if (is_constant(st, val[A_ATOM])) {
                /* Both known: fold ("division by zero" for a divisor 0). */
                fold_constant_op(st, s, constant_of(st, val[A_ATOM]), xk);
                store_value_number(s, &val[A_ATOM], constant_value(st, s->k), alter);
                break;
            }
            /* A known X becomes the constant operand; but a division by
               an X of 0 stays as it is, to reject the packet at run time
               (by a constant 0 the program would not validate). */
            if (!(divides && xk == 0)) {
                s->code = BPF_ALU | BPF_K | op;
                /* The machine takes shift counts modulo 32; a constant
                   count of 32 or more would not pass the kernel's check. */
                s->k = (op == BPF_LSH || op == BPF_RSH) ? (xk & 31) : xk;
                st->done = 0;
                store_value_number(s, &val[A_ATOM],
                                   value_number(st, s->code, uint32_t(val[A_ATOM]), uint32_t(constant_value(st, s->k))),
                                   alter);
                break;
            }
        }
        /* A = 0: the result does not depend on X, except that a division
           by X = 0 rejects, so divisions are left alone. */
        if (alter && is_constant(st, val[A_ATOM]) && constant_of(st, val[A_ATOM]) == 0 && !divides) {
            if (op == BPF_ADD || op == BPF_OR || op == BPF_XOR) {
                s->code = BPF_MISC | BPF_TXA;
                store_value_number(s, &val[A_ATOM], val[X_ATOM], alter);
                break;
            }
            if (op == BPF_MUL || op == BPF_AND || op == BPF_LSH || op == BPF_RSH) {
                s->code = BPF_LD | BPF_IMM;
                s->k = 0;
                store_value_number(s, &val[A_ATOM], constant_value(st, s->k), alter);
                break;
            }
        }
        store_value_number(s, &val[A_ATOM],
                           value_number(st, s->code, uint32_t(val[A_ATOM]), uint32_t(val[X_ATOM])), alter);
        break;
    }

    case BPF_MISC | BPF_TXA:
        store_value_number(s, &val[A_ATOM], val[X_ATOM], alter);
        break;

    case BPF_LD | BPF_MEM:
        v = val[s->k];
        if (alter && is_constant(st, v)) {
            s->code = BPF_LD | BPF_IMM;
            s->k = constant_of(st, v);
            st->done = 0;
        }
        store_value_number(s, &val[A_ATOM], v, alter);
        break;

    case BPF_MISC | BPF_TAX:
        store_value_number(s, &val[X_ATOM], val[A_ATOM], alter);
        break;

    case BPF_LDX | BPF_MEM:
        v = val[s->k];
        if (alter && is_constant(st, v)) {
            s->code = BPF_LDX | BPF_IMM;
            s->k = constant_of(st, v);
            st->done = 0;
        }
        store_value_number(s, &val[X_ATOM], v, alter);
        break;

    case BPF_ST:
        store_value_number(s, &val[s->k], val[A_ATOM], alter);
        break;

    case BPF_STX:
        store_value_number(s, &val[s->k], val[X_ATOM], alter);
        break;
    }
}

void peephole_block(optimizer_state *st, code_block *b)
{
    for (statement *s = this_op(b->stmts); s != nullptr; s = this_op(s->next)) {
        statement *next = this_op(s->next);
        if (next == nullptr)
            break;
        /* st M[k]; ldx M[k]  ->  st M[k]; tax */
        if (s->code == BPF_ST && next->code == (BPF_LDX | BPF_MEM) && s->k == next->k) {
            st->done = 0;
            next->code = BPF_MISC | BPF_TAX;
        }
        /* ld #k; tax  ->  ldx #k; txa */
        if (s->code == (BPF_LD | BPF_IMM) && next->code == (BPF_MISC | BPF_TAX)) {
            s->code = BPF_LDX | BPF_IMM;
            next->code = BPF_MISC | BPF_TXA;
            st->done = 0;
        }
        /* ld #k; ldxb 4*([j]&0xf); add x; tax; ld? [x + i], with X dead
           after the block  ->  ldxb 4*([j]&0xf); ld? [x + i + k] */
        if (s->code == (BPF_LD | BPF_IMM) && !atom_in(b->used_out, X_ATOM)) {
            if (next->code != (BPF_LDX | BPF_MSH | BPF_B))
                continue;
            statement *add = this_op(next->next);
            if (add == nullptr || add->code != (BPF_ALU | BPF_ADD | BPF_X))
                continue;
            statement *tax = this_op(add->next);
            if (tax == nullptr || tax->code != (BPF_MISC | BPF_TAX))
                continue;
            statement *ild = this_op(tax->next);
            if (ild == nullptr || BPF_CLASS(ild->code) != BPF_LD || BPF_MODE(ild->code) != BPF_IND)
                continue;
            ild->k += s->k;
            s->code = REMOVED_CODE;
            add->code = REMOVED_CODE;
            tax->code = REMOVED_CODE;
            st->done = 0;
        }
    }

    statement *last = nullptr;
    for (statement *s = this_op(b->stmts); s != nullptr; s = this_op(s->next))
        last = s;

    /* An equality test of a value nobody reads afterwards can absorb the
       subtraction or mask that computed it. */
    if (last != nullptr && b->branch.code == (BPF_JMP | BPF_JEQ | BPF_K) && !atom_in(b->used_out, A_ATOM)) {
        if (last->code == (BPF_ALU | BPF_SUB | BPF_X)) {
            int xv = b->values[X_ATOM];
            if (is_constant(st, xv)) {
                /* sub x; jeq #y  ->  jeq #(y + x) */
                b->branch.k += constant_of(st, xv);
                last->code = REMOVED_CODE;
                st->done = 0;
            } else if (b->branch.k == 0) {
                /* sub x; jeq #0  ->  jeq x */
                last->code = REMOVED_CODE;
                b->branch.code = BPF_JMP | BPF_JEQ | BPF_X;
                st->done = 0;
            }
        } else if (last->code == (BPF_ALU | BPF_SUB | BPF_K)) {
            /* sub #x; jeq #y  ->  jeq #(y + x) */
            last->code = REMOVED_CODE;
            b->branch.k += last->k;
            st->done = 0;
        } else if (last->code == (BPF_ALU | BPF_AND | BPF_K) && b->branch.k == 0) {
            /* and #k; jeq #0  ->  jset #k, sides exchanged */
            b->branch.k = last->k;
            b->branch.code = BPF_JMP | BPF_JSET | BPF_K;
            last->code = REMOVED_CODE;
            st->done = 0;
            code_block *t = JT(b);
            JT(b) = JF(b);
            JF(b) = t;
        }
    }

    /* jset #0 is never true. (jset #0xffffffff is true only for A != 0,
       so it is left to the constant test below.) */
    if (b->branch.code == (BPF_JMP | BPF_JSET | BPF_K) && b->branch.k == 0)
        JT(b) = JF(b);

    /* A branch against a known X compares with that constant. */
    int xv = b->values[X_ATOM];
    if (is_constant(st, xv) && BPF_CLASS(b->branch.code) == BPF_JMP && BPF_SRC(b->branch.code) == BPF_X) {
        b->branch.code &= ~BPF_X;
        b->branch.k = constant_of(st, xv);
    }

    /* A branch on a known A decides itself. */
    int av = b->values[A_ATOM];
    if (is_constant(st, av) && BPF_CLASS(b->branch.code) == BPF_JMP && BPF_SRC(b->branch.code) == BPF_K) {
        uint32_t a = constant_of(st, av), k = b->branch.k;
        bool taken;
        switch (BPF_OP(b->branch.code)) {
        case BPF_JEQ: taken = a == k; break;
        case BPF_JGT: taken = a > k; break;
        case BPF_JGE: taken = a >= k; break;
        case BPF_JSET: taken = (a & k) != 0; break;
        default: return;
        }
        if (JF(b) != JT(b))
            st->done = 0;
        if (taken)
            JF(b) = JT(b);
        else
            JT(b) = JF(b);
    }
}

void note_dead_store(optimizer_state *st, statement *s, statement **last)
{
    int atom = atom_used(s);
    if (atom >= 0) {
        if (atom == AX_ATOM) {
            last[X_ATOM] = nullptr;
            last[A_ATOM] = nullptr;
        } else if (atom < N_ATOMS) {
            last[atom] = nullptr;
        }
    }
    atom = atom_defined(s);
    if (atom >= 0 && atom < N_ATOMS) {
        if (last[atom] != nullptr) {
            last[atom]->code = REMOVED_CODE;
            st->done = 0;
        }
        /* A division by X is kept even when its result is not read. */
        last[atom] = may_reject_by_zero(s) ? nullptr : s;
    }
}

void remove_dead_stores(optimizer_state *st, code_block *b)
{
    statement *last[N_ATOMS] = {};
    for (statement *s = b->stmts; s != nullptr; s = s->next)
        if (s->code != REMOVED_CODE)
            note_dead_store(st, s, last);
    note_dead_store(st, &b->branch, last);
    for (int atom = 0; atom < N_ATOMS; ++atom)
        if (last[atom] != nullptr && !atom_in(b->used_out, atom)) {
            last[atom]->code = REMOVED_CODE;
            st->done = 0;
        }
}

void optimize_block(optimizer_state *st, code_block *b, int do_stmts)
{
    if (b->in_edges == nullptr) {
        memset(b->values, 0, sizeof b->values);
    } else {
        memcpy(b->values, b->in_edges->predecessor->values, sizeof b->values);
        /* (Once every register is unknown, the other predecessors change
           nothing: a return has thousands of them.) */
        int known = 0;
        for (int i = 0; i < N_ATOMS; ++i)
            known += b->values[i] != VAL_UNKNOWN;
        for (flow_edge *e = b->in_edges->next; e != nullptr && known > 0; e = e->next)
            for (int i = 0; i < N_ATOMS; ++i)
                if (b->values[i] != VAL_UNKNOWN && b->values[i] != e->predecessor->values[i]) {
                    b->values[i] = VAL_UNKNOWN;
                    --known;
                }
    }
    int aval = b->values[A_ATOM];
    int xval = b->values[X_ATOM];
    for (statement *s = b->stmts; s != nullptr; s = s->next)
        if (s->code != REMOVED_CODE)
            optimize_statement(st, s, b->values, do_stmts);

    /* A block that leaves every register as it found it (and nothing reads
       after it) needs no statements; nor does a return of a constant. */
    bool unchanged = b->used_out == 0 && aval != VAL_UNKNOWN && b->values[A_ATOM] == aval &&
                     xval != VAL_UNKNOWN && b->values[X_ATOM] == xval;
    bool constant_return = BPF_CLASS(b->branch.code) == BPF_RET && BPF_RVAL(b->branch.code) != BPF_A;
    if (do_stmts && (unchanged || constant_return) && !has_division(b)) {
        if (b->stmts != nullptr) {
            b->stmts = nullptr;
            st->done = 0;
        }
    } else {
        peephole_block(st, b);
        remove_dead_stores(st, b);
    }

    b->branch_value = BPF_SRC(b->branch.code) == BPF_K ? constant_value(st, b->branch.k) : b->values[X_ATOM];
    b->true_edge.code = b->branch.code;
    b->false_edge.code = -b->branch.code;
}

/* True when moving an edge from b to succ (past the blocks between them)
   would change a value that succ or its successors read: a register read
   after succ with another value at b than at succ's exit, or a register
   succ reads on entry that it does not itself define, with another value
   at b. (A register succ reads and also redefines cannot be checked from
   its exit value, and counts as a conflict.) */
bool exit_values_conflict(const code_block *b, const code_block *succ)
{
    for (int atom = 0; atom < N_ATOMS; ++atom) {
        if (atom_in(succ->used_out, atom) && succ->values[atom] != b->values[atom])
            return true;
        if (atom_in(succ->used_in, atom) &&
            (atom_in(succ->defined, atom) || succ->values[atom] != b->values[atom]))
            return true;
    }
    return false;
}


uint64_t test_key(int edge_code, int a, int branch_value)
{
    uint64_t h = uint64_t(uint32_t(edge_code)) << 32 | uint32_t(a);
    return h * 0x9E3779B97F4A7C15ull ^ uint32_t(branch_value);
}

void optimize_jump(optimizer_state *st, flow_edge *e)
{
    if (JT(e->successor) == nullptr || st->divides[size_t(e->successor->id)])
        return;
    if (JT(e->successor) == JF(e->successor)) {
        if (!exit_values_conflict(e->predecessor, JT(e->successor))) {
            st->done = 0;
            e->successor = JT(e->successor);
        }
    }
top:
    /* A dominating edge e decides the successor's branch when it leaves a
       block of the same branch code with the same A value (not unknown):
       when both branches also compare with the same value (not unknown),
       a true e leads to the successor's JT and a false e to its JF; a
       true jeq #k with another constant leads to its JF. Of the deciding
       edges the one of the lowest id is taken (true edges, ids below
       n_blocks, before false ones) and, when the values of its target
       conflict, the lowest of those that lead to the other target. */
    code_block *child = e->successor;
    int a = child->values[A_ATOM];
    if (a == VAL_UNKNOWN)
        return;
    constexpr int NONE = 0x7FFFFFFF;
    int code = child->branch.code;
    int bv = child->branch_value;
    int to_jt = NONE, to_jf = NONE;
    /* The groups sought are those of the successor's own edges: its true
       edge has the key (code, a, bv), its false edge (-code, a, bv), and a
       jeq #k's true edge is among the jeq edges on a. */
    if (bv != VAL_UNKNOWN) {
        int d = st->same_test.nearest(st->edge_dominators, child->true_edge.id, e->id);
        if (d >= 0)
            to_jt = st->same_test_lowest[size_t(d)];
        d = st->same_test.nearest(st->edge_dominators, child->false_edge.id, e->id);
        if (d >= 0)
            to_jf = st->same_test_lowest[size_t(d)];
    }
    if (code == (BPF_JMP | BPF_JEQ | BPF_K)) {
        /* A true jeq #k on the same A with another constant: not equal. */
        int d = st->jeq_on_a.nearest(st->edge_dominators, child->true_edge.id, e->id);
        if (d >= 0) {
            const optimizer_state::lowest_ids &l = st->jeq_lowest[size_t(d)];
            int id = l.branch_value != bv ? l.id : l.other_id;
            if (id < to_jf)
                to_jf = id;
        }
    }
    code_block *targets[2] = {JT(child), JF(child)};
    int ids[2] = {to_jt, to_jf};
    if (ids[1] < ids[0]) {
        std::swap(targets[0], targets[1]);
        std::swap(ids[0], ids[1]);
    }
    for (int i = 0; i < 2; ++i) {
        if (ids[i] == NONE)
            return;
        code_block *target = targets[i];
        if (exit_values_conflict(e->predecessor, target))
            continue;
        st->done = 0;
        e->successor = target;
        if (JT(target) != nullptr && !st->divides[size_t(target->id)])
            goto top;
        return;
    }
}

/* The groups of deciding edges, from the values this pass gave the blocks. */
void index_deciding_edges(optimizer_state *st)
{
    const dominator_forest &f = st->edge_dominators;
    st->same_test.clear(st->n_edges);
    st->jeq_on_a.clear(st->n_edges);
    st->same_test_lowest.assign(size_t(st->n_edges), 0);
    st->jeq_lowest.assign(size_t(st->n_edges), {0, 0, 0});
    /* What an edge's block left, from the table optimize_block filled. */
    auto facts_of = [&](int k) -> const optimizer_state::exit_facts & {
        return st->facts[size_t(k < st->n_blocks ? k : k - st->n_blocks)];
    };
    auto code_of = [&](int k) { return k < st->n_blocks ? facts_of(k).code : -facts_of(k).code; };
    for (int k : f.order) {
        const optimizer_state::exit_facts &p = facts_of(k);
        if (p.a == VAL_UNKNOWN)
            continue;
        if (p.branch_value != VAL_UNKNOWN)
            st->same_test.add(test_key(code_of(k), p.a, p.branch_value), k);
        if (code_of(k) == (BPF_JMP | BPF_JEQ | BPF_K))
            st->jeq_on_a.add(uint32_t(p.a), k);
    }
    st->same_test.finish(f);
    st->jeq_on_a.finish(f);
    /* The lowest ids, from each edge's nearest dominating edge of its group
       (which comes earlier in the walk). */
    constexpr int NONE = 0x7FFFFFFF;
    for (int k : f.order) {
        const optimizer_state::exit_facts *p = &facts_of(k);
        if (p->a == VAL_UNKNOWN)
            continue;
        if (p->branch_value != VAL_UNKNOWN) {
            int up = st->same_test.up[size_t(k)];
            st->same_test_lowest[size_t(k)] = up >= 0 && st->same_test_lowest[size_t(up)] < k
                                                  ? st->same_test_lowest[size_t(up)]
                                                  : k;
        }
        if (code_of(k) == (BPF_JMP | BPF_JEQ | BPF_K)) {
            int up = st->jeq_on_a.up[size_t(k)];
            optimizer_state::lowest_ids l{k, p->branch_value, NONE};
            if (up >= 0) {
                const optimizer_state::lowest_ids &u = st->jeq_lowest[size_t(up)];
                if (k < u.id) {
                    l.other_id = u.branch_value != p->branch_value ? u.id : u.other_id;
                } else {
                    l = u;
                    if (p->branch_value != u.branch_value && k < l.other_id)
                        l.other_id = k;
                }
            }
            st->jeq_lowest[size_t(k)] = l;
        }
    }
}

/* The run of x (see optimizer_state::chain_run), from the runs already
   known for the blocks it passes. */
const optimizer_state::chain_run &chain_run_of(optimizer_state *st, code_block *x, bool and_chain)
{
    auto same = [&](code_block *p) { return and_chain ? JF(p) : JT(p); };
    auto other = [&](code_block *p) { return and_chain ? JT(p) : JF(p); };
    const uint32_t gen = st->chain_gen[and_chain];
    optimizer_state::chain_run &r = st->runs[and_chain][size_t(x->id)];
    std::vector<uint32_t> &member = st->member[and_chain];
    std::vector<uint32_t> &inside = st->inside[and_chain];
    if (st->divides[size_t(x->id)]) {
        if (r.gen != gen) {
            member[size_t(x->id)] = gen;
            r = {x, x->defined, x->used_in, gen};
        }
        return r;
    }
    /* A known run that ended too early goes on where it ended. */
    if (r.gen != gen) {
        member[size_t(x->id)] = gen;
        r = {x, x->defined, x->used_in, gen};
    }
    code_block *exit = same(x);
    int val = x->values[A_ATOM];
    for (code_block *y = other(r.last); y != nullptr && same(y) == exit &&
                                   st->block_dominators.dominates(x->id, y->id) &&
                                   !st->divides[size_t(y->id)] && y->values[A_ATOM] == val;
         y = other(r.last)) {
        inside[size_t(r.last->id)] = gen;
        /* y's own run lies within x's. */
        const optimizer_state::chain_run &ry = st->runs[and_chain][size_t(y->id)];
        if (ry.gen == gen) {
            r.defined |= ry.defined;
            r.used_in |= ry.used_in;
            r.last = ry.last;
        } else {
            member[size_t(y->id)] = gen;
            r.defined |= y->defined;
            r.used_in |= y->used_in;
            r.last = y;
        }
    }
    return r;
}

/* A pull-up changes JT (on_true) or JF of b: the runs through that edge,
   or with b and that edge as common exit, are no longer valid. */
void note_edge_change(optimizer_state *st, const code_block *b, bool on_true, int skip_kind = -1)
{
    for (int k = 0; k < 2; ++k) {
        if (k == skip_kind)
            continue;
        bool exit_edge = (k == 1) != on_true; /* or chains exit on JT, and chains on JF */
        const std::vector<uint32_t> &marks = exit_edge ? st->member[k] : st->inside[k];
        if (marks[size_t(b->id)] == st->chain_gen[k])
            ++st->chain_gen[k];
    }
}

/* Pull-up of a repeated test through an or chain (and_chain false: JT is
   the common exit) or an and chain (JF the common exit). The searches
   along the chain move by whole runs of blocks alike (chain_run_of). */
void pull_up(optimizer_state *st, code_block *b, bool and_chain)
{
    auto same = [&](code_block *p) -> code_block *& { return and_chain ? JF(p) : JT(p); };
    auto other = [&](code_block *p) -> code_block *& { return and_chain ? JT(p) : JF(p); };

    flow_edge *e = b->in_edges;
    if (e == nullptr)
        return;
    /* (The A values from the table, by the edges' ids: the predecessors
       themselves are not read.) */
    auto a_left_by = [&](const flow_edge *edge) {
        return st->facts[size_t(edge->id < st->n_blocks ? edge->id : edge->id - st->n_blocks)].a;
    };
    int val = a_left_by(e);
    for (e = e->next; e != nullptr; e = e->next)
        if (a_left_by(e) != val)
            return;

    code_block *first = b->in_edges->predecessor;
    code_block **diffp = JT(first) == b ? &JT(first) : &JF(first);
    bool at_top = true;
    /* From b, the blocks with b's exit and the value val, by whole runs. */
    code_block *diff_owner = nullptr;
    for (;;) {
        code_block *d = *diffp;
        if (d == nullptr || same(d) != same(b) || !st->block_dominators.dominates(b->id, d->id) ||
            st->divides[size_t(d->id)])
            return;
        if (d->values[A_ATOM] != val)
            break;
        diff_owner = chain_run_of(st, d, and_chain).last;
        diffp = &other(diff_owner);
        at_top = false;
    }
    /* Then the first block with the value val; the blocks before it (the
       different one down) run after the pulled block. */
    code_block *same_owner = *diffp;
    uint32_t passed_defined = same_owner->defined, passed_used = same_owner->used_in;
    code_block **samep = &other(same_owner);
    for (;;) {
        code_block *y = *samep;
        if (y == nullptr)
            return;
        if (same(y) != same(b))
            return;
        if (!st->block_dominators.dominates(b->id, y->id))
            return;
        if (st->divides[size_t(y->id)])
            return;
        if (y->values[A_ATOM] == val)
            break;
        const optimizer_state::chain_run &r = chain_run_of(st, y, and_chain);
        passed_defined |= r.defined;
        passed_used |= r.used_in;
        same_owner = r.last;
        samep = &other(same_owner);
    }
    code_block *pull = *samep;
    /* The pulled block runs before the blocks it passes: it must not read
       what they define, nor define what they read. */
    if ((pull->used_in & passed_defined) != 0 || (pull->defined & passed_used) != 0)
        return;
    /* The chain edges that change leave same_owner, pull and diff_owner,
       and each of these is followed on the chain by a block of another A
       value: of this kind's runs only pull's own can go through one of
       them. (The other kind's runs may have them as their exit.) */
    note_edge_change(st, same_owner, and_chain, and_chain);
    note_edge_change(st, pull, and_chain, and_chain);
    st->runs[and_chain][size_t(pull->id)].gen = 0;
    *samep = other(pull);
    other(pull) = *diffp;
    if (at_top) {
        for (e = b->in_edges; e != nullptr; e = e->next) {
            bool on_true = JT(e->predecessor) == b;
            note_edge_change(st, e->predecessor, on_true);
            if (on_true)
                JT(e->predecessor) = pull;
            else
                JF(e->predecessor) = pull;
        }
    } else {
        note_edge_change(st, diff_owner, and_chain, and_chain);
        *diffp = pull;
    }
    st->done = 0;
}

void optimize_blocks(optimizer_state *st, int do_stmts)
{
    reset_value_numbers(st);
    find_in_edges(st);
    /* A block's statements are final for this pass once it is optimised. */
    st->divides.resize(size_t(st->n_blocks));
    st->facts.resize(size_t(st->n_blocks));
    top_down(st, 0, [&](code_block *b) {
        optimize_block(st, b, do_stmts);
        st->divides[size_t(b->id)] = has_division(b);
        st->facts[size_t(b->id)] = {b->values[A_ATOM], b->branch_value, b->true_edge.code};
    });
    if (do_stmts)
        return;
    index_deciding_edges(st);
    bottom_up(st, 1, [&](code_block *b) {
        optimize_jump(st, &b->true_edge);
        optimize_jump(st, &b->false_edge);
    });
    find_in_edges(st);
    /* The runs of the pass before are stale: a new gen. (A pass moves a gen
       on a few times per block and edge at the most, far fewer than the
       2^31 left when the arrays are cleared at half the gens.) */
    for (int k = 0; k < 2; ++k) {
        if (st->runs[k].empty() || st->chain_gen[k] >= 0x80000000u) {
            st->runs[k].assign(size_t(st->n_blocks), {nullptr, 0, 0, 0});
            st->member[k].assign(size_t(st->n_blocks), 0);
            st->inside[k].assign(size_t(st->n_blocks), 0);
            st->chain_gen[k] = 0;
        }
        ++st->chain_gen[k];
    }
    bottom_up(st, 1, [&](code_block *b) {
        pull_up(st, b, false);
        pull_up(st, b, true);
    });
}

/* Passes of one opt_loop at most. Real filters settle within a dozen;
   the bound keeps a graph on which two rewrites undo each other (the
   pull-ups can) from holding the compilation for ever. Every pass leaves a
   correct graph, so stopping early only optimises less. */
constexpr int MAX_PASSES = 1000;

void opt_loop(optimizer_state *st, int do_stmts)
{
    optimizer_trace(st, "opt_loop(root, %d) begin\n", do_stmts);
    int passes = 0;
    do {
        ++passes;
        st->done = 1;
        assign_levels(st);
        find_dominators(st);
        find_use_def(st);
        find_edge_dominators(st);
        optimize_blocks(st, do_stmts);
        optimizer_trace(st, "opt_loop(root, %d) bottom, done=%d\n", do_stmts, st->done);
    } while (!st->done && passes < MAX_PASSES);
}

bool same_statements(statement *x, statement *y)
{
    for (;;) {
        x = this_op(x);
        y = this_op(y);
        if (x == nullptr)
            return y == nullptr;
        if (y == nullptr)
            return false;
        if (x->code != y->code || x->k != y->k)
            return false;
        x = x->next;
        y = y->next;
    }
}


/* Merges identical blocks: blocks with the same branch, the same
   statements and the same successors are one, and every jump into such a
   class goes to its block of the highest id. Walking from the returns
   upwards, the successors' classes are known before a block's own, so
   that blocks that become identical only once their successors are merged
   are merged in the same walk. (That is the graph that merging equal
   blocks again and again until nothing changes gives, in one pass.) */
void intern_blocks(optimizer_state *st)
{
    struct block_class {
        code_block *first; /* the block the others are compared with */
        code_block *keep;  /* the one of the highest id */
    };
    std::vector<int> class_of(size_t(st->n_blocks), -1);
    std::vector<block_class> classes;
    std::unordered_map<uint64_t, std::vector<int>> by_signature;
    auto class_id = [&](const code_block *b) { return b == nullptr ? -1 : class_of[size_t(b->id)]; };
    walk_post_order(st->cx, st->cx->root, [&](code_block *b) {
        int ct = class_id(JT(b)), cf = class_id(JF(b));
        uint64_t h = 1469598103934665603ull;
        auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
        mix(uint64_t(uint32_t(b->branch.code)));
        mix(b->branch.k);
        mix(uint64_t(uint32_t(ct)));
        mix(uint64_t(uint32_t(cf)));
        for (statement *s = this_op(b->stmts); s != nullptr; s = this_op(s->next)) {
            mix(uint64_t(uint32_t(s->code)));
            mix(s->k);
        }
        std::vector<int> &bucket = by_signature[h];
        for (int c : bucket) {
            code_block *o = classes[size_t(c)].first;
            if (o->branch.code == b->branch.code && o->branch.k == b->branch.k && class_id(JT(o)) == ct &&
                class_id(JF(o)) == cf && same_statements(o->stmts, b->stmts)) {
                class_of[size_t(b->id)] = c;
                if (b->id > classes[size_t(c)].keep->id)
                    classes[size_t(c)].keep = b;
                return;
            }
        }
        class_of[size_t(b->id)] = int(classes.size());
        bucket.push_back(int(classes.size()));
        classes.push_back({b, b});
    });
    for (int i = 0; i < st->n_blocks; ++i) {
        code_block *p = st->blocks[i];
        if (JT(p) == nullptr)
            continue;
        if (class_id(JT(p)) >= 0)
            JT(p) = classes[size_t(class_id(JT(p)))].keep;
        if (class_id(JF(p)) >= 0)
            JF(p) = classes[size_t(class_id(JF(p)))].keep;
    }
}

void opt_root(compile_context *cx)
{
    code_block *b = cx->root;
    statement *s = b->stmts;
    b->stmts = nullptr;
    /* Skip jumps that lead to one place, but not past a division by X. */
    while (BPF_CLASS(b->branch.code) == BPF_JMP && JT(b) == JF(b) && !has_division(JT(b)))
        b = JT(b);
    statement *tmp = b->stmts;
    if (s == nullptr)
        s = tmp;
    else if (tmp != nullptr)
        append_statements(s, tmp);
    b->stmts = s;
    /* A return of a constant reads nothing (but a division by X may still
       reject the packet). */
    if (BPF_CLASS(b->branch.code) == BPF_RET && BPF_RVAL(b->branch.code) != BPF_A && !has_division(b))
        b->stmts = nullptr;
    cx->root = b;
}

void init_optimizer(optimizer_state *st)
{
    compile_context *cx = st->cx;
    int n = 0;
    walk_pre_order(cx, cx->root, [&](code_block *) { ++n; });
    st->n_blocks = n;
    st->blocks = alloc_array<code_block *>(cx, size_t(n));
    int id = 0;
    walk_pre_order(cx, cx->root, [&](code_block *b) {
        b->id = id;
        st->blocks[id] = b;
        ++id;
    });
    st->n_edges = 2 * n;
    st->edges = alloc_array<flow_edge *>(cx, size_t(st->n_edges));
    st->levels = alloc_array<code_block *>(cx, size_t(n));
    long statements = 0;
    for (int i = 0; i < n; ++i) {
        code_block *b = st->blocks[i];
        b->true_edge.id = i;
        b->false_edge.id = n + i;
        b->true_edge.predecessor = b;
        b->false_edge.predecessor = b;
        st->edges[i] = &b->true_edge;
        st->edges[n + i] = &b->false_edge;
        statements += long(live_statement_count(b->stmts)) + 1;
    }
    if (statements > 0x7FFFFFFF / 3)
        compile_error(cx, "malloc");
    st->maxval = int(3 * statements);
    st->vmap = alloc_array<constant_info>(cx, size_t(st->maxval) + 1);
    st->vnode_base = alloc_array<value_node>(cx, size_t(st->maxval));
    size_t buckets = 256;
    while (buckets < size_t(st->maxval))
        buckets *= 2;
    st->hashtbl = alloc_array<value_node *>(cx, buckets);
    st->hash_buckets = uint32_t(buckets);
}

} // namespace

void optimize_filter(compile_context *cx)
{
    optimizer_state st{};
    st.cx = cx;
    init_optimizer(&st);
    opt_loop(&st, 0);
    opt_loop(&st, 1);
    intern_blocks(&st);
    optimizer_trace(&st, "after intern_blocks()\n");
    opt_root(cx);
    optimizer_trace(&st, "after opt_root()\n");
    /* The working arrays go with st. */
}
