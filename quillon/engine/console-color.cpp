// Console colours by printer name, and trace lines.
#include "engine/console-color.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/console.h"

int stdout_redirected;

namespace {

bool console_valid;          // standard output is a console
uint16_t console_attributes; // its attributes at start
bool initialised;
int trace_level = -1;

struct printer_color {
    const char *name; // printer_name, compared exactly
    int color;        // console attribute
};

const printer_color PRINTER_COLORS[] = {
    {"ether_hdr_print", 11},       {"txtproto_print", 12}, {"http_print", 12},
    {"ts_print", 14},              {"show_devices_and_exit", 12},
    {"show_network_addresses", 11}, {"ip_print", 11},      {"ns_rprint", 14},
    {"ns_qprint", 14},             {"syslog_print", 13},
};

} // namespace

void console_color_reset(void)
{
    initialised = false;
    console_valid = false;
    trace_level = -1;
    stdout_redirected = 0;
}

int color_for_printer_name(const char *name)
{
    if (name == nullptr)
        return 15;
    for (const printer_color &p : PRINTER_COLORS)
        if (strcmp(p.name, name) == 0)
            return p.color;
    return 0;
}

void init_console_output(void)
{
    initialised = true;
    uint16_t attrs;
    if (console_get_attributes(stdout, &attrs) == 0 && console_is_terminal(stdout)) {
        console_valid = true;
        console_attributes = attrs;
        stdout_redirected = 0;
    } else {
        console_valid = false;
        stdout_redirected = 1;
    }
    trace_line(2, "quillon", __LINE__, "stdout_redirected: %d.\n", stdout_redirected);
}

int console_color_set(int color)
{
    if (color != 0 && console_valid) {
        fflush(stdout);
        console_set_attributes(stdout, (uint16_t)(color | (console_attributes & 0xfff8)));
    }
    return color;
}

void console_color_restore(int color)
{
    if (color != 0 && console_valid) {
        fflush(stdout);
        console_set_attributes(stdout, console_attributes);
    }
}

int console_color_vprintf(print_context *ctx, const char *format, va_list ap)
{
    if (!initialised)
        init_console_output();
    int color = 0;
    if (!stdout_redirected && ctx != nullptr) {
        color = color_for_printer_name(ctx->printer_name);
        console_color_set(color);
    }
    int n = vfprintf(stdout, format, ap);
    console_color_restore(color);
    return n;
}

int get_trace_level(void)
{
    if (trace_level < 0) {
        const char *env = getenv("QUILLON_TRACE");
        trace_level = env != nullptr ? env[0] - '0' : 0;
        if (!initialised)
            init_console_output();
    }
    return trace_level;
}

void trace_line(int level, const char *module, unsigned line, const char *format, ...)
{
    if (get_trace_level() < level)
        return;
    int c = console_color_set(color_for_printer_name(nullptr));
    fprintf(stdout, "%s(%u): ", module, line);
    va_list ap;
    va_start(ap, format);
    vfprintf(stdout, format, ap);
    va_end(ap);
    console_color_restore(c);
}
