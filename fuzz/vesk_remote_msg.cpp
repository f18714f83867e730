// Arbitrary bytes as what a remote capture server sends: replies on the
// control connection (open, authentication, interface list) and packet
// messages on the data connection.
#include <netinet/in.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "remote/remote-int.h"
#include "remote/rvesk-msg.h"
#include "vesk-int.h"

namespace {

// A connected pair whose far end has already said everything it will say.
bool feed(const uint8_t *data, size_t size, int fd[2])
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fd) != 0)
        return false;
    int big = 1 << 20;
    setsockopt(fd[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    setsockopt(fd[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    size_t off = 0;
    while (off < size) {
        ssize_t n = send(fd[1], data + off, size - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        off += size_t(n);
    }
    shutdown(fd[1], SHUT_WR);
    return true;
}

void open_reply(int s)
{
    char err[VESK_ERRBUF_SIZE];
    rvesk_header h;
    if (rvesk_receive_reply(s, 0, RVESK_MSG_OPEN_REQ, &h, err) != 0)
        return;
    uint32_t left = h.plen;
    unsigned char reply[8];
    if (rvesk_read_payload(s, reply, sizeof reply, &left, err) == 0)
        rvesk_skip_payload(s, left, err);
}

void packets(int s, int udp_like_version)
{
    char err[VESK_ERRBUF_SIZE];
    vesk_t *p = create_live_handle(err, sizeof(rvesk_private));
    if (p == nullptr)
        return;
    auto *pr = static_cast<rvesk_private *>(p->priv);
    pr->control_socket = VESK_INVALID_SOCKET;
    pr->data_socket = s;
    pr->protocol_version = uint8_t(udp_like_version);
    p->snapshot = 1500;
    p->bufsize = uint32_t(p->snapshot) + 28;
    p->buffer = static_cast<unsigned char *>(malloc(p->bufsize));
    p->opt.timeout = 0;
    for (int i = 0; i < 64; i++) {
        vesk_packet_header h;
        const unsigned char *data = nullptr;
        int rc = rvesk_next_packet(p, &h, &data);
        if (rc < 0)
            break;
        if (rc == 1) {
            // Everything the header promises must be there.
            unsigned sum = 0;
            for (uint32_t k = 0; k < h.captured_length; k++)
                sum += data[k];
            asm volatile("" : : "r"(sum));
        }
    }
    vesk_close(p);
}

void interface_list(int s)
{
    auto *ac = static_cast<active_connection *>(calloc(1, sizeof(active_connection)));
    auto *in = reinterpret_cast<sockaddr_in *>(&ac->address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ac->control_socket = s;
    active_connections = ac;
    char err[VESK_ERRBUF_SIZE];
    vesk_device *list = nullptr;
    if (rvesk_findalldevs("rvesk://127.0.0.1/", nullptr, &list, err) == 0)
        vesk_freealldevs(list);
    active_connections = nullptr;
    free(ac);
}

void authenticate(int s)
{
    char err[VESK_ERRBUF_SIZE];
    uint8_t version = 0;
    vesk_remote_auth auth = {VESK_AUTH_PASSWORD, (char *)"user", (char *)"secret"};
    rvesk_authenticate(s, &version, &auth, err);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 60000)
        return 0;
    int fd[2];
    if (!feed(data + 1, size - 1, fd))
        return 0;
    switch (data[0] % 4) {
    case 0:
        open_reply(fd[0]);
        break;
    case 1:
        packets(fd[0], data[0] >> 7);
        break;
    case 2:
        interface_list(fd[0]);
        break;
    default:
        authenticate(fd[0]);
        break;
    }
    close(fd[0]);
    close(fd[1]);
    return 0;
}
