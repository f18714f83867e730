// The Windows extensions of the handle API: each passes to its operation
// slot. Send queues are managed here.
#include <stdlib.h>
#include <string.h>

#include "vesk-int.h"

extern "C" int vesk_setbuff(vesk_t *p, int bytes)
{
    return p->setbuff_op(p, bytes);
}

extern "C" int vesk_setmode(vesk_t *p, int mode)
{
    return p->setmode_op(p, mode);
}

extern "C" int vesk_setmintocopy(vesk_t *p, int bytes)
{
    return p->setmintocopy_op(p, bytes);
}

extern "C" vesk_os_handle vesk_getevent(vesk_t *p)
{
    return p->getevent_op(p);
}

extern "C" int vesk_oid_get_request(vesk_t *p, uint32_t oid, void *data, size_t *length)
{
    return p->oid_get_request_op(p, oid, data, length);
}

extern "C" int vesk_oid_set_request(vesk_t *p, uint32_t oid, const void *data, size_t *length)
{
    return p->oid_set_request_op(p, oid, data, length);
}

extern "C" unsigned vesk_sendqueue_transmit(vesk_t *p, vesk_sendqueue *queue, int synchronise)
{
    return p->sendqueue_transmit_op(p, queue, synchronise);
}

extern "C" vesk_stat *vesk_stats_ex(vesk_t *p, int *size)
{
    return p->stats_ex_op(p, size);
}

extern "C" int vesk_setuserbuffer(vesk_t *p, int bytes)
{
    return p->setuserbuffer_op(p, bytes);
}

extern "C" int vesk_live_dump(vesk_t *p, char *file, int max_size, int max_packets)
{
    return p->live_dump_op(p, file, max_size, max_packets);
}

extern "C" int vesk_live_dump_ended(vesk_t *p, int wait)
{
    return p->live_dump_ended_op(p, wait);
}

extern "C" void *vesk_get_airvesk_handle(vesk_t *p)
{
    void *handle = p->get_airvesk_handle_op(p);
    if (handle == nullptr)
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "This isn't an AirVesk device");
    return handle;
}

extern "C" vesk_sendqueue *vesk_sendqueue_alloc(uint32_t size)
{
    vesk_sendqueue *queue = static_cast<vesk_sendqueue *>(malloc(sizeof *queue));
    if (queue == nullptr)
        return nullptr;
    // A zero-sized buffer still gets an allocation of its own, so that a
    // NULL buffer always means failure.
    queue->buffer = static_cast<char *>(malloc(size != 0 ? size : 1));
    if (queue->buffer == nullptr) {
        free(queue);
        return nullptr;
    }
    queue->capacity = size;
    queue->used = 0;
    return queue;
}

extern "C" void vesk_sendqueue_destroy(vesk_sendqueue *queue)
{
    if (queue == nullptr)
        return;
    free(queue->buffer);
    free(queue);
}

extern "C" int vesk_sendqueue_queue(vesk_sendqueue *queue, const vesk_packet_header *header,
                                    const unsigned char *bytes)
{
    // In 64 bits, so that a large captured length cannot wrap the sum past
    // the capacity test.
    const uint64_t need = uint64_t(queue->used) + sizeof(vesk_packet_header) + header->captured_length;
    if (queue->used > queue->capacity || need > queue->capacity)
        return -1;
    memcpy(queue->buffer + queue->used, header, sizeof(vesk_packet_header));
    if (header->captured_length != 0)
        memcpy(queue->buffer + queue->used + sizeof(vesk_packet_header), bytes, header->captured_length);
    queue->used = static_cast<uint32_t>(need);
    return 0;
}
