// The adapter layer: the Packet* functions over the packet driver and the
// AirVesk library.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "packet/packet-int.h"
#include "platform/error-text.h"
#include "platform/npf-driver.h"

namespace {

int fail(int code)
{
    platform_set_last_error(code);
    return 0;
}

bool is_npf(const PacketAdapter *a) { return a != nullptr && a->kind_flags == PACKET_ADAPTER_NPF; }
bool is_airvesk(const PacketAdapter *a) { return a != nullptr && a->kind_flags == PACKET_ADAPTER_AIRVESK; }

int control_u32(PacketAdapter *adapter, uint32_t code, uint32_t value)
{
    return npf_device_control(adapter->device, code, &value, sizeof value, nullptr, 0, nullptr);
}

int64_t monotonic_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

packet_clock_fn send_clock = monotonic_ns;

void wait_on_read_event(PacketAdapter *adapter)
{
    if (adapter->read_timeout == 0xFFFFFFFFu || adapter->read_event < 0)
        return;
    npf_event_wait(adapter->read_event, adapter->read_timeout == 0 ? NPF_WAIT_FOREVER : adapter->read_timeout);
}

} // namespace

void packet_set_send_clock(packet_clock_fn clock) { send_clock = clock != nullptr ? clock : monotonic_ns; }

