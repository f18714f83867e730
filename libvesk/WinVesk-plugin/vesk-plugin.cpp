// Capture plug-ins: shared libraries in the system folder that offer
// further capture devices through a fixed set of exports. They are found
// and loaded once per process; their devices join the device list, and a
// handle on such a device calls the plug-in.
//
// Loading a library runs its code, so only files of the system folder are
// loaded, only when the folder and the file belong to root or to us and
// nobody else may write them; a library that fails the interface checks is
// unloaded again.
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <dirent.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filter/bpf-int.h"
#include "platform/module-loader.h"
#include "platform/system-dir.h"
#include "vesk-int.h"
#include "vesk/plugin.h"

#define PLUGIN_TRACE(level, ...) vesk_trace_line((level), "", "WinVesk-plugin/vesk-plugin", __LINE__, __VA_ARGS__)

namespace {

const int max_plugins = 10;
const int max_devices = VESK_PLUGIN_MAX_DEVICES;

struct device_slot {
    char *name;
    char *description;
};

struct plugin_record {
    char PluginName[VESK_PLUGIN_NAME_SIZE];
    char module_name[260];
    char path[260];
    platform_module module;
    device_slot devices[max_devices];
    bpf_program *filters[max_devices];
    GetPluginApiVersion_t GetPluginApiVersion;
    GetPluginName_t GetPluginName;
    GetDeviceList_t GetDeviceList;
    FreeDeviceList_t FreeDeviceList;
    OpenInstance_t OpenInstance;
    CloseInstance_t CloseInstance;
    GetLinkType_t GetLinkType;
    GetSupportedDlts_t GetSupportedDlts;
    GetStats_t GetStats;
    SetPacketFilter_t SetPacketFilter;
    SetReadTimeout_t SetReadTimeout;
    GetNextPacket_t GetNextPacket;
    GetReadEvent_t GetReadEvent;
    InjectPacket_t InjectPacket;
    SetDirection_t SetDirection;
    SetDatalink_t SetDatalink;
    IsNonBlocking_t IsNonBlocking;
    SetNonBlocking_t SetNonBlocking;
    SetBufferSize_t SetBufferSize;
    SetMode_t SetMode;
    SetMinToCopy_t SetMinToCopy;
};

plugin_record g_plugin[max_plugins];
int plugin_module_count = 0;
int plugin_count = 0;
int plugin_device_count = 0;
std::once_flag plugin_loaded;
std::atomic<int> plugin_load_lock{0};

struct plugin_private {
    plugin_instance instance;
    int plugin;    // index in g_plugin
    int slot;      // the device's slot in the plug-in's record
    int nonblock;  // the last non-blocking wish passed on
};

int fail_with(vesk_t *p, const char *text)
{
    vesk_copy_text(p->errbuf, sizeof p->errbuf, text);
    return -1;
}

plugin_private *priv_of(vesk_t *p) { return static_cast<plugin_private *>(p->priv); }
plugin_record &plugin_of(vesk_t *p) { return g_plugin[priv_of(p)->plugin]; }

// ---- Finding and loading ----

// Belongs to root or to us, and nobody else may write it.
bool trusted(const struct stat &st)
{
    return (st.st_uid == 0 || st.st_uid == geteuid()) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

template <typename T>
void look_up(plugin_record &r, T &slot, const char *name)
{
    slot = reinterpret_cast<T>(module_symbol(r.module, name));
}

void plugin_load_one(const char *module_name, const char *path, int fd)
{
    PLUGIN_TRACE(1, "plugin_load_one (\"%s\")\n", module_name);
    if (plugin_count >= max_plugins)
        return;
    while (plugin_load_lock.exchange(1) == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    struct release {
        ~release() { plugin_load_lock.store(0); }
    } unlock;

    plugin_record &r = g_plugin[plugin_count];
    r = plugin_record{};
    // The file was checked through its descriptor; the folder is ours or
    // root's and nobody else may write it, so nobody can swap the file
    // before it is loaded.
    (void)fd;
    char why[256] = "";
    r.module = module_load(path, why, sizeof why);
    if (r.module == nullptr) {
        PLUGIN_TRACE(1, "  LoadLibrary(\"%s\") failed. rc: %lu\n", path, static_cast<unsigned long>(ENOEXEC));
        return;
    }
    vesk_copy_text(r.module_name, sizeof r.module_name, module_name);
    vesk_copy_text(r.path, sizeof r.path, path);
    struct required {
        void *pointer;
        const char *name;
    };
    look_up(r, r.GetPluginApiVersion, "GetPluginApiVersion");
    look_up(r, r.GetPluginName, "GetPluginName");
    look_up(r, r.GetDeviceList, "GetDeviceList");
    look_up(r, r.FreeDeviceList, "FreeDeviceList");
    look_up(r, r.OpenInstance, "OpenInstance");
    look_up(r, r.CloseInstance, "CloseInstance");
    look_up(r, r.GetLinkType, "GetLinkType");
    look_up(r, r.GetSupportedDlts, "GetSupportedDlts");
    look_up(r, r.GetStats, "GetStats");
    look_up(r, r.SetPacketFilter, "SetPacketFilter");
    look_up(r, r.SetReadTimeout, "SetReadTimeout");
    look_up(r, r.GetNextPacket, "GetNextPacket");
    look_up(r, r.GetReadEvent, "GetReadEvent");
    look_up(r, r.InjectPacket, "InjectPacket");
    look_up(r, r.SetDirection, "SetDirection");
    look_up(r, r.SetDatalink, "SetDatalink");
    look_up(r, r.IsNonBlocking, "IsNonBlocking");
    look_up(r, r.SetNonBlocking, "SetNonBlocking");
    look_up(r, r.SetBufferSize, "SetBufferSize");
    look_up(r, r.SetMode, "SetMode");
    look_up(r, r.SetMinToCopy, "SetMinToCopy");
    const required needed[] = {
        {reinterpret_cast<void *>(r.GetPluginApiVersion), "GetPluginApiVersion"},
        {reinterpret_cast<void *>(r.GetPluginName), "GetPluginName"},
        {reinterpret_cast<void *>(r.GetDeviceList), "GetDeviceList"},
        {reinterpret_cast<void *>(r.FreeDeviceList), "FreeDeviceList"},
        {reinterpret_cast<void *>(r.OpenInstance), "OpenInstance"},
        {reinterpret_cast<void *>(r.CloseInstance), "CloseInstance"},
        {reinterpret_cast<void *>(r.GetLinkType), "GetLinkType"},
    };
    bool complete = true;
    for (const required &n : needed) {
        if (n.pointer == nullptr) {
            PLUGIN_TRACE(1, "  %s: function export '%s' is missing.\n", module_name, n.name);
            complete = false;
        }
    }
    auto reject = [&] {
        module_unload(r.module);
        r = plugin_record{};
    };
    if (!complete)
        return reject();
    PLUGIN_TRACE(1, "  %s has the needed functions exported.\n", module_name);
    plugin_module_count++;
    if ((r.GetSupportedDlts == nullptr) != (r.SetDatalink == nullptr)) {
        PLUGIN_TRACE(1, "  %s cannot set/get DLT.\n", module_name);
        return reject();
    }
    int version = r.GetPluginApiVersion();
    if (version != VESK_PLUGIN_API_VERSION) {
        PLUGIN_TRACE(1, "  %s returned wrong version: %d (%d needed).\n", module_name, version,
                     VESK_PLUGIN_API_VERSION);
        return reject();
    }
    if (!r.GetPluginName(r.PluginName, sizeof r.PluginName)) {
        PLUGIN_TRACE(1, "  %s failed to return it's name.\n", module_name);
        return reject();
    }
    r.PluginName[sizeof r.PluginName - 1] = '\0';
    plugin_count++;

    plugin_device_entry *first = nullptr;
    char errbuf[VESK_PLUGIN_ERRBUF_SIZE] = "";
    if (!r.GetDeviceList(&first, errbuf, sizeof errbuf)) {
        errbuf[sizeof errbuf - 1] = '\0';
        PLUGIN_TRACE(1, "<Nothing>: %s\n", errbuf);
        return;
    }
    PLUGIN_TRACE(1, "plugin->GetDeviceList() returned:\n");
    int n = 0;
    for (plugin_device_entry *e = first; e != nullptr && n < max_devices; e = e->next, n++) {
        e->name[sizeof e->name - 1] = '\0';
        e->description[sizeof e->description - 1] = '\0';
        PLUGIN_TRACE(1, "  %d: \"%s\".\n", n, e->name);
        r.devices[n].name = strdup(e->name);
        r.devices[n].description = strdup(e->description);
        plugin_device_count++;
    }
    r.FreeDeviceList(first);
}

void plugin_load_all()
{
    PLUGIN_TRACE(1, "plugin_load_all().\n");
    vesk_wsockinit();
    char dir[4096];
    if (platform_system_dir(dir, sizeof dir) != 0)
        return;
    std::string pattern = std::string(dir) + "/winvesk_*.so";
    PLUGIN_TRACE(1, "Looking for plugins: %s\n", pattern.c_str());
    struct stat dir_stat;
    if (stat(dir, &dir_stat) != 0 || !S_ISDIR(dir_stat.st_mode)) {
        PLUGIN_TRACE(1, "FindFirstFile(\"%s\") failed; %lu\n", pattern.c_str(), static_cast<unsigned long>(errno));
        return;
    }
    if (!trusted(dir_stat)) {
        PLUGIN_TRACE(1, "%s may be written by others; no plugins loaded from it.\n", dir);
        return;
    }
    DIR *d = opendir(dir);
    if (d == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent *e = readdir(d))
        if (fnmatch("winvesk_*.so", e->d_name, 0) == 0)
            names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = std::string(dir) + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (trusted(st))
                plugin_load_one(name.c_str(), path.c_str(), fd);
            else
                PLUGIN_TRACE(1, "  %s may be written by others or belongs to another user; not loaded.\n",
                             path.c_str());
        }
        close(fd);
    }
    PLUGIN_TRACE(1, "%s() finished:\n%*sWe have %d modules and %d plugins with a total of %d devices.\n",
                 "plugin_load_all", 2, "", plugin_module_count, plugin_count, plugin_device_count);
}

void load_plugins() { std::call_once(plugin_loaded, plugin_load_all); }

int find_plugin_for_device(const char *device, int *index, int *slot)
{
    for (int i = 0; i < plugin_count; i++)
        for (int s = 0; s < max_devices; s++)
            if (g_plugin[i].devices[s].name != nullptr && strcmp(g_plugin[i].devices[s].name, device) == 0) {
                *index = i;
                *slot = s;
                return 1;
            }
    *index = -1;
    *slot = -1;
    return 0;
}

// ---- Operations ----

void trace_called(vesk_t *p, const char *name)
{
    PLUGIN_TRACE(2, "%s (\"%s\") called.\n", name, p->opt.device != nullptr ? p->opt.device : "");
}

void dummy_alert(vesk_t *p, const char *slot)
{
    PLUGIN_TRACE(2, "Alert!!\n       dummy_%s() unexpectedly called for device \"%s\"\n", slot,
                 p->opt.device != nullptr ? p->opt.device : "");
}

int dummy_read_op(vesk_t *p, int, vesk_handler, unsigned char *) { dummy_alert(p, "read_op"); return -1; }
int dummy_next_packet_op(vesk_t *p, vesk_packet_header *, unsigned char **) { dummy_alert(p, "next_packet_op"); return -1; }
int dummy_inject_op(vesk_t *p, const void *, int) { dummy_alert(p, "inject_op"); return -1; }
void dummy_save_current_filter_op(vesk_t *p, const char *) { dummy_alert(p, "save_current_filter_op"); }
int dummy_setfilter_op(vesk_t *p, bpf_program *) { dummy_alert(p, "setfilter_op"); return -1; }
int dummy_setdirection_op(vesk_t *p, int) { dummy_alert(p, "setdirection_op"); return -1; }
int dummy_set_datalink_op(vesk_t *p, int) { dummy_alert(p, "set_datalink_op"); return -1; }
int dummy_getnonblock_op(vesk_t *p) { dummy_alert(p, "getnonblock_op"); return -1; }
int dummy_setnonblock_op(vesk_t *p, int) { dummy_alert(p, "setnonblock_op"); return -1; }
int dummy_stats_op(vesk_t *p, vesk_stat *) { dummy_alert(p, "stats_op"); return -1; }
vesk_stat *dummy_stats_ex_op(vesk_t *p, int *) { dummy_alert(p, "stats_ex_op"); return nullptr; }
int dummy_setbuff_op(vesk_t *p, int) { dummy_alert(p, "setbuff_op"); return -1; }
int dummy_setmode_op(vesk_t *p, int) { dummy_alert(p, "setmode_op"); return -1; }
int dummy_setmintocopy_op(vesk_t *p, int) { dummy_alert(p, "setmintocopy_op"); return -1; }
vesk_os_handle dummy_getevent_op(vesk_t *p) { dummy_alert(p, "getevent_op"); return VESK_INVALID_HANDLE; }
int dummy_oid_get_request_op(vesk_t *p, uint32_t, void *, size_t *) { dummy_alert(p, "oid_get_request_op"); return -1; }
int dummy_oid_set_request_op(vesk_t *p, uint32_t, const void *, size_t *) { dummy_alert(p, "oid_set_request_op"); return -1; }
unsigned dummy_sendqueue_transmit_op(vesk_t *p, vesk_sendqueue *, int) { dummy_alert(p, "sendqueue_transmit_op"); return 0; }
int dummy_setuserbuffer_op(vesk_t *p, int) { dummy_alert(p, "setuserbuffer_op"); return -1; }
int dummy_live_dump_op(vesk_t *p, char *, int, int) { dummy_alert(p, "live_dump_op"); return -1; }
int dummy_live_dump_ended_op(vesk_t *p, int) { dummy_alert(p, "live_dump_ended_op"); return -1; }
void *dummy_get_airvesk_handle_op(vesk_t *p) { dummy_alert(p, "get_airvesk_handle_op"); return nullptr; }
void dummy_cleanup_op(vesk_t *p) { dummy_alert(p, "cleanup_op"); }

void plugin_install_dummy_ops(vesk_t *p)
{
    p->read_op = dummy_read_op;
    p->next_packet_op = dummy_next_packet_op;
    p->inject_op = dummy_inject_op;
    p->save_current_filter_op = dummy_save_current_filter_op;
    p->setfilter_op = dummy_setfilter_op;
    p->setdirection_op = dummy_setdirection_op;
    p->set_datalink_op = dummy_set_datalink_op;
    p->getnonblock_op = dummy_getnonblock_op;
    p->setnonblock_op = dummy_setnonblock_op;
    p->stats_op = dummy_stats_op;
    p->stats_ex_op = dummy_stats_ex_op;
    p->setbuff_op = dummy_setbuff_op;
    p->setmode_op = dummy_setmode_op;
    p->setmintocopy_op = dummy_setmintocopy_op;
    p->getevent_op = dummy_getevent_op;
    p->oid_get_request_op = dummy_oid_get_request_op;
    p->oid_set_request_op = dummy_oid_set_request_op;
    p->sendqueue_transmit_op = dummy_sendqueue_transmit_op;
    p->setuserbuffer_op = dummy_setuserbuffer_op;
    p->live_dump_op = dummy_live_dump_op;
    p->live_dump_ended_op = dummy_live_dump_ended_op;
    p->get_airvesk_handle_op = dummy_get_airvesk_handle_op;
    p->cleanup_op = dummy_cleanup_op;
}

// Frees what this handle holds in its plug-in's record: the filter of its
// own device slot. The device slots themselves belong to the plug-in's
// device list and stay (other handles of the plug-in may use them).
void plugin_kill_instance(vesk_t *p, plugin_record &r)
{
    plugin_private *pp = priv_of(p);
    pp->instance = nullptr;
    PLUGIN_TRACE(2, "plugin_kill_instance (\"%s\"):\n", p->opt.device != nullptr ? p->opt.device : "");
    if (pp->slot >= 0 && pp->slot < max_devices && r.filters[pp->slot] != nullptr) {
        vesk_freecode(r.filters[pp->slot]);
        free(r.filters[pp->slot]);
        r.filters[pp->slot] = nullptr;
    }
}

void plugin_cleanup(vesk_t *p)
{
    trace_called(p, "plugin_cleanup");
    plugin_private *pp = priv_of(p);
    plugin_record &r = plugin_of(p);
    if (pp->instance != nullptr)
        r.CloseInstance(pp->instance);
    plugin_kill_instance(p, r);
    cleanup_live_handle(p);
}

// The plug-in's own text, kept terminated.
int plugin_failed(vesk_t *p)
{
    p->errbuf[sizeof p->errbuf - 1] = '\0';
    return -1;
}

int plugin_set_packet_filter(vesk_t *p, bpf_program *program)
{
    trace_called(p, "plugin_set_packet_filter");
    if (program == nullptr)
        return fail_with(p, "No filter specified");
    plugin_record &r = plugin_of(p);
    if (r.SetPacketFilter != nullptr)
        return r.SetPacketFilter(priv_of(p)->instance, program->instructions, 8 * program->length, p->errbuf,
                                 VESK_PLUGIN_ERRBUF_SIZE)
                   ? 0
                   : plugin_failed(p);
    if (install_filter_program(p, program) < 0) {
        int code = errno;
        vesk_format(p->errbuf, sizeof p->errbuf, "Unable to install the filter: %s", vesk_strerror(code));
        return -1;
    }
    return 0;
}

int64_t now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Waits for the plug-in to have packets, at most `ms` milliseconds; false
// when it has none then. Without a read event it cannot tell: it sleeps a
// little (not at all for 0) and says false only for 0.
bool wait_for_packets(vesk_t *p, int ms)
{
    plugin_record &r = plugin_of(p);
    vesk_os_handle event = VESK_INVALID_HANDLE;
    char errbuf[VESK_PLUGIN_ERRBUF_SIZE];
    if (r.GetReadEvent != nullptr && r.GetReadEvent(priv_of(p)->instance, &event, errbuf, sizeof errbuf) &&
        event >= 0) {
        pollfd one = {event, POLLIN, 0};
        return poll(&one, 1, std::min(ms, 100)) > 0;
    }
    if (ms == 0)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 5)));
    return true;
}

