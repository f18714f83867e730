// The table of IP security header printers.
#include "engine/ip-security.h"

#include <stdio.h>

namespace {

dispatch_table<ip_security_fn> &security_table()
{
    static dispatch_table<ip_security_fn> table;
    return table;
}

} // namespace

void add_ip_security_header(printer_registry *r, uint8_t protocol, const char *name,
                            ip_security_fn fn)
{
    dispatch_table<ip_security_fn> &t = security_table();
    if (const dispatch_row<ip_security_fn> *old = t.find(protocol)) {
        char text[160];
        snprintf(text, sizeof text, "ip-security 0x%x %s (kept %s)", protocol, name, old->name);
        r->duplicates.push_back(text);
        return;
    }
    t.rows.push_back({protocol, name, fn});
}

ip_security_fn find_ip_security_printer(uint8_t protocol)
{
    printers(); // the rows are added while the tables are built
    const dispatch_row<ip_security_fn> *row = security_table().find(protocol);
    return row != nullptr ? row->fn : nullptr;
}
