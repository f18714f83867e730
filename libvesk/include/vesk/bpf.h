/* Public interface of libvesk: the BPF machine: validation, interpretation and the text forms of programs. */
#ifndef VESK_BPF_H
#define VESK_BPF_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

VESK_END_DECLS

#endif