int plugin_read(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    trace_called(p, "plugin_read");
    if (p->break_loop) {
        p->break_loop = 0;
        return VESK_ERROR_BREAK;
    }
    plugin_record &r = plugin_of(p);
    plugin_private *pp = priv_of(p);
    // Like the other kinds: a count of 0 or less has no limit, and a read
    // that finds nothing waits up to the time-out (not in non-blocking
    // mode), then returns what it has.
    const int timeout = p->opt.timeout;
    const int64_t deadline = timeout > 0 ? now_ms() + timeout : INT64_MAX;
    int delivered = 0;
    for (;;) {
        if (p->break_loop) {
            if (delivered > 0)
                return delivered;
            p->break_loop = 0;
            return VESK_ERROR_BREAK;
        }
        const vesk_packet_header *header = nullptr;
        const unsigned char *data = nullptr;
        if (!r.GetNextPacket(pp->instance, &header, &data, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE))
            return plugin_failed(p);
        if (header == nullptr || data == nullptr) {
            // Nothing now: go on while more is on its way, else return
            // what was delivered.
            if (pp->nonblock)
                return delivered;
            int64_t left = deadline - now_ms();
            if (left <= 0)
                return delivered;
            int wait = delivered > 0 ? 0 : (left > 1000 ? 1000 : static_cast<int>(left));
            if (!wait_for_packets(p, wait) && delivered > 0)
                return delivered;
            continue;
        }
        vesk_packet_header copy = *header;
        if (p->fcode.instructions != nullptr) {
            uint32_t keep = run_filter_program(p, data, copy.wire_length, copy.captured_length);
            if (keep == 0)
                continue;
            if (keep < copy.captured_length)
                copy.captured_length = keep;
        }
        callback(user, &copy, data);
        delivered++;
        if (count > 0 && delivered >= count)
            return delivered;
    }
}

