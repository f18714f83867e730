// Dispatch rows of the core printers: one line per row.
#include "engine/dispatch.h"
#include "printers/core/ether.h"
#include "printers/core/null.h"

void register_core_printers(printer_registry *r)
{
    add_link_type(r, 0, "null", null_if_print);
    add_link_type(r, 108, "loop", null_if_print);
    add_link_type(r, 1, "ether", ether_if_print);
    add_link_type(r, 12, "raw", raw_if_print);
    add_link_type(r, 228, "ipv4", raw_if_print);
    add_link_type(r, 229, "ipv6", raw_if_print);
    add_link_type(r, 113, "sll", sll_if_print);
    add_link_type(r, 240, "netanalyzer", netanalyzer_if_print);
    add_link_type(r, 241, "netanalyzer-transparent", netanalyzer_transparent_if_print);
}
