// The hooks of the services printers offer across subsystems.
#include "engine/service-hooks.h"

#include <string.h>

namespace {

struct service_hooks {
    q922_address_text_fn q922_text = nullptr;
    domain_name_fn domain_name = nullptr;
    decnet_address_text_fn decnet_numeric = nullptr;
    decnet_address_text_fn decnet_name = nullptr;
};

service_hooks &hooks()
{
    static service_hooks h;
    return h;
}

template <typename Fn> void set_once(printer_registry *r, Fn *slot, Fn fn, const char *what)
{
    if (*slot != nullptr) {
        r->duplicates.push_back(what);
        return;
    }
    *slot = fn;
}

} // namespace

void set_q922_address_text(printer_registry *r, q922_address_text_fn fn)
{
    set_once(r, &hooks().q922_text, fn, "q922 address text");
}

void set_decnet_address_text(printer_registry *r, decnet_address_text_fn numeric,
                             decnet_address_text_fn name)
{
    set_once(r, &hooks().decnet_numeric, numeric, "decnet address text");
    set_once(r, &hooks().decnet_name, name, "decnet name text");
}

void set_domain_name_printer(printer_registry *r, domain_name_fn fn)
{
    set_once(r, &hooks().domain_name, fn, "domain name printer");
}

const char *q922_address_text(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printers(); // the hooks are set while the tables are built
    q922_address_text_fn fn = hooks().q922_text;
    return fn != nullptr ? fn(ctx, bytes, length) : "";
}

char *decnet_address_text(print_context *ctx, uint16_t addr)
{
    printers();
    decnet_address_text_fn fn = ctx->numeric ? hooks().decnet_numeric : hooks().decnet_name;
    return fn != nullptr ? fn(ctx, addr) : strdup("");
}

const uint8_t *domain_name_print(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                                 const uint8_t *end)
{
    printers();
    domain_name_fn fn = hooks().domain_name;
    return fn != nullptr ? fn(ctx, cp, base, end) : nullptr;
}