int plugin_inject(vesk_t *p, const void *bytes, int size)
{
    trace_called(p, "plugin_inject");
    if (size < 0)
        return fail_with(p, "Invalid packet size");
    if (!plugin_of(p).InjectPacket(priv_of(p)->instance, bytes, static_cast<unsigned>(size), p->errbuf,
                                   VESK_PLUGIN_ERRBUF_SIZE))
        return plugin_failed(p);
    return size;
}

int plugin_setdirection(vesk_t *p, int direction)
{
    trace_called(p, "plugin_setdirection");
    if (direction < 0 || direction > 2)
        return fail_with(p, "Unknown vesk direction encountered");
    return plugin_of(p).SetDirection(priv_of(p)->instance, direction, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE)
               ? 0
               : plugin_failed(p);
}

int plugin_set_datalink(vesk_t *p, int dlt)
{
    trace_called(p, "plugin_set_datalink");
    return plugin_of(p).SetDatalink(priv_of(p)->instance, dlt, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE) ? 0
                                                                                                 : plugin_failed(p);
}

int plugin_getnonblock(vesk_t *p)
{
    trace_called(p, "plugin_getnonblock");
    int flag = 0;
    if (!plugin_of(p).IsNonBlocking(priv_of(p)->instance, &flag, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE))
        return plugin_failed(p);
    return flag != 0;
}

