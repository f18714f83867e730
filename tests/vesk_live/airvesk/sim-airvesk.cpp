// A simulated AirVesk wireless capture library for the tests. Its devices
// and their packets come from a script the test hands over with
// SimAirveskScript():
//   device NAME LINKTYPE DESCRIPTION...
//   packet NAME HEXBYTES
//   stats NAME RECEIVED DROPPED IFDROPS CAPTURED
// A program that cannot call SimAirveskScript (the analyser under test)
// gets its script from the file named by SIM_AIRVESK_SCRIPT when it first
// lists or opens a device; SIM_AIRVESK_LOG names a file that records every
// channel and FCS setting ("channel NAME N", "fcs NAME MODE").
// Built three ways: complete, without AirveskGetStats (SIM_NO_STATS) and
// without AirveskWrite (SIM_NO_WRITE).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "vesk/packet.h"

#define SIM_API extern "C" __attribute__((visibility("default")))

namespace {

struct sim_device {
    std::string description;
    uint32_t link_type = AIRVESK_LT_802_11;
    std::deque<std::vector<uint8_t>> packets;
    uint32_t stats[4] = {};
    uint32_t channel = 6;
    uint32_t fcs = AIRVESK_VT_ACCEPT_EVERYTHING;
    std::vector<std::vector<uint8_t>> sent;
};

struct sim_handle {
    std::string name;
    int event = -1;
    std::string last_error = "no error";
    uint32_t kernel_buffer = 0, min_to_copy = 0;
    std::vector<uint8_t> filter;
};

std::mutex lock;
std::map<std::string, sim_device> devices;

sim_device *device_of(sim_handle *h)
{
    auto where = devices.find(h->name);
    return where == devices.end() ? nullptr : &where->second;
}

void update_event(sim_handle *h)
{
    sim_device *d = device_of(h);
    uint64_t value;
    if (d != nullptr && !d->packets.empty()) {
        value = 1;
        (void)!write(h->event, &value, sizeof value);
    } else {
        (void)!read(h->event, &value, sizeof value);
    }
}

AirveskChannel supported[] = {
    {2412, 0, 1, {0, 0}}, {2437, 0, 1, {0, 0}}, {2462, 0, 1, {0, 0}}, {5180, 1, 1, {0, 0}}, {5200, -1, 0, {0, 0}},
};

AirveskCapabilities capabilities = {1, "Simulated AirVesk", 2, 1, 0, 0, 0x7, 0x3};

} // namespace

SIM_API void SimAirveskScript(const char *script)
{
    std::lock_guard<std::mutex> hold(lock);
    devices.clear();
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string what, name;
        words >> what >> name;
        if (what == "device") {
            sim_device d;
            words >> d.link_type;
            std::getline(words >> std::ws, d.description);
            devices[name] = d;
        } else if (what == "packet" && devices.count(name) != 0) {
            std::string hex;
            words >> hex;
            std::vector<uint8_t> bytes;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                bytes.push_back(static_cast<uint8_t>(strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
            devices[name].packets.push_back(bytes);
        } else if (what == "stats" && devices.count(name) != 0) {
            for (uint32_t &s : devices[name].stats)
                words >> s;
        }
    }
}

// Packets sent on a device so far, as one hex line each.
SIM_API int SimAirveskSent(const char *name, char *out, size_t size)
{
    std::lock_guard<std::mutex> hold(lock);
    auto where = devices.find(name);
    if (where == devices.end())
        return -1;
    std::string text;
    for (const auto &p : where->second.sent) {
        char two[3];
        for (uint8_t b : p) {
            snprintf(two, sizeof two, "%02x", b);
            text += two;
        }
        text += "\n";
    }
    snprintf(out, size, "%s", text.c_str());
    return static_cast<int>(where->second.sent.size());
}

namespace {

void log_setting(const char *what, const std::string &name, uint32_t value)
{
    const char *path = getenv("SIM_AIRVESK_LOG");
    if (path == nullptr)
        return;
    if (FILE *f = fopen(path, "a")) {
        fprintf(f, "%s %s %u\n", what, name.c_str(), value);
        fclose(f);
    }
}

void script_from_environment()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const char *path = getenv("SIM_AIRVESK_SCRIPT");
    if (path == nullptr)
        return;
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return;
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    fclose(f);
    SimAirveskScript(text.c_str());
}

} // namespace

SIM_API const char *AirveskGetLastError(AirveskHandle handle)
{
    return handle != nullptr ? static_cast<sim_handle *>(handle)->last_error.c_str() : "no handle";
}

