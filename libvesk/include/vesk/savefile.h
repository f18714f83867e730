/* Public interface of libvesk: capture files: opening them for reading, and writing and appending classic capture files. */
#ifndef VESK_SAVEFILE_H
#define VESK_SAVEFILE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

VESK_END_DECLS

#endif
