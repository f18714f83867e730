// AirVesk wireless adapters driven through the AirVesk library: channel,
// FCS validation, and the adapter's properties for -D -v.
#ifndef QUILLON_AIRVESK_CONTROLS_H
#define QUILLON_AIRVESK_CONTROLS_H

#include <stdint.h>

#include "engine/print-context.h"
#include "vesk.h"

// The channel the adapter had when the capture opened (-1: none).
extern int initial_channel;

// Reads the channel into *place (when given) and sets `channel` (unless
// -1, or the channel last read or set). 1, or 0 with the reason in errbuf
// (256 bytes, when given).
int set_airvesk_channel(vesk_t *handle, int channel, int *place, char *errbuf);
// FCS validation: accept everything, or correct frames only. 1 or 0.
int set_airvesk_fcs_validation(vesk_t *handle, int accept_everything, char *errbuf);
// The AirVesk lines of the -D -v block.
void show_airvesk_details(print_context *context, void *airvesk_handle);
// "AirVesk version %u.%u.%u.%u\n" to standard error, when the library is there.
void show_airvesk_version(void);

#endif