SIM_API int AirveskGetDeviceList(AirveskDeviceEntry **list, char *errbuf)
{
    script_from_environment();
    std::lock_guard<std::mutex> hold(lock);
    AirveskDeviceEntry *head = nullptr, **tail = &head;
    for (const auto &[name, d] : devices) {
        auto *e = static_cast<AirveskDeviceEntry *>(calloc(1, sizeof(AirveskDeviceEntry)));
        e->name = strdup(name.c_str());
        e->description = strdup(d.description.c_str());
        *tail = e;
        tail = &e->next;
    }
    *list = head;
    return 1;
}

SIM_API void AirveskFreeDeviceList(AirveskDeviceEntry *list)
{
    while (list != nullptr) {
        AirveskDeviceEntry *next = list->next;
        free(list->name);
        free(list->description);
        free(list);
        list = next;
    }
}

SIM_API AirveskHandle AirveskOpen(const char *name, char *errbuf)
{
    script_from_environment();
    std::lock_guard<std::mutex> hold(lock);
    if (devices.count(name) == 0) {
        snprintf(errbuf, AIRVESK_ERRBUF_SIZE, "no AirVesk device %s", name);
        return nullptr;
    }
    auto *h = new sim_handle;
    h->name = name;
    h->event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    update_event(h);
    return h;
}

SIM_API void AirveskClose(AirveskHandle handle)
{
    auto *h = static_cast<sim_handle *>(handle);
    if (h == nullptr)
        return;
    close(h->event);
    delete h;
}

SIM_API int AirveskGetLinkType(AirveskHandle handle, uint32_t *type)
{
    std::lock_guard<std::mutex> hold(lock);
    sim_device *d = device_of(static_cast<sim_handle *>(handle));
    if (d == nullptr)
        return 0;
    *type = d->link_type;
    return 1;
}

SIM_API int AirveskSetLinkType(AirveskHandle handle, uint32_t type)
{
    std::lock_guard<std::mutex> hold(lock);
    auto *h = static_cast<sim_handle *>(handle);
    sim_device *d = device_of(h);
    if (d == nullptr || (type != 1 && type != 2 && type != 4)) {
        h->last_error = "link type not supported";
        return 0;
    }
    d->link_type = type;
    return 1;
}

SIM_API int AirveskSetKernelBuffer(AirveskHandle handle, uint32_t bytes)
{
    static_cast<sim_handle *>(handle)->kernel_buffer = bytes;
    return 1;
}

SIM_API int AirveskSetMinToCopy(AirveskHandle handle, uint32_t bytes)
{
    static_cast<sim_handle *>(handle)->min_to_copy = bytes;
    return 1;
}

SIM_API int AirveskSetFilter(AirveskHandle handle, const void *instructions, uint32_t length)
{
    if (length % 8 != 0)
        return 0;
    auto *h = static_cast<sim_handle *>(handle);
    h->filter.assign(static_cast<const uint8_t *>(instructions), static_cast<const uint8_t *>(instructions) + length);
    return 1;
}

SIM_API int AirveskGetReadEvent(AirveskHandle handle, vesk_os_handle *event)
{
    *event = static_cast<sim_handle *>(handle)->event;
    return 1;
}

SIM_API int AirveskRead(AirveskHandle handle, void *buffer, uint32_t size, uint32_t *bytes_read)
{
    std::lock_guard<std::mutex> hold(lock);
    auto *h = static_cast<sim_handle *>(handle);
    sim_device *d = device_of(h);
    if (d == nullptr)
        return 0;
    uint32_t at = 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    while (!d->packets.empty()) {
        const auto &p = d->packets.front();
        uint32_t length = static_cast<uint32_t>(p.size());
        uint32_t need = (20 + length + 3) & ~3u;
        if (size - at < need)
            break;
        uint32_t head[4] = {static_cast<uint32_t>(now.tv_sec), static_cast<uint32_t>(now.tv_nsec / 1000), length,
                            length};
        uint16_t header_length[2] = {20, 0};
        auto *out = static_cast<uint8_t *>(buffer) + at;
        memcpy(out, head, 16);
        memcpy(out + 16, header_length, 4);
        memcpy(out + 20, p.data(), length);
        memset(out + 20 + length, 0, need - 20 - length);
        at += need;
        d->packets.pop_front();
        d->stats[0]++;
        d->stats[3]++;
    }
    *bytes_read = at;
    update_event(h);
    return 1;
}

#ifndef SIM_NO_WRITE
SIM_API int AirveskWrite(AirveskHandle handle, const void *packet, uint32_t length)
{
    std::lock_guard<std::mutex> hold(lock);
    sim_device *d = device_of(static_cast<sim_handle *>(handle));
    if (d == nullptr)
        return 0;
    d->sent.emplace_back(static_cast<const uint8_t *>(packet), static_cast<const uint8_t *>(packet) + length);
    return 1;
}
#endif

