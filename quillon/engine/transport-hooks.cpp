// The tables of the TCP and UDP printers' direct hand-offs.
#include "engine/transport-hooks.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct transport_hooks {
    dispatch_table<port_fn> tcp_types;
    dispatch_table<port_fn> udp_types;
    std::vector<std::pair<std::string, rpc_print_fn>> rpc;
    mptcp_option_fn mptcp = nullptr;
};

transport_hooks &hooks()
{
    static transport_hooks h;
    return h;
}

void add_type(printer_registry *r, dispatch_table<port_fn> *t, const char *table, int type,
              const char *name, port_fn fn)
{
    if (const dispatch_row<port_fn> *old = t->find((uint64_t)(uint32_t)type)) {
        char text[160];
        snprintf(text, sizeof text, "%s %d %s (kept %s)", table, type, name, old->name);
        r->duplicates.push_back(text);
        return;
    }
    t->rows.push_back({(uint64_t)(uint32_t)type, name, fn});
}

port_fn find_type(const dispatch_table<port_fn> &t, int type)
{
    printers(); // the rows are added while the tables are built
    const dispatch_row<port_fn> *row = t.find((uint64_t)(uint32_t)type);
    return row != nullptr ? row->fn : nullptr;
}

} // namespace

void add_tcp_packet_type(printer_registry *r, int packet_type, const char *name, port_fn fn)
{
    add_type(r, &hooks().tcp_types, "tcp-packet-type", packet_type, name, fn);
}

void add_udp_packet_type(printer_registry *r, int packet_type, const char *name, port_fn fn)
{
    add_type(r, &hooks().udp_types, "udp-packet-type", packet_type, name, fn);
}

void add_rpc_printer(printer_registry *r, const char *name, rpc_print_fn fn)
{
    for (const auto &p : hooks().rpc)
        if (p.first == name) {
            r->duplicates.push_back(std::string("rpc ") + name);
            return;
        }
    hooks().rpc.emplace_back(name, fn);
}

void set_mptcp_option_printer(printer_registry *r, mptcp_option_fn fn)
{
    if (hooks().mptcp != nullptr) {
        r->duplicates.push_back("mptcp option printer");
        return;
    }
    hooks().mptcp = fn;
}

port_fn find_tcp_packet_type_printer(int packet_type)
{
    return find_type(hooks().tcp_types, packet_type);
}

port_fn find_udp_packet_type_printer(int packet_type)
{
    return find_type(hooks().udp_types, packet_type);
}

rpc_print_fn find_rpc_printer(const char *name)
{
    printers();
    for (const auto &p : hooks().rpc)
        if (strcmp(p.first.c_str(), name) == 0)
            return p.second;
    return nullptr;
}

mptcp_option_fn find_mptcp_option_printer(void)
{
    printers();
    return hooks().mptcp;
}