int plugin_setnonblock(vesk_t *p, int on)
{
    PLUGIN_TRACE(2, "%s (\"%s\", %d) called.\n", "plugin_setnonblock", p->opt.device, on);
    if (!plugin_of(p).SetNonBlocking(priv_of(p)->instance, on, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE))
        return plugin_failed(p);
    priv_of(p)->nonblock = on != 0;
    return 0;
}

int plugin_setnonblock_nop(vesk_t *p, int on)
{
    PLUGIN_TRACE(2, "%s (\"%s\", %d) called.\n", "plugin_setnonblock_nop", p->opt.device, on);
    return 0;
}

int plugin_stats(vesk_t *p, vesk_stat *stat)
{
    trace_called(p, "plugin_stats");
    memset(stat, 0, sizeof *stat);
    uint32_t received = 0, dropped = 0;
    if (!plugin_of(p).GetStats(priv_of(p)->instance, &received, &dropped, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE))
        return plugin_failed(p);
    stat->ps_recv = received;
    stat->ps_drop = dropped;
    return 0;
}

int plugin_setbuff(vesk_t *p, int bytes)
{
    trace_called(p, "plugin_setbuff");
    return plugin_of(p).SetBufferSize(priv_of(p)->instance, bytes, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE)
               ? 0
               : plugin_failed(p);
}

