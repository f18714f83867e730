// Kept apart from the library's headers: it needs the kernel's filter
// header, whose names the library's instruction codes share.
#include "kernel_bpf.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <linux/filter.h>

static_assert(sizeof(sock_filter) == sizeof(bpf_instruction), "same published instruction form");

kernel_machine::kernel_machine()
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, fds) != 0) {
        why_unavailable = std::string("socketpair: ") + strerror(errno);
        return;
    }
    send_fd = fds[0];
    recv_fd = fds[1];
    int size = 1 << 20;
    setsockopt(recv_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(send_fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    // Probe: a program that keeps everything must attach and let a packet by.
    const bpf_instruction all[] = {{0x06, 0, 0, 0xffffffffu}};
    int err = attach(all, 1);
    if (err != 0) {
        why_unavailable = std::string("SO_ATTACH_FILTER: ") + strerror(err);
        return;
    }
    const uint8_t probe[3] = {1, 2, 3};
    if (run(probe, 3) != 3)
        why_unavailable = "a filtered AF_UNIX datagram did not arrive";
}

kernel_machine::~kernel_machine()
{
    if (send_fd >= 0)
        close(send_fd);
    if (recv_fd >= 0)
        close(recv_fd);
}

int kernel_machine::attach(const bpf_instruction *insns, size_t count)
{
    sock_fprog prog;
    prog.len = static_cast<unsigned short>(count);
    prog.filter = reinterpret_cast<sock_filter *>(const_cast<bpf_instruction *>(insns));
    if (count > 0xffff)
        return EINVAL;
    if (setsockopt(recv_fd, SOL_SOCKET, SO_ATTACH_FILTER, &prog, sizeof prog) != 0)
        return errno;
    return 0;
}

long kernel_machine::run(const uint8_t *packet, size_t length)
{
    static uint8_t scratch[1];
    if (send(send_fd, length ? packet : scratch, length, 0) != static_cast<ssize_t>(length))
        return -2;
    static uint8_t buf[1 << 17];
    ssize_t got = recv(recv_fd, buf, sizeof buf, MSG_DONTWAIT);
    if (got < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? -1 : -2;
    return got;
}
