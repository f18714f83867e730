// Dispatch rows of the routing and label-distribution printers: one line per row.
#include "engine/dispatch.h"

void register_routing_printers(printer_registry *r)
{
    (void)r;
}