int plugin_setmode(vesk_t *p, int mode)
{
    trace_called(p, "plugin_setmode");
    if (mode != 0 && mode != 1)
        return fail_with(p, "Unknown vesk mode encountered");
    return plugin_of(p).SetMode(priv_of(p)->instance, mode, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE) ? 0
                                                                                              : plugin_failed(p);
}

int plugin_setmintocopy(vesk_t *p, int bytes)
{
    trace_called(p, "plugin_setmintocopy");
    return plugin_of(p).SetMinToCopy(priv_of(p)->instance, bytes, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE)
               ? 0
               : plugin_failed(p);
}

vesk_os_handle plugin_get_read_event(vesk_t *p)
{
    PLUGIN_TRACE(2, "%s() called.\n", "plugin_get_read_event");
    plugin_record &r = plugin_of(p);
    if (r.GetReadEvent == nullptr) {
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "This device does not support the retrieval of a read event");
        return 0;
    }
    vesk_os_handle event = VESK_INVALID_HANDLE;
    if (!r.GetReadEvent(priv_of(p)->instance, &event, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE)) {
        plugin_failed(p);
        return VESK_INVALID_HANDLE;
    }
    return event;
}

void plugin_install_ops(vesk_t *p)
{
    plugin_record &r = plugin_of(p);
    p->cleanup_op = plugin_cleanup;
    p->setfilter_op = plugin_set_packet_filter;
    if (r.GetNextPacket != nullptr)
        p->read_op = plugin_read;
    if (r.InjectPacket != nullptr)
        p->inject_op = plugin_inject;
    if (r.SetDirection != nullptr)
        p->setdirection_op = plugin_setdirection;
    if (r.SetDatalink != nullptr)
        p->set_datalink_op = plugin_set_datalink;
    if (r.IsNonBlocking != nullptr)
        p->getnonblock_op = plugin_getnonblock;
    p->setnonblock_op = r.SetNonBlocking != nullptr ? plugin_setnonblock : plugin_setnonblock_nop;
    if (r.GetStats != nullptr)
        p->stats_op = plugin_stats;
    if (r.SetBufferSize != nullptr)
        p->setbuff_op = plugin_setbuff;
    if (r.SetMode != nullptr)
        p->setmode_op = plugin_setmode;
    if (r.SetMinToCopy != nullptr)
        p->setmintocopy_op = plugin_setmintocopy;
    p->getevent_op = plugin_get_read_event;
}

