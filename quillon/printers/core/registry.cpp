// Dispatch rows of the core printers: one line per row.
#include "engine/dispatch.h"

void register_core_printers(printer_registry *r)
{
    (void)r;
}
