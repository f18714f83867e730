// Adapter details for the -D -v listing, the native 802.11 packet filter
// of -vv, and the driver version lines of --version.
#ifndef QUILLON_WIN32_STUFF_H
#define QUILLON_WIN32_STUFF_H

#include <stdint.h>

#include "engine/print-context.h"
#include "vesk.h"

struct ip_adapter_addresses;

// The -D -v block of one device (standard output).
void show_device_details(print_context *context, const vesk_device *device);
// Its parts: the description line (through the context's hook) and the
// addresses and link properties IP Helper reports.
void show_description(print_context *context, const ip_adapter_addresses *adapter, const vesk_device *device);
void show_adapter_addresses(print_context *context, const ip_adapter_addresses *adapter);
// The OIDs an adapter answers, by name (-D -vv).
void show_supported_oids(PacketAdapter *adapter, void *airvesk_handle);
// Writes the native 802.11 packet filter to a plain adapter: 1 when the
// driver took it.
int _set_monitor_mode(PacketAdapter *adapter);
void set_monitor_mode_for_handle(vesk_t *handle);
// Texts in static buffers, overwritten by the next call.
const char *format_link_speed(uint64_t bits_per_second);
const char *mac_address_text(print_context *context, const uint8_t *bytes, unsigned length);
const char *join_address_texts(int count, const char *const *texts);
// "NPF.SYS version ..." and the AirVesk library's version, to standard error.
void show_driver_versions(void);

#endif
