// A chained hash table of nodes the caller allocates and keeps (each with
// a `next` pointer), whose buckets double whenever it holds as many nodes
// as buckets: a lookup walks about one node however many keys a capture
// brings. Nodes are never removed. The bucket is the top bits of the
// node's keyed hash (engine/keyed-hash.h), given by `Hash`; doubling
// splits bucket i into 2i and 2i + 1 in the chain's order, so that of two
// nodes of one key the one found first stays first.
#ifndef QUILLON_ENGINE_GROW_TABLE_H
#define QUILLON_ENGINE_GROW_TABLE_H

#include <stdint.h>
#include <stdlib.h>

#include "engine/keyed-hash.h"
#include "engine/print-context.h"

template <typename Node, uint64_t (*Hash)(const Node &)> struct grow_table {
    static const unsigned FIRST_BITS = 12;

    Node **buckets = nullptr;
    unsigned bits = 0; // 2^bits buckets; 0 before the first node
    size_t count = 0;

    // The head of the chain of a hash; null while the table is empty.
    Node *chain(uint64_t hash) const
    {
        return count == 0 ? nullptr : buckets[keyed_hash_bucket(hash, bits)];
    }
    // Where the chain of a hash starts (for a prefetch); the table is not
    // empty.
    Node *const *head(uint64_t hash) const { return &buckets[keyed_hash_bucket(hash, bits)]; }

    // Links a new node of the given hash at the head of its chain, or at
    // its end (where a key entered twice must keep its first node found).
    // A failed allocation calls the error hook with `what`.
    void add(print_context *ctx, Node *e, uint64_t hash, bool at_end, const char *what)
    {
        if (bits == 0 || count >= ((size_t)1 << bits))
            grow(ctx, what);
        Node **slot = &buckets[keyed_hash_bucket(hash, bits)];
        if (at_end) {
            while (*slot != nullptr)
                slot = &(*slot)->next;
            e->next = nullptr;
        } else {
            e->next = *slot;
        }
        *slot = e;
        count++;
    }

    // Forgets every node (their memory is the caller's).
    void clear()
    {
        free(buckets);
        buckets = nullptr;
        bits = 0;
        count = 0;
    }

private:
    void grow(print_context *ctx, const char *what)
    {
        unsigned new_bits = bits == 0 ? FIRST_BITS : bits + 1;
        Node **fresh = (Node **)calloc((size_t)1 << new_bits, sizeof(Node *));
        if (fresh == nullptr)
            ctx->error_hook(ctx, "%s", what);
        for (size_t i = 0; bits != 0 && i < (size_t)1 << bits; i++) {
            Node **low = &fresh[2 * i], **high = &fresh[2 * i + 1];
            for (Node *e = buckets[i]; e != nullptr;) {
                Node *next = e->next;
                e->next = nullptr;
                Node **&tail = keyed_hash_bucket(Hash(*e), new_bits) == 2 * i ? low : high;
                *tail = e;
                tail = &e->next;
                e = next;
            }
        }
        free(buckets);
        buckets = fresh;
        bits = new_bits;
    }
};

#endif
