// Building and searching the printer dispatch tables.
#include "engine/dispatch.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace {

// A row whose keys meet those of a row already there is refused.
template <typename Fn, typename Columns>
void add_row(printer_registry *r, dispatch_table<Fn, Columns> *t, const char *table, uint64_t key,
             const char *name, Fn fn, Columns columns = Columns())
{
    uint64_t last = columns.last_key(key);
    for (const dispatch_row<Fn, Columns> &old : t->rows)
        if (key <= old.columns.last_key(old.key) && old.key <= last) {
            char text[160];
            snprintf(text, sizeof text, "%s 0x%llx %s (kept %s)", table,
                     (unsigned long long)key, name, old.name);
            r->duplicates.push_back(text);
            return;
        }
    t->rows.push_back({key, name, fn, columns});
}

// The port rows in the order of the dispatch; rows of one order keep the
// order they were registered in.
void sort_by_order(dispatch_table<port_fn, port_columns> *t)
{
    std::stable_sort(t->rows.begin(), t->rows.end(), [](const port_row &a, const port_row &b) {
        return a.columns.order < b.columns.order;
    });
}

const port_row *find_port_row(const dispatch_table<port_fn, port_columns> &t, uint16_t sport,
                              uint16_t dport, uint32_t length)
{
    for (const port_row &row : t.rows) {
        const port_columns &c = row.columns;
        if (!c.covers(row.key, dport) && !(c.side == EITHER_PORT && c.covers(row.key, sport)))
            continue;
        if (c.length_prefix != 0 && length <= c.length_prefix)
            continue;
        return &row;
    }
    return nullptr;
}

printer_registry *build_registry()
{
    printer_registry *r = new printer_registry;
    register_core_printers(r);
    register_link_printers(r);
    register_routing_printers(r);
    register_app_printers(r);
    register_security_printers(r);
    sort_by_order(&r->tcp_ports);
    sort_by_order(&r->udp_ports);
    return r;
}

} // namespace

void add_link_type(printer_registry *r, int dlt, const char *name, link_printer_fn fn)
{
    add_row(r, &r->link_types, "link-type", (uint64_t)(uint32_t)dlt, name, fn);
}

void add_ethertype(printer_registry *r, uint16_t type, const char *name, ethertype_fn fn)
{
    add_row(r, &r->ethertypes, "ethertype", type, name, fn);
}

void add_llc_sap(printer_registry *r, uint8_t sap, const char *name, llc_sap_fn fn)
{
    add_row(r, &r->llc_saps, "llc-sap", sap, name, fn);
}

void add_snap_code(printer_registry *r, uint32_t oui, uint16_t pid, const char *name, snap_fn fn)
{
    add_row(r, &r->snap_codes, "snap", ((uint64_t)(oui & 0xffffff) << 16) | pid, name, fn);
}

void add_ip_protocol(printer_registry *r, uint8_t protocol, const char *name, ip_protocol_fn fn,
                     unsigned flags)
{
    ip_protocol_columns c;
    c.versions = (uint8_t)(flags & (ON_IPV4 | ON_IPV6));
    c.own_addresses = (flags & OWN_ADDRESSES) != 0;
    add_row(r, &r->ip_protocols, "ip-protocol", protocol, name, fn, c);
}

void add_tcp_port(printer_registry *r, uint16_t port, const char *name, port_fn fn,
                  port_columns at)
{
    add_row(r, &r->tcp_ports, "tcp-port", port, name, fn, at);
}

void add_udp_port(printer_registry *r, uint16_t port, const char *name, port_fn fn,
                  port_columns at)
{
    add_row(r, &r->udp_ports, "udp-port", port, name, fn, at);
}

void add_payload_printer(printer_registry *r, const char *name, payload_fn fn)
{
    for (const auto &p : r->payload_printers)
        if (p.first == name) {
            r->duplicates.push_back(std::string("payload ") + name);
            return;
        }
    r->payload_printers.emplace_back(name, fn);
}

void set_llc_printer(printer_registry *r, llc_print_fn fn)
{
    if (r->llc_printer != nullptr) {
        r->duplicates.push_back("llc printer");
        return;
    }
    r->llc_printer = fn;
}

payload_fn find_payload_printer(const char *name)
{
    for (const auto &p : printers()->payload_printers)
        if (strcmp(p.first.c_str(), name) == 0)
            return p.second;
    return nullptr;
}

llc_print_fn find_llc_printer(void) { return printers()->llc_printer; }

const printer_registry *printers(void)
{
    static const printer_registry *registry = build_registry();
    return registry;
}

namespace {
template <typename Fn, typename Columns>
Fn find_fn(const dispatch_table<Fn, Columns> &t, uint64_t key)
{
    const dispatch_row<Fn, Columns> *row = t.find(key);
    return row != nullptr ? row->fn : nullptr;
}
} // namespace

ethertype_fn find_ethertype_printer(uint16_t type) { return find_fn(printers()->ethertypes, type); }
llc_sap_fn find_llc_sap_printer(uint8_t sap) { return find_fn(printers()->llc_saps, sap); }
snap_fn find_snap_printer(uint32_t oui, uint16_t pid)
{
    return find_fn(printers()->snap_codes, ((uint64_t)(oui & 0xffffff) << 16) | pid);
}
ip_protocol_fn find_ip_protocol_printer(uint8_t protocol)
{
    return find_fn(printers()->ip_protocols, protocol);
}
const ip_protocol_row *find_ip_protocol_row(uint8_t protocol)
{
    return printers()->ip_protocols.find(protocol);
}
port_fn find_tcp_port_printer(uint16_t port) { return find_fn(printers()->tcp_ports, port); }
port_fn find_udp_port_printer(uint16_t port) { return find_fn(printers()->udp_ports, port); }

const port_row *find_tcp_port_row(uint16_t sport, uint16_t dport, uint32_t length)
{
    return find_port_row(printers()->tcp_ports, sport, dport, length);
}

const port_row *find_udp_port_row(uint16_t sport, uint16_t dport)
{
    return find_port_row(printers()->udp_ports, sport, dport, 0);
}
