// A hash table of nodes the caller allocates and keeps, which grows with
// what it holds: open addressing over slots of {hash, node}, doubled
// before three quarters of them are in use, so that a lookup reads about
// one slot however many keys a capture brings, and touches a node only
// when the slot's whole 64-bit hash is the key's. Nodes are never removed.
// The hash is the run's keyed hash (engine/keyed-hash.h) of the node's
// key; its top bits pick the first slot. Of two nodes of one key the one
// added first is found, also after the table has grown.
#ifndef QUILLON_ENGINE_GROW_TABLE_H
#define QUILLON_ENGINE_GROW_TABLE_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include "engine/keyed-hash.h"
#include "engine/print-context.h"

template <typename Node> class grow_table {
public:
    static const unsigned FIRST_BITS = 12;

    // The first node added with `hash` for which same(node) holds, or null.
    template <typename Same> Node *find(uint64_t hash, Same same) const
    {
        if (count_ == 0)
            return nullptr;
        size_t mask = ((size_t)1 << bits_) - 1;
        for (size_t i = keyed_hash_bucket(hash, bits_);; i = (i + 1) & mask) {
            const slot &s = slots_[i];
            if (s.node == nullptr)
                return nullptr;
            if (s.hash == hash && same(*s.node))
                return s.node;
        }
    }

    // Starts the load of the first slot of `hash`.
    void prefetch(uint64_t hash) const
    {
        if (count_ != 0)
            __builtin_prefetch(&slots_[keyed_hash_bucket(hash, bits_)]);
    }

    // Adds a node of the given hash; a failed allocation calls the error
    // hook with `what`.
    void add(print_context *ctx, Node *e, uint64_t hash, const char *what)
    {
        if (bits_ == 0 || 4 * (count_ + 1) > 3 * ((size_t)1 << bits_))
            grow(ctx, what);
        place(slots_, bits_, hash, e);
        count_++;
    }

    size_t count() const { return count_; }

    // Forgets every node (their memory is the caller's).
    void clear()
    {
        free(slots_);
        slots_ = nullptr;
        bits_ = 0;
        count_ = 0;
    }

private:
    struct slot {
        uint64_t hash;
        Node *node; // null: free
    };

    static void place(slot *slots, unsigned bits, uint64_t hash, Node *e)
    {
        size_t mask = ((size_t)1 << bits) - 1;
        size_t i = keyed_hash_bucket(hash, bits);
        while (slots[i].node != nullptr)
            i = (i + 1) & mask;
        slots[i].hash = hash;
        slots[i].node = e;
    }

    void grow(print_context *ctx, const char *what)
    {
        unsigned bits = bits_ == 0 ? FIRST_BITS : bits_ + 1;
        slot *fresh = allocate_slots((size_t)1 << bits);
        if (fresh == nullptr)
            ctx->error_hook(ctx, "%s", what);
        if (bits_ != 0) {
            // From a free slot on, each run of used slots comes in its
            // order, so that nodes of one hash keep theirs.
            size_t size = (size_t)1 << bits_, start = 0;
            while (slots_[start].node != nullptr)
                start++;
            for (size_t k = 0; k < size; k++) {
                const slot &s = slots_[(start + k) & (size - 1)];
                if (s.node != nullptr)
                    place(fresh, bits, s.hash, s.node);
            }
        }
        free(slots_);
        slots_ = fresh;
        bits_ = bits;
    }

    // Zeroed slots. A table of megabytes is read at random places, one a
    // lookup: it asks for huge pages, which spare a page-table walk at most
    // of those reads.
    static slot *allocate_slots(size_t count)
    {
        const size_t HUGE_PAGE = (size_t)2 << 20;
        size_t bytes = count * sizeof(slot);
        if (bytes < HUGE_PAGE)
            return (slot *)calloc(count, sizeof(slot));
        void *p = nullptr;
        if (posix_memalign(&p, HUGE_PAGE, bytes) != 0)
            return nullptr;
        madvise(p, bytes, MADV_HUGEPAGE);
        memset(p, 0, bytes);
        return (slot *)p;
    }

    slot *slots_ = nullptr;
    unsigned bits_ = 0; // 2^bits_ slots; 0 before the first node
    size_t count_ = 0;
};

#endif
