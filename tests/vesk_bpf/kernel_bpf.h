// The Linux kernel's classic BPF machine as a second, independent machine:
// a program is attached with SO_ATTACH_FILTER to the receiving end of an
// AF_UNIX datagram socket pair, and each packet is sent through the pair.
// The datagram that arrives is the packet cut to min(result, length);
// nothing arrives when the result is 0.
#ifndef TESTS_VESK_BPF_KERNEL_BPF_H
#define TESTS_VESK_BPF_KERNEL_BPF_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "vesk/types.h"

struct kernel_machine {
    int send_fd = -1;
    int recv_fd = -1;
    std::string why_unavailable; // empty when the machine works

    kernel_machine();
    ~kernel_machine();
    kernel_machine(const kernel_machine &) = delete;
    kernel_machine &operator=(const kernel_machine &) = delete;

    // 0 when attached; the errno of setsockopt otherwise (EINVAL for a
    // program the kernel's validator refuses).
    int attach(const bpf_instruction *insns, size_t count);

    // Runs the attached program over one packet: -1 when nothing arrived,
    // otherwise the length of the datagram that did; -2 on a system error.
    long run(const uint8_t *packet, size_t length);
};

#endif
