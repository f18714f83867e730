// A packet socket bound to one interface, receiving every protocol, for
// the tests that read the frames a namespace's interfaces carry.
#ifndef TESTS_LIVE_SUPPORT_PACKET_SOCKET_H
#define TESTS_LIVE_SUPPORT_PACKET_SOCKET_H

#include <arpa/inet.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <stdint.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

// The socket, or -1 (errno set).
inline int packet_socket(const char *ifname)
{
    int fd = socket(AF_PACKET, SOCK_RAW, htons(0x0003 /* every protocol */));
    if (fd < 0)
        return -1;
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(0x0003);
    at.sll_ifindex = (int)if_nametoindex(ifname);
    if (bind(fd, (sockaddr *)&at, sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The frames that arrive until none has for `quiet_ms` milliseconds.
inline std::vector<std::vector<uint8_t>> read_frames(int fd, int quiet_ms)
{
    std::vector<std::vector<uint8_t>> frames;
    for (;;) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0)
            break;
        uint8_t buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0)
            frames.emplace_back(buf, buf + n);
    }
    return frames;
}

#endif