int plugin_activate(vesk_t *p)
{
    PLUGIN_TRACE(1, "plugin_activate (\"%s\").\n", p->opt.device);
    plugin_private *pp = priv_of(p);
    if (!find_plugin_for_device(p->opt.device, &pp->plugin, &pp->slot)) {
        fail_with(p, "Failed to find a plugin to service the device");
        PLUGIN_TRACE(1, "%s.\n", p->errbuf);
        return -1;
    }
    plugin_record &r = g_plugin[pp->plugin];
    if (!r.OpenInstance(p->opt.device, &pp->instance, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE))
        return plugin_failed(p);
    PLUGIN_TRACE(1, "OpenInstance(): handle: %p.\n", pp->instance);
    // A failure from here on closes the instance again.
    auto give_up = [&] {
        r.CloseInstance(pp->instance);
        pp->instance = nullptr;
        free(p->dlt_list);
        p->dlt_list = nullptr;
        p->dlt_count = 0;
        return -1;
    };
    if (r.SetReadTimeout != nullptr &&
        !r.SetReadTimeout(pp->instance, p->opt.timeout, p->errbuf, VESK_PLUGIN_ERRBUF_SIZE)) {
        plugin_failed(p);
        return give_up();
    }
    p->linktype = r.GetLinkType(pp->instance);
    if (r.GetSupportedDlts != nullptr) {
        for (unsigned bytes = 8;; bytes *= 2) {
            auto *list = static_cast<uint32_t *>(calloc(1, bytes));
            if (list == nullptr || bytes > (1u << 20)) {
                free(list);
                fail_with(p, "Failed to allocate memory for the device's DLT list");
                return give_up();
            }
            unsigned n = 0;
            if (r.GetSupportedDlts(pp->instance, list, bytes, &n) && n <= bytes / sizeof(uint32_t)) {
                p->dlt_list = list;
                p->dlt_count = static_cast<int>(n);
                break;
            }
            free(list);
        }
    } else {
        auto *list = static_cast<uint32_t *>(malloc(sizeof(uint32_t)));
        if (list == nullptr) {
            fail_with(p, "Failed to allocate memory for the device's DLT list");
            return give_up();
        }
        list[0] = static_cast<uint32_t>(p->linktype);
        p->dlt_list = list;
        p->dlt_count = 1;
    }
    plugin_install_ops(p);
    if (p->snapshot <= 0 || p->snapshot > VESK_MAX_SNAPSHOT)
        p->snapshot = VESK_MAX_SNAPSHOT;
    return 0;
}

} // namespace

