// Dispatch rows of the file-sharing and security printers: one line per row.
#include "engine/dispatch.h"

void register_security_printers(printer_registry *r)
{
    (void)r;
}
