// Dispatch rows of the network, tunnel, application and media printers: one line per row.
#include "engine/dispatch.h"

void register_app_printers(printer_registry *r)
{
    (void)r;
}
