// Source front ends: opening and listing by source string, and the
// handle's sampling settings.
#include "remote/remote-int.h"
#include "vesk-int.h"

extern "C" VESK_API vesk_sampling *vesk_setsampling(vesk_t *handle) { return &handle->sampling; }