#ifndef SIM_NO_STATS
SIM_API int AirveskGetStats(AirveskHandle handle, uint32_t counters[4])
{
    std::lock_guard<std::mutex> hold(lock);
    sim_device *d = device_of(static_cast<sim_handle *>(handle));
    if (d == nullptr)
        return 0;
    memcpy(counters, d->stats, sizeof d->stats);
    return 1;
}
#endif

SIM_API int AirveskGetMacAddress(AirveskHandle handle, uint8_t mac[6])
{
    static const uint8_t address[6] = {0x02, 0xa1, 0x7e, 0x55, 0x00, 0x01};
    memcpy(mac, address, 6);
    return 1;
}

SIM_API int AirveskGetDeviceChannel(AirveskHandle handle, uint32_t *channel)
{
    std::lock_guard<std::mutex> hold(lock);
    sim_device *d = device_of(static_cast<sim_handle *>(handle));
    if (d == nullptr)
        return 0;
    *channel = d->channel;
    return 1;
}

SIM_API int AirveskSetDeviceChannel(AirveskHandle handle, uint32_t channel)
{
    std::lock_guard<std::mutex> hold(lock);
    auto *h = static_cast<sim_handle *>(handle);
    sim_device *d = device_of(h);
    if (d == nullptr || channel == 0 || (channel > 14 && channel < 36) || channel > 165) {
        h->last_error = "channel not supported";
        return 0;
    }
    d->channel = channel;
    log_setting("channel", h->name, channel);
    return 1;
}

SIM_API int AirveskConvertFrequencyToChannel(uint32_t frequency, uint32_t *channel, uint32_t *band)
{
    if (frequency >= 2412 && frequency <= 2472 && (frequency - 2407) % 5 == 0) {
        *channel = (frequency - 2407) / 5;
        *band = 1;
        return 1;
    }
    if (frequency == 2484) {
        *channel = 14;
        *band = 1;
        return 1;
    }
    if (frequency >= 5000 && frequency <= 5900 && frequency % 5 == 0) {
        *channel = (frequency - 5000) / 5;
        *band = 2;
        return 1;
    }
    return 0;
}

SIM_API int AirveskGetDeviceChannelEx(AirveskHandle handle, AirveskChannel *channel)
{
    std::lock_guard<std::mutex> hold(lock);
    sim_device *d = device_of(static_cast<sim_handle *>(handle));
    if (d == nullptr)
        return 0;
    AirveskChannel c = {};
    c.frequency = d->channel <= 13 ? 2407 + 5 * d->channel : d->channel == 14 ? 2484 : 5000 + 5 * d->channel;
    c.flags = 1;
    *channel = c;
    return 1;
}

SIM_API int AirveskGetDeviceSupportedChannels(AirveskHandle handle, AirveskChannel **channels, uint32_t *count)
{
    *channels = supported;
    *count = sizeof supported / sizeof supported[0];
    return 1;
}

SIM_API int AirveskGetDeviceCapabilities(AirveskHandle handle, AirveskCapabilities **out)
{
    *out = &capabilities;
    return 1;
}

SIM_API int AirveskGetDeviceMacFlags(AirveskHandle handle, uint32_t *flags)
{
    *flags = 1;
    return 1;
}

SIM_API int AirveskGetFcsValidation(AirveskHandle handle, uint32_t *mode)
{
    std::lock_guard<std::mutex> hold(lock);
    sim_device *d = device_of(static_cast<sim_handle *>(handle));
    if (d == nullptr)
        return 0;
    *mode = d->fcs;
    return 1;
}

SIM_API int AirveskSetFcsValidation(AirveskHandle handle, uint32_t mode)
{
    std::lock_guard<std::mutex> hold(lock);
    auto *h = static_cast<sim_handle *>(handle);
    sim_device *d = device_of(h);
    if (d == nullptr || (mode != AIRVESK_VT_ACCEPT_EVERYTHING && mode != AIRVESK_VT_ACCEPT_CORRECT_FRAMES)) {
        h->last_error = "FCS mode not supported";
        return 0;
    }
    d->fcs = mode;
    log_setting("fcs", h->name, mode);
    return 1;
}

SIM_API int AirveskGetDriverDecryptionState(AirveskHandle handle, uint32_t *state)
{
    *state = 0;
    return 1;
}

SIM_API void AirveskGetVersion(uint32_t *major, uint32_t *minor, uint32_t *revision, uint32_t *build)
{
    *major = 2;
    *minor = 1;
    *revision = 0;
    *build = 7;
}
