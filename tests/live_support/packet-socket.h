// A packet socket bound to one interface, receiving every protocol, for
// the tests that read the frames a namespace's interfaces carry.
#ifndef TESTS_LIVE_SUPPORT_PACKET_SOCKET_H
#define TESTS_LIVE_SUPPORT_PACKET_SOCKET_H

#include <arpa/inet.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sys/socket.h>
#include <unistd.h>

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

#endif