extern "C" vesk_t *plugin_create(const char *device, char *errbuf, int *claimed)
{
    load_plugins();
    *claimed = 0;
    PLUGIN_TRACE(1, "plugin_create (\"%s\").\n", device);
    int index, slot;
    if (!find_plugin_for_device(device, &index, &slot))
        return nullptr;
    *claimed = 1;
    vesk_t *p = create_live_handle(errbuf, sizeof(plugin_private));
    if (p == nullptr)
        return nullptr;
    priv_of(p)->plugin = index;
    priv_of(p)->slot = slot;
    plugin_install_dummy_ops(p);
    p->activate_op = plugin_activate;
    p->can_set_rfmon_op = cannot_set_rfmon;
    return p;
}

extern "C" int plugin_findalldevs(vesk_device **list, char *errbuf)
{
    PLUGIN_TRACE(1, "plugin_findalldevs().\n");
    load_plugins();
    if (vesk_trace_level() > 1) {
        for (int i = 0; i < plugin_count; i++) {
            const plugin_record &r = g_plugin[i];
            PLUGIN_TRACE(2, "Module: %s, name: %s\n%*sdevices(s): ", r.module_name, r.PluginName, 2, "");
            if (r.devices[0].name == nullptr)
                PLUGIN_TRACE(2, ": <No devices!!>\n");
            for (int s = 0; s < max_devices && r.devices[s].name != nullptr; s++)
                PLUGIN_TRACE(2, "%*s %d: \"%s\" %s", 2, "", s, r.devices[s].name, r.devices[s].description);
        }
    }
    for (int i = 0; i < plugin_count; i++) {
        for (int s = 0; s < max_devices; s++) {
            const device_slot &d = g_plugin[i].devices[s];
            if (d.name == nullptr)
                continue;
            vesk_device *dev = add_dev(list, d.name, 0, d.description, errbuf);
            PLUGIN_TRACE(1, "add_dev (\"%s\") %s.\n", d.name, dev != nullptr ? "okay" : "failed");
            if (dev == nullptr)
                return -1;
        }
    }
    return 0;
}
