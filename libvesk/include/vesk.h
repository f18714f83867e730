/* The one header callers of libvesk include. */
#ifndef VESK_H
#define VESK_H

#include "vesk/types.h"
#include "vesk/handle.h"
#include "vesk/savefile.h"
#include "vesk/bpf.h"
#include "vesk/compile.h"
#include "vesk/packet.h"
#include "vesk/remote.h"

#endif
