// Opening a live capture source, and the listings that end the run.
#include "open-interface.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "cmdline.h"
#include "engine/console-color.h"
#include "engine/print-packet.h"
#include "quillon.h"
#include "win32-stuff.h"

namespace {

// 1 when the device being opened can do monitor mode.
int rfmon_possible = 0;

// The names of the set device flags, in the order Up, Running, Loopback,
// joined by ", ".
std::string device_flag_text(uint32_t flags)
{
    static const struct {
        uint32_t bit;
        const char *name;
    } names[] = {{VESK_DEVICE_UP, "Up"}, {VESK_DEVICE_RUNNING, "Running"},
                 {VESK_DEVICE_LOOPBACK, "Loopback"}};
    std::string text;
    for (const auto &row : names) {
        if ((flags & row.bit) == 0)
            continue;
        if (!text.empty())
            text += ", ";
        text += row.name;
    }
    return text.empty() ? "none" : text;
}

void check_option(int result, const char *device, const char *what)
{
    if (result != 0)
        fatal_error("%s: %s: %s", device, what, vesk_statustostr(result));
}

} // namespace

vesk_t *open_interface(const char *device, print_context *context, char *errbuf)
{
    if (strncmp(device, "rvesk://", 8) == 0) {
        errbuf[0] = '\0';
        fprintf(stderr, "Opening %s\n", device);
        vesk_t *handle = vesk_open(device, context->snaplen, settings.no_promiscuous ? 0 : 1,
                                   1000, nullptr, errbuf);
        if (handle != nullptr) {
            if (errbuf[0] != '\0')
                print_warning("%s", errbuf);
            return handle;
        }
        if (strstr(errbuf, "No such device") != nullptr)
            return nullptr;
        fatal_error("%s", errbuf);
    }

    vesk_t *handle = vesk_create(device, errbuf);
    trace_line(1, "open-interface.cpp", __LINE__, "vesk_create(\"%s\") -> %p.\n", device,
               static_cast<void *>(handle));
    if (handle == nullptr) {
        trace_line(1, "open-interface.cpp", __LINE__, "vesk_create(\"%s\"): ebuf: '%s'.\n",
                   device, errbuf);
        if (strstr(errbuf, "Error opening adapter") != nullptr ||
            strstr(errbuf, "No such device") != nullptr)
            return nullptr;
        fatal_error("%s", errbuf);
    }
    if (settings.list_tstamp_types)
        list_time_stamp_types_and_exit(handle, device);
    if (settings.immediate_delivery) {
        int rc = vesk_set_immediate_mode(handle, 1);
        if (rc != 0)
            fatal_error("%s: Can't set immediate mode: %s", device, vesk_statustostr(rc));
    }
    rfmon_possible = vesk_can_set_rfmon(handle) == 1 ? 1 : 0;
    if (context->snaplen != 0)
        check_option(vesk_set_snaplen(handle, context->snaplen), device,
                     "Can't set snapshot length");
    check_option(vesk_set_promisc(handle, settings.no_promiscuous ? 0 : 1), device,
                 "Can't set promiscuous mode");
    if (settings.monitor_mode)
        check_option(vesk_set_rfmon(handle, 1), device, "Can't set monitor mode");
    check_option(vesk_set_timeout(handle, 1000), device, "vesk_set_timeout failed");
    if (settings.kernel_buffer_size != 0)
        check_option(vesk_set_buffer_size(handle, settings.kernel_buffer_size), device,
                     "Can't set buffer size");
    if (settings.time_stamp_type != -1) {
        int rc = vesk_set_tstamp_type(handle, settings.time_stamp_type);
        if (rc < 0)
            fatal_error("%s: Can't set time stamp type: %s", device, vesk_statustostr(rc));
    }

    int status = vesk_activate(handle);
    if (status < 0) {
        const char *text = vesk_geterr(handle);
        // An adapter the library does not know comes back as "no such
        // device" (and the name may still be a device number); any other
        // failure ends the run.
        if (status == VESK_ERROR)
            fatal_error("%s", text);
        if (status == VESK_ERROR_NO_DEVICE) {
            snprintf(errbuf, VESK_ERRBUF_SIZE, "%s: %s\n(%s)", device, vesk_statustostr(status),
                     text);
            vesk_close(handle);
            return nullptr;
        }
        if (status == VESK_ERROR_PERMISSION && text[0] != '\0')
            fatal_error("%s: %s\n(%s)", device, vesk_statustostr(status), text);
        fatal_error("%s: %s", device, vesk_statustostr(status));
    }
    if (status == VESK_WARNING) {
        print_warning("%s", vesk_geterr(handle));
    } else if (status > 0) {
        const char *text = vesk_geterr(handle);
        if (status == VESK_WARNING_PROMISC_UNSUPPORTED && text[0] != '\0')
            print_warning("%s: %s\n(%s)", device, vesk_statustostr(status), text);
        else
            print_warning("%s: %s", device, vesk_statustostr(status));
    }
    if (settings.capture_direction != -1) {
        if (vesk_setdirection(handle, settings.capture_direction) != 0) {
            std::string text = vesk_geterr(handle);
            vesk_close(handle);
            fatal_error("%s: vesk_setdirection() failed: %s", device, text.c_str());
        }
    }
    if (context->verbose >= 2)
        set_monitor_mode_for_handle(handle);
    return handle;
}

