// The packet driver's filter: a program the kernel runs as we would is
// attached to the socket, behind a test that passes every frame whose VLAN
// tag the kernel took off (those are judged here, with the tag put back);
// any other program runs here on every frame, through the BPF machine the
// library hands the driver. Setting a filter drops what the old one let in.
#include "platform/npf-driver.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/npf-driver-device.h"

namespace npf_driver {

namespace {

std::atomic<npf_bpf_validate_fn> bpf_validate_hook{nullptr};
std::atomic<npf_bpf_filter_fn> bpf_filter_hook{nullptr};

} // namespace

uint32_t run_user_filter(const device &d, const uint8_t *frame, uint32_t wire, uint32_t captured)
{
    npf_bpf_filter_fn filter = bpf_filter_hook.load();
    if (filter == nullptr)
        return 0xFFFFFFFFu;
    return filter(d.user_program.data(), frame, wire, captured);
}

namespace {

bool attach(int sock, const sock_filter *program, size_t count)
{
    sock_fprog fprog = {};
    fprog.len = static_cast<unsigned short>(count);
    fprog.filter = const_cast<sock_filter *>(program);
    return setsockopt(sock, SOL_SOCKET, SO_ATTACH_FILTER, &fprog, sizeof fprog) == 0;
}

// Whether the kernel's checker takes the program (tried on a throw-away
// socket, so nothing is half-installed on the device).
bool kernel_accepts(const std::vector<sock_filter> &program)
{
    int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    bool ok = attach(probe, program.data(), program.size());
    close(probe);
    return ok;
}

bool detach(int sock)
{
    int unused = 0;
    return setsockopt(sock, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused) == 0 || errno == ENOENT;
}

} // namespace

void drain_socket(int sock)
{
    uint8_t scratch[64];
    while (recv(sock, scratch, sizeof scratch, MSG_DONTWAIT | MSG_TRUNC) >= 0) {
    }
}

int set_filter(device &d, const void *in, uint32_t in_size)
{
    if (in_size % 8 != 0)
        return fail(EINVAL);
    uint32_t count = in_size / 8;
    std::vector<sock_filter> program(count);
    if (count != 0)
        memcpy(program.data(), in, in_size);
    npf_bpf_validate_fn validate = bpf_validate_hook.load();
    npf_bpf_filter_fn filter = bpf_filter_hook.load();
    bool have_machine = validate != nullptr && filter != nullptr;
    if (count != 0 && validate != nullptr && validate(program.data(), static_cast<int>(count)) == 0)
        return fail(EINVAL);

    // What goes into the kernel: the program, behind a test that passes
    // every tagged frame up to us (the kernel has taken the tag off, so the
    // program would judge another frame); we judge those here.
    std::vector<sock_filter> kernel;
    bool in_kernel = count != 0 && npf_kernel_can_run(program.data(), count) != 0;
    bool recheck = false;
    if (in_kernel && have_machine && ethernet_framed(d) && count + 3 <= max_kernel_instructions) {
        kernel.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_AD_OFF + SKF_AD_VLAN_TAG_PRESENT)));
        kernel.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        kernel.push_back(BPF_STMT(BPF_RET | BPF_K, 0xFFFFFFFFu));
        recheck = true;
    } else if (in_kernel && have_machine && ethernet_framed(d)) {
        in_kernel = false;
    }
    if (in_kernel) {
        kernel.insert(kernel.end(), program.begin(), program.end());
        if (!kernel_accepts(kernel)) {
            in_kernel = false;
            recheck = false;
        }
    }
    if (count != 0 && !in_kernel && !have_machine)
        return fail(EINVAL);

    std::lock_guard<std::mutex> hold(d.lock);
    // Close the socket to everything, throw away what the old filter let
    // through, then open it with the new program.
    sock_filter drop_all = BPF_STMT(BPF_RET | BPF_K, 0);
    if (!attach(d.sock, &drop_all, 1))
        return fail(errno);
    if (d.ring != nullptr) {
        // The block being filled is handed over within the retire time.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * ring_retire_ms + 1));
        take_ring_blocks(d, false);
    }
    drain_socket(d.sock);
    d.generation++;
    d.head = d.tail = 0;
    update_event(d);
    if (in_kernel) {
        if (!attach(d.sock, kernel.data(), kernel.size())) {
            int code = errno;
            detach(d.sock);
            d.user_program.clear();
            d.filter_in_user_space = false;
            d.recheck_tagged = false;
            return fail(code);
        }
    } else if (!detach(d.sock)) {
        return fail(errno);
    }
    d.user_program = std::move(program);
    d.filter_in_user_space = count != 0 && !in_kernel;
    d.recheck_tagged = recheck;
    return 1;
}

} // namespace npf_driver

using namespace npf_driver;

extern "C" void npf_driver_set_bpf_machine(npf_bpf_validate_fn validate, npf_bpf_filter_fn filter)
{
    bpf_validate_hook.store(validate);
    bpf_filter_hook.store(filter);
}

extern "C" int npf_kernel_can_run(const void *instructions, uint32_t count)
{
    if (instructions == nullptr || count == 0 || count > max_kernel_instructions)
        return 0;
    std::vector<sock_filter> program(count);
    memcpy(program.data(), instructions, count * sizeof(sock_filter));
    bool indexed = false, wide_x = false;
    for (uint32_t i = 0; i < count; i++) {
        const sock_filter &f = program[i];
        uint16_t cls = BPF_CLASS(f.code);
        if (cls == BPF_LD || cls == BPF_LDX) {
            uint16_t mode = BPF_MODE(f.code);
            // The kernel reads offsets from 0x80000000 up as its own
            // ancillary data or as negative offsets, not as the packet.
            if ((mode == BPF_ABS || mode == BPF_IND) && f.k >= 0x80000000u)
                return 0;
            if (mode == BPF_IND)
                indexed = true;
            if (cls == BPF_LDX && (mode == BPF_MEM || (mode == BPF_IMM && f.k >= 0x80000000u)))
                wide_x = true;
        } else if (cls == BPF_MISC && BPF_MISCOP(f.code) == BPF_TAX) {
            wide_x = true;
        } else if (cls == BPF_ALU) {
            uint16_t op = BPF_OP(f.code);
            if ((op == BPF_LSH || op == BPF_RSH) && (BPF_SRC(f.code) == BPF_X || f.k >= 32))
                return 0;
        } else if (cls == BPF_JMP && BPF_OP(f.code) == BPF_JA) {
            if (f.k >= count - i - 1)
                return 0; // backward, or past the end
        }
    }
    // An index that may be large: the kernel's sum may turn negative.
    if (indexed && wide_x)
        return 0;
    return 1;
}
