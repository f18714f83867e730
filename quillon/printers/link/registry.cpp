// Dispatch rows of the link-layer, wireless and switch-management printers: one line per row.
#include "engine/dispatch.h"

void register_link_printers(printer_registry *r)
{
    (void)r;
}