void show_devices_and_exit(print_context *context, bool remote_listing, const char *source)
{
    trace_line(1, "open-interface.cpp", __LINE__, "verbose: %d, use_ex: %d, ex_source: '%s'\n",
               context->verbose, remote_listing ? 1 : 0, source != nullptr ? source : "");
    char errbuf[VESK_ERRBUF_SIZE];
    errbuf[0] = '\0';
    vesk_device *devices = nullptr;
    int rc = remote_listing
                 ? vesk_findalldevs_ex(source != nullptr ? source : "rvesk://", nullptr, &devices,
                                       errbuf)
                 : vesk_findalldevs(&devices, errbuf);
    if (rc < 0)
        fatal_error("%s", errbuf);
    printer_out out{context, "show_devices_and_exit"};
    int number = 1;
    for (vesk_device *d = devices; d != nullptr; d = d->next, number++) {
        out("%d. %s", number, d->name);
        if (context->verbose)
            show_device_details(context, d);
        if (d->flags != 0)
            out(" [%s]", device_flag_text(d->flags).c_str());
        out("\n");
    }
    if (devices == nullptr)
        out("No devices!");
    vesk_freealldevs(devices);
    cleanup_and_exit(0);
}

void list_remote_interfaces_and_exit(void)
{
    char errbuf[VESK_ERRBUF_SIZE];
    errbuf[0] = '\0';
    vesk_device *devices = nullptr;
    if (vesk_findalldevs_ex(settings.remote_list_source, nullptr, &devices, errbuf) < 0)
        fatal_error("%s", errbuf);
    int number = 1;
    for (vesk_device *d = devices; d != nullptr; d = d->next, number++) {
        printf("%d.%s", number, d->name);
        if (d->description != nullptr)
            printf(" (%s)", d->description);
        if (d->flags != 0)
            printf(" [%s]", device_flag_text(d->flags).c_str());
        printf("\n");
    }
    vesk_freealldevs(devices);
    cleanup_and_exit(0);
}

void list_data_link_types_and_exit(vesk_t *handle, print_context *context, const char *device)
{
    int *types = nullptr;
    int n = vesk_list_datalinks(handle, &types);
    if (n < 0)
        fatal_error("%s", vesk_geterr(handle));
    if (n == 0 || types == nullptr)
        fatal_error("No data link types.");
    if (rfmon_possible)
        fprintf(stderr, "Data link types for %s %s (use option -y to set):\n", device,
                settings.monitor_mode ? "when in monitor mode" : "when not in monitor mode");
    else
        fprintf(stderr, "Data link types for %s (use option -y to set):\n", device);
    for (int i = 0; i < n; i++) {
        const char *name = vesk_datalink_val_to_name(types[i]);
        if (name != nullptr) {
            const char *description = vesk_datalink_val_to_description(types[i]);
            fprintf(stderr, "  %s (%s)", name, description != nullptr ? description : "");
            if (!has_link_printer(types[i]))
                fputs(" (printing not supported)", stderr);
            fputc('\n', stderr);
        } else {
            fprintf(stderr, "  DLT %d (printing not supported)\n", types[i]);
        }
    }
    vesk_free_datalinks(types);
    show_offline_link_types(context);
    cleanup_and_exit(0);
}

void list_time_stamp_types_and_exit(vesk_t *handle, const char *device)
{
    int *types = nullptr;
    int n = vesk_list_tstamp_types(handle, &types);
    if (n < 0)
        fatal_error("%s", vesk_geterr(handle));
    if (n == 0) {
        fprintf(stderr, "Device %s has no Time stamp types\n", device);
    } else {
        fprintf(stderr, "Time stamp types for %s (use option -j to set):\n", device);
        std::sort(types, types + n);
        for (int i = 0; i < n; i++) {
            const char *name = vesk_tstamp_type_val_to_name(types[i]);
            if (name != nullptr) {
                const char *description = vesk_tstamp_type_val_to_description(types[i]);
                fprintf(stderr, "  %s (%s)\n", name, description != nullptr ? description : "");
            } else {
                fprintf(stderr, "  %d\n", types[i]);
            }
        }
        vesk_free_tstamp_types(types);
    }
    cleanup_and_exit(0);
}
