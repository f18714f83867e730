// Opening a live capture source, and the listings that end the run (-D,
// --list-remote-interfaces, -L, -J).
#ifndef QUILLON_OPEN_INTERFACE_H
#define QUILLON_OPEN_INTERFACE_H

#include "engine/print-context.h"
#include "vesk.h"

// Opens and activates a device with the run's settings. Null means the
// device was not found (the name may be a device number; the message is
// left in errbuf, 256 bytes); every other failure ends the run.
vesk_t *open_interface(const char *device, print_context *context, char *errbuf);

[[noreturn]] void show_devices_and_exit(print_context *context, bool remote_listing,
                                        const char *source);
[[noreturn]] void list_remote_interfaces_and_exit(void);
[[noreturn]] void list_data_link_types_and_exit(vesk_t *handle, print_context *context,
                                                const char *device);
[[noreturn]] void list_time_stamp_types_and_exit(vesk_t *handle, const char *device);

#endif
