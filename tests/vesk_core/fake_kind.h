// A small kind of handle for the tests: packets come from a script, so that
// delivery, time-outs, errors and breaks can be arranged exactly.
#ifndef TESTS_VESK_CORE_FAKE_KIND_H
#define TESTS_VESK_CORE_FAKE_KIND_H

#include <deque>
#include <vector>

#include "vesk-int.h"

// Script entries: k > 0 makes k packets ready for the next read; 0 is a
// read time-out; -1 a read error. An empty script reads as an error.
struct fake_kind {
    std::deque<int> script;
    int nonblock = 0;
    int setnonblock_calls = 0;
    int activate_result = 0;
    int setnonblock_result = 0;
    int cleanups = 0;
    uint32_t next_seq = 0;
    unsigned char packet[8] = {};
};

inline fake_kind *fake_of(vesk_t *p) { return *static_cast<fake_kind **>(p->priv); }

inline int fake_read(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    fake_kind *f = fake_of(p);
    int n = 0;
    for (;;) {
        if (p->break_loop) {
            if (n == 0) {
                p->break_loop = 0;
                return VESK_ERROR_BREAK;
            }
            return n;
        }
        if (n > 0 && (f->script.empty() || f->script.front() <= 0))
            return n; // the ready packets are used up
        if (f->script.empty()) {
            vesk_copy_text(p->errbuf, sizeof p->errbuf, "script ended");
            return -1;
        }
        int &front = f->script.front();
        if (front == 0) {
            f->script.pop_front();
            return 0;
        }
        if (front < 0) {
            f->script.pop_front();
            vesk_copy_text(p->errbuf, sizeof p->errbuf, "read failed");
            return -1;
        }
        if (--front == 0)
            f->script.pop_front();
        vesk_packet_header h{f->next_seq, 0, sizeof f->packet, 60};
        f->packet[0] = static_cast<unsigned char>(f->next_seq);
        f->next_seq++;
        callback(user, &h, f->packet);
        n++;
        if (count > 0 && n >= count)
            return n;
    }
}

inline int fake_getnonblock(vesk_t *p) { return fake_of(p)->nonblock; }
inline int fake_setnonblock(vesk_t *p, int nonblock)
{
    fake_of(p)->nonblock = nonblock;
    fake_of(p)->setnonblock_calls++;
    if (fake_of(p)->setnonblock_result < 0)
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "cannot go non-blocking");
    return fake_of(p)->setnonblock_result;
}
inline void fake_cleanup(vesk_t *p)
{
    fake_of(p)->cleanups++;
    cleanup_live_handle(p);
}

inline int fake_activate(vesk_t *p)
{
    fake_kind *f = fake_of(p);
    if (f->activate_result < 0)
        return f->activate_result;
    p->read_op = fake_read;
    p->getnonblock_op = fake_getnonblock;
    p->setnonblock_op = fake_setnonblock;
    p->cleanup_op = fake_cleanup;
    p->linktype = 1;
    return f->activate_result;
}

// A created, not yet activated fake handle.
inline vesk_t *fake_create(fake_kind *f)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *p = create_live_handle(errbuf, sizeof(fake_kind *));
    if (p == nullptr)
        return nullptr;
    *static_cast<fake_kind **>(p->priv) = f;
    p->activate_op = fake_activate;
    return p;
}

// Packets seen by a callback.
struct seen {
    std::vector<uint32_t> seqs;
    vesk_t *breaker = nullptr; // breaks the loop after break_after packets
    size_t break_after = 0;
};

inline void record_packet(unsigned char *user, const vesk_packet_header *h, const unsigned char *)
{
    seen *s = reinterpret_cast<seen *>(user);
    s->seqs.push_back(h->ts_seconds);
    if (s->breaker != nullptr && s->seqs.size() == s->break_after)
        vesk_breakloop(s->breaker);
}

#endif