PacketAdapter *npf_open_adapter(const char *name)
{
    if (!npf_ensure_service())
        return nullptr;
    auto *adapter = static_cast<PacketAdapter *>(calloc(1, sizeof(PacketAdapter)));
    if (adapter == nullptr) {
        platform_set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    adapter->device = VESK_INVALID_HANDLE;
    adapter->read_event = VESK_INVALID_HANDLE;
    adapter->num_writes = 1;
    std::string path;
    if (strlen(name) > 8)
        path = std::string("\\\\.\\Global\\") + (name + 8);
    adapter->device = npf_device_open(path.c_str());
    if (adapter->device < 0) {
        int code = platform_last_error();
        free(adapter);
        platform_set_last_error(code);
        return nullptr;
    }
    auto give_up = [&]() -> PacketAdapter * {
        int code = platform_last_error();
        if (adapter->read_event >= 0)
            npf_event_close(adapter->read_event);
        npf_device_close(adapter->device);
        free(adapter);
        platform_set_last_error(code);
        return nullptr;
    };
    adapter->read_event = npf_event_create();
    if (adapter->read_event < 0)
        return give_up();
    if (!control_u32(adapter, NPF_IOCTL_SET_EVENT, static_cast<uint32_t>(adapter->read_event)))
        return give_up();
    adapter->read_timeout = 0;
    // Look-ahead: as much as the adapter can give (results not needed).
    uint8_t block[sizeof(PacketOidRequestData) + 4 + 11] = {};
    auto *request = reinterpret_cast<PacketOidRequestData *>(block);
    request->oid = OID_GEN_MAXIMUM_LOOKAHEAD;
    request->length = 4;
    if (PacketRequest(adapter, 0, request)) {
        request->oid = OID_GEN_CURRENT_LOOKAHEAD;
        PacketRequest(adapter, 1, request);
    }
    adapter->kind_flags = PACKET_ADAPTER_NPF;
    snprintf(adapter->name, sizeof adapter->name, "%s", name);
    return adapter;
}

// Opens the adapter of an 8-bit name. The library's own callers always hold
// 8-bit names and come here directly: the UTF-16 test of the exported entry
// cannot tell a one-character 8-bit name from a UTF-16 one without reading
// past its end.
PacketAdapter *packet_open_adapter_narrow(const char *name)
{
    bind_runtime_libraries();
    if (name == nullptr) {
        platform_set_last_error(ERROR_BAD_UNIT);
        return nullptr;
    }
    PacketAdapter *adapter = nullptr;
    int code = 0;
    std::string alias;
    {
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        PacketAdapterInfo *info = PacketFindAdInfo(name);
        if (info == nullptr) {
            adapter_refresh(name);
            info = PacketFindAdInfo(name);
        }
        if (info == nullptr && name[0] != '\0' && strchr(name, '\\') == nullptr) {
            // An interface's own name ("eth0") stands for its adapter.
            alias = std::string("\\Device\\NPF_") + name;
            name = alias.c_str();
            info = PacketFindAdInfo(name);
            if (info == nullptr) {
                adapter_refresh(name);
                info = PacketFindAdInfo(name);
            }
        }
        if (info != nullptr && info->kind_flags == PACKET_ADAPTER_AIRVESK) {
            AirveskHandle handle = nullptr;
            char errbuf[AIRVESK_ERRBUF_SIZE] = "";
            if (g_airvesk.AirveskOpen != nullptr)
                handle = g_airvesk.AirveskOpen(name, errbuf);
            if (handle == nullptr) {
                code = ERROR_BAD_UNIT;
            } else {
                adapter = static_cast<PacketAdapter *>(calloc(1, sizeof(PacketAdapter)));
                vesk_os_handle event = VESK_INVALID_HANDLE;
                if (adapter == nullptr) {
                    g_airvesk.AirveskClose(handle);
                    code = ERROR_NOT_ENOUGH_MEMORY;
                } else if (!g_airvesk.AirveskGetReadEvent(handle, &event)) {
                    g_airvesk.AirveskClose(handle);
                    free(adapter);
                    adapter = nullptr;
                    code = ERROR_BAD_UNIT;
                } else {
                    adapter->device = VESK_INVALID_HANDLE;
                    adapter->airvesk_handle = handle;
                    adapter->read_event = event;
                    adapter->num_writes = 1;
                    adapter->kind_flags = PACKET_ADAPTER_AIRVESK;
                    snprintf(adapter->name, sizeof adapter->name, "%s", name);
                }
            }
        } else if (info != nullptr && info->kind_flags == PACKET_ADAPTER_NPF) {
            adapter = npf_open_adapter(name);
            if (adapter == nullptr)
                code = platform_last_error();
        } else {
            code = ERROR_BAD_UNIT;
        }
    }
    if (adapter == nullptr)
        platform_set_last_error(code);
    return adapter;
}

extern "C" {

PacketAdapter *PacketOpenAdapter(const char *name)
{
    if (name == nullptr || !name_is_wide(name))
        return packet_open_adapter_narrow(name);
    char *narrow = narrow_text(reinterpret_cast<const uint16_t *>(name));
    if (narrow == nullptr) {
        platform_set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    PacketAdapter *adapter = packet_open_adapter_narrow(narrow);
    int code = platform_last_error();
    free(narrow);
    platform_set_last_error(code);
    return adapter;
}

void PacketCloseAdapter(PacketAdapter *adapter)
{
    if (is_npf(adapter)) {
        if (adapter->read_event >= 0) {
            npf_event_set(adapter->read_event); // wakes a reader
        }
        npf_device_close(adapter->device);
        if (adapter->read_event >= 0)
            npf_event_close(adapter->read_event);
        free(adapter);
    } else if (is_airvesk(adapter)) {
        if (g_airvesk.AirveskClose != nullptr)
            g_airvesk.AirveskClose(adapter->airvesk_handle);
        free(adapter);
    }
}

PacketBuffer *PacketAllocatePacket(void)
{
    auto *buffer = static_cast<PacketBuffer *>(calloc(1, sizeof(PacketBuffer)));
    if (buffer == nullptr)
        platform_set_last_error(ERROR_NOT_ENOUGH_MEMORY);
    return buffer;
}

void PacketInitPacket(PacketBuffer *buffer, void *data, uint32_t length)
{
    if (buffer == nullptr)
        return;
    buffer->buffer = data;
    buffer->length = length;
    buffer->bytes_received = 0;
    buffer->completed = 0;
}

void PacketFreePacket(PacketBuffer *buffer) { free(buffer); }

int PacketReceivePacket(PacketAdapter *adapter, PacketBuffer *buffer, int sync)
{
    if (buffer == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (is_npf(adapter)) {
        wait_on_read_event(adapter);
        uint32_t got = 0;
        if (!npf_device_read(adapter->device, buffer->buffer, buffer->length, &got))
            return 0;
        buffer->bytes_received = got;
        return 1;
    }
    if (is_airvesk(adapter)) {
        wait_on_read_event(adapter);
        uint32_t got = 0;
        if (!g_airvesk.AirveskRead(adapter->airvesk_handle, buffer->buffer, buffer->length, &got))
            return fail(EIO);
        buffer->bytes_received = got;
        return 1;
    }
    return fail(ERROR_BAD_UNIT);
}

int PacketSendPacket(PacketAdapter *adapter, PacketBuffer *buffer, int sync)
{
    if (buffer == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    if (is_npf(adapter)) {
        uint32_t written = 0;
        return npf_device_write(adapter->device, buffer->buffer, buffer->length, &written);
    }
    if (is_airvesk(adapter)) {
        if (g_airvesk.AirveskWrite == nullptr)
            return fail(ERROR_NOT_SUPPORTED);
        return g_airvesk.AirveskWrite(adapter->airvesk_handle, buffer->buffer, buffer->length) ? 1 : fail(EIO);
    }
    return fail(ERROR_BAD_UNIT);
}

uint32_t PacketSendPackets(PacketAdapter *adapter, void *data, uint32_t size, int sync)
{
    if (!is_npf(adapter) || data == nullptr || size < sizeof(vesk_packet_header))
        return 0;
    const auto *bytes = static_cast<const uint8_t *>(data);
    auto stamp_us = [&](uint32_t at) {
        vesk_packet_header h;
        memcpy(&h, bytes + at, sizeof h);
        return static_cast<int64_t>(h.ts_seconds) * 1000000 + h.ts_microseconds;
    };
    const int64_t reference = stamp_us(0);
    const int64_t start = send_clock();
    uint32_t total = 0;
    for (;;) {
        uint32_t taken = 0;
        if (!npf_device_control(adapter->device, sync ? NPF_IOCTL_SEND_PACKETS_SYNC : NPF_IOCTL_SEND_PACKETS,
                                bytes + total, size - total, nullptr, 0, &taken))
            break;
        if (taken > size - total)
            taken = size - total;
        total += taken;
        // Done, or the driver took nothing: no progress, stop.
        if (total >= size || taken == 0)
            break;
        if (!sync)
            continue;
        // The driver stopped at a record that is not due yet; it must be a
        // whole record before we wait for it.
        if (size - total < sizeof(vesk_packet_header))
            break;
        vesk_packet_header next;
        memcpy(&next, bytes + total, sizeof next);
        if (next.captured_length > size - total - sizeof(vesk_packet_header))
            break;
        // Due time in 64 bits: no wrap however far apart the records are.
        const int64_t due = start + (stamp_us(total) - reference) * 1000;
        for (;;) {
            int64_t now = send_clock();
            if (now >= due)
                break;
            // Far from due: sleep a little at a time; near it, spin.
            if (due - now > 2000000)
                std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<int64_t>(due - now - 1000000, 10000000)));
        }
    }
    return total;
}

int PacketSetBpf(PacketAdapter *adapter, const bpf_program *program)
{
    if (program == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    uint32_t length = program->length * static_cast<uint32_t>(sizeof(bpf_instruction));
    if (is_npf(adapter))
        return npf_device_control(adapter->device, NPF_IOCTL_SET_FILTER, program->instructions, length, nullptr, 0,
                                  nullptr);
    if (is_airvesk(adapter))
        return g_airvesk.AirveskSetFilter(adapter->airvesk_handle, program->instructions, length) ? 1 : fail(EINVAL);
    return fail(ERROR_BAD_UNIT);
}

int PacketSetBuff(PacketAdapter *adapter, int bytes)
{
    if (is_npf(adapter))
        return control_u32(adapter, NPF_IOCTL_SET_BUFFER, static_cast<uint32_t>(bytes));
    if (is_airvesk(adapter))
        return g_airvesk.AirveskSetKernelBuffer(adapter->airvesk_handle, static_cast<uint32_t>(bytes)) ? 1
                                                                                                       : fail(ENOMEM);
    return fail(ERROR_BAD_UNIT);
}

int PacketSetMinToCopy(PacketAdapter *adapter, int bytes)
{
    if (is_npf(adapter))
        return control_u32(adapter, NPF_IOCTL_SET_MIN_TO_COPY, static_cast<uint32_t>(bytes));
    if (is_airvesk(adapter))
        return g_airvesk.AirveskSetMinToCopy(adapter->airvesk_handle, static_cast<uint32_t>(bytes)) ? 1
                                                                                                    : fail(EINVAL);
    return fail(ERROR_BAD_UNIT);
}

int PacketSetMode(PacketAdapter *adapter, int mode)
{
    if (is_npf(adapter))
        return control_u32(adapter, NPF_IOCTL_SET_MODE, static_cast<uint32_t>(mode));
    if (is_airvesk(adapter))
        return mode == PACKET_MODE_CAPTURE ? 1 : fail(ERROR_NOT_SUPPORTED);
    return fail(ERROR_BAD_UNIT);
}

int PacketSetReadTimeout(PacketAdapter *adapter, int milliseconds)
{
    if (!is_npf(adapter) && !is_airvesk(adapter))
        return fail(ERROR_BAD_UNIT);
    adapter->read_timeout = static_cast<uint32_t>(milliseconds);
    return 1;
}

int PacketSetHwFilter(PacketAdapter *adapter, uint32_t filter)
{
    if (is_npf(adapter)) {
        uint8_t block[sizeof(PacketOidRequestData) + 4 + 11] = {};
        auto *request = reinterpret_cast<PacketOidRequestData *>(block);
        request->oid = OID_GEN_CURRENT_PACKET_FILTER;
        request->length = 4;
        memcpy(request->data, &filter, 4);
        return PacketRequest(adapter, 1, request);
    }
    if (is_airvesk(adapter))
        return 1;
    return fail(ERROR_BAD_UNIT);
}

static int get_stats(PacketAdapter *adapter, PacketStats *stats, bool all)
{
    if (stats == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    uint32_t counts[4] = {};
    if (is_npf(adapter)) {
        if (!npf_device_control(adapter->device, NPF_IOCTL_GET_STATS, nullptr, 0, counts, sizeof counts, nullptr))
            return 0;
        stats->received = counts[0];
        stats->dropped = counts[1];
        if (all) {
            stats->if_dropped = counts[2];
            stats->captured = counts[3];
        }
        return 1;
    }
    if (is_airvesk(adapter)) {
        if (!g_airvesk.AirveskGetStats(adapter->airvesk_handle, counts))
            return fail(EIO);
        stats->received = counts[0];
        stats->dropped = counts[1];
        stats->if_dropped = counts[2];
        if (all)
            stats->captured = counts[3];
        return 1;
    }
    return fail(ERROR_BAD_UNIT);
}

int PacketGetStats(PacketAdapter *adapter, PacketStats *stats) { return get_stats(adapter, stats, false); }

int PacketGetStatsEx(PacketAdapter *adapter, PacketStats *stats) { return get_stats(adapter, stats, true); }

int PacketGetNetType(PacketAdapter *adapter, PacketNetType *type)
{
    if (!is_npf(adapter) && !is_airvesk(adapter))
        return fail(ERROR_BAD_UNIT);
    if (type == nullptr)
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
    PacketAdapterInfo *info = PacketFindAdInfo(adapter->name);
    if (info == nullptr)
        return fail(ERROR_BAD_UNIT);
    *type = info->net_type;
    return 1;
}

int PacketSetNumWrites(PacketAdapter *adapter, int count)
{
    if (!is_npf(adapter))
        return fail(is_airvesk(adapter) ? ERROR_NOT_SUPPORTED : ERROR_BAD_UNIT);
    if (!control_u32(adapter, NPF_IOCTL_SET_NUM_WRITES, static_cast<uint32_t>(count)))
        return 0;
    adapter->num_writes = count;
    return 1;
}

int PacketSetLoopbackBehavior(PacketAdapter *adapter, uint32_t behaviour)
{
    if (!is_npf(adapter))
        return fail(is_airvesk(adapter) ? ERROR_NOT_SUPPORTED : ERROR_BAD_UNIT);
    return control_u32(adapter, NPF_IOCTL_SET_LOOPBACK, behaviour);
}

int PacketRequest(PacketAdapter *adapter, int set, PacketOidRequestData *request)
{
    if (!is_npf(adapter))
        return fail(is_airvesk(adapter) ? ERROR_NOT_SUPPORTED : ERROR_BAD_UNIT);
    if (request == nullptr || request->length > UINT32_MAX - 11)
        return fail(ERROR_INVALID_PARAMETER);
    uint32_t size = request->length + 11;
    return npf_device_control(adapter->device, set ? NPF_IOCTL_OID_SET : NPF_IOCTL_OID_QUERY, request, size, request,
                              size, nullptr);
}

int PacketSetDumpName(PacketAdapter *adapter, void *name, int length)
{
    if (!is_npf(adapter))
        return fail(is_airvesk(adapter) ? ERROR_NOT_SUPPORTED : ERROR_BAD_UNIT);
    if (name == nullptr || length <= 0)
        return fail(ERROR_INVALID_PARAMETER);
    // Work in 8 bits, then send the full path as UTF-16.
    std::string path;
    if (length > 1 && static_cast<const uint8_t *>(name)[1] == 0) {
        std::vector<uint16_t> wide(static_cast<size_t>(length) + 1, 0);
        memcpy(wide.data(), name, static_cast<size_t>(length) * 2);
        char *narrow = narrow_text(wide.data());
        if (narrow == nullptr)
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        path = narrow;
        free(narrow);
    } else {
        path.assign(static_cast<const char *>(name), strnlen(static_cast<const char *>(name), length));
    }
    if (path.empty())
        return fail(ERROR_INVALID_PARAMETER);
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return fail(errno);
        path = std::string(cwd) + "/" + path;
    }
    uint16_t *wide = widen_text(path.c_str());
    if (wide == nullptr)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    size_t units = 0;
    while (wide[units] != 0)
        units++;
    int ok;
    if (units > 1024 || (units + 1) * 2 > 2048)
        ok = fail(ENAMETOOLONG);
    else
        ok = npf_device_control(adapter->device, NPF_IOCTL_SET_DUMP_FILE, wide, static_cast<uint32_t>((units + 1) * 2),
                                nullptr, 0, nullptr);
    int code = platform_last_error();
    free(wide);
    platform_set_last_error(code);
    return ok;
}

int PacketSetDumpLimits(PacketAdapter *adapter, uint32_t max_size, uint32_t max_packets)
{
    if (!is_npf(adapter))
        return fail(is_airvesk(adapter) ? ERROR_NOT_SUPPORTED : ERROR_BAD_UNIT);
    uint32_t limits[2] = {max_size, max_packets};
    return npf_device_control(adapter->device, NPF_IOCTL_SET_DUMP_LIMITS, limits, sizeof limits, nullptr, 0, nullptr);
}

int PacketIsDumpEnded(PacketAdapter *adapter, int sync)
{
    if (!is_npf(adapter))
        return fail(is_airvesk(adapter) ? ERROR_NOT_SUPPORTED : ERROR_BAD_UNIT);
    if (sync && adapter->read_event >= 0)
        npf_event_wait(adapter->read_event, NPF_WAIT_FOREVER);
    uint32_t ended = 0;
    if (!npf_device_control(adapter->device, NPF_IOCTL_DUMP_ENDED, nullptr, 0, &ended, sizeof ended, nullptr))
        return 1;
    return ended != 0;
}

vesk_os_handle PacketGetReadEvent(PacketAdapter *adapter)
{
    return adapter != nullptr ? adapter->read_event : VESK_INVALID_HANDLE;
}

void *PacketGetAirVeskHandle(PacketAdapter *adapter)
{
    return is_airvesk(adapter) ? adapter->airvesk_handle : nullptr;
}

int PacketSetSnapLen(PacketAdapter *adapter, int length) { return 0; }

} // extern "C"
