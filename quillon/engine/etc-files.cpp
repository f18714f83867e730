// Readers of the services and ethers files.
//
// Lines longer than the line buffer are skipped whole: the rest of such a
// line is read and dropped, never parsed as a line of its own.
#include "engine/etc-files.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/addrtext.h"
#include "engine/console-color.h"
#include "platform/etc-dir.h"

#define ETHERS_MODULE "win32/src/ether_ntohost"

namespace {

// Reads one line of at most size - 1 characters into buf. Returns false at
// the end of the file; *overlong is set when the line did not fit (its rest
// has then been dropped).
bool read_line(FILE *f, char *buf, size_t size, bool *overlong)
{
    *overlong = false;
    if (fgets(buf, (int)size, f) == nullptr)
        return false;
    size_t n = strlen(buf);
    if (n != 0 && buf[n - 1] != '\n' && !feof(f)) {
        // The line did not fit: drop the rest of it.
        *overlong = true;
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

FILE *services_file;
bool services_stay_open;
char service_line[512];
service_entry service;

} // namespace

void services_path(char *buf, size_t size)
{
    FILE *f = fopen("services", "r");
    if (f != nullptr) {
        fclose(f);
        strlcpy(buf, "services", size);
        return;
    }
    if (platform_etc_path("services", buf, size) != 0)
        strlcpy(buf, "services", size);
}

service_entry *read_service_entry(void)
{
    if (services_file == nullptr) {
        char path[260];
        services_path(path, sizeof path);
        services_file = fopen(path, "r");
        if (services_file == nullptr)
            return nullptr;
    }
    bool overlong;
    while (read_line(services_file, service_line, sizeof service_line, &overlong)) {
        if (overlong || service_line[0] == '#')
            continue;
        char *p = strpbrk(service_line, "#\n");
        if (p == nullptr)
            continue; // no line end: the last line of a file without one
        *p = '\0';
        char *name = service_line;
        p = strpbrk(name, " \t");
        if (p == nullptr)
            continue;
        *p++ = '\0';
        while (*p == ' ' || *p == '\t')
            p++;
        char *port = p;
        p = strpbrk(p, ",/");
        if (p == nullptr)
            continue;
        *p++ = '\0';
        // Leading decimal digits; a port beyond 65535 is no port.
        unsigned long v = 0;
        bool in_range = true;
        for (const char *d = port; *d >= '0' && *d <= '9'; d++) {
            v = v * 10 + (unsigned long)(*d - '0');
            if (v > 65535) {
                in_range = false;
                break;
            }
        }
        if (!in_range)
            continue;
        service.name = name;
        uint8_t be[2] = {(uint8_t)(v >> 8), (uint8_t)v};
        memcpy(&service.port, be, 2);
        service.protocol = p;
        p = strpbrk(p, " \t");
        if (p != nullptr)
            *p++ = '\0';
        int n = 0;
        while (p != nullptr && *p != '\0') {
            if (*p == ' ' || *p == '\t') {
                p++;
                continue;
            }
            if (n < SERVICE_MAX_ALIASES)
                service.aliases[n++] = p;
            p = strpbrk(p, " \t");
            if (p != nullptr)
                *p++ = '\0';
        }
        service.aliases[n] = nullptr;
        return &service;
    }
    return nullptr;
}

void close_services(void)
{
    if (services_file != nullptr) {
        fclose(services_file);
        services_file = nullptr;
    }
    services_stay_open = false;
}

namespace {

struct ether_node {
    uint8_t addr[6];   // the address
    char *name;        // heap copy
    ether_node *next;  // older entries
};

ether_node *ethers;
bool ethers_loaded;
bool exit_handler_set;

void free_ethers()
{
    while (ethers != nullptr) {
        ether_node *n = ethers->next;
        free(ethers->name);
        free(ethers);
        ethers = n;
    }
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Six hexadecimal byte values of one or two digits joined by sep.
bool parse_mac(const char *p, char sep, uint8_t *out)
{
    for (int i = 0; i < 6; i++) {
        int a = hex_digit(*p);
        if (a < 0)
            return false;
        p++;
        int b = hex_digit(*p);
        if (b >= 0) {
            a = a * 16 + b;
            p++;
        }
        out[i] = (uint8_t)a;
        if (i < 5) {
            if (*p != sep)
                return false;
            p++;
        }
    }
    return true;
}

} // namespace

int init_ethers(void)
{
    const char *value;
    const char *var = platform_etc_variable(&value);
    trace_line(1, ETHERS_MODULE, 98, "win9x: %d, env: %s\n", 0, var != nullptr ? value : "(null)");
    char path[260];
    if (platform_etc_path("ethers", path, sizeof path) != 0)
        return 0;
    trace_line(1, ETHERS_MODULE, 108, "path: %s\n", path);
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return 0;
    char line[128];
    bool overlong;
    unsigned count = 0;
    while (read_line(f, line, sizeof line, &overlong)) {
        if (overlong)
            continue;
        char *p = line;
        while (*p != '\0' && p[1] != '\0' && (*p == ' ' || *p == '\t'))
            p++;
        if (*p == '\n' || *p == '#' || *p == ';')
            continue;
        if (strlen(p) <= 13)
            continue;
        uint8_t addr[6];
        if (!parse_mac(p, p[2] == ':' ? ':' : '-', addr))
            continue;
        char *save = nullptr;
        char *first = strtok_r(p, " \t", &save);
        char *name = first != nullptr ? strtok_r(nullptr, " #\t\n", &save) : nullptr;
        if (name == nullptr || *name == '\0')
            continue;
        ether_node *node = (ether_node *)calloc(1, sizeof *node);
        if (node == nullptr)
            break;
        node->name = strdup(name);
        if (node->name == nullptr) {
            free(node);
            break;
        }
        memcpy(node->addr, addr, 6);
        node->next = ethers;
        ethers = node;
        count++;
    }
    fclose(f);
    if (!exit_handler_set) {
        exit_handler_set = true;
        atexit(free_ethers);
    }
    trace_line(1, ETHERS_MODULE, 220, "num_ethers: %u\n", count);
    return 1;
}

void reset_ethers(void)
{
    free_ethers();
    ethers_loaded = false;
}

int ether_ntohost(char *name, const uint8_t *addr)
{
    if (!ethers_loaded) {
        trace_line(1, ETHERS_MODULE, 239, "Calling init_ethers()\n");
        init_ethers();
        ethers_loaded = true;
    }
    for (const ether_node *n = ethers; n != nullptr; n = n->next)
        if (memcmp(n->addr, addr, 6) == 0) {
            strlcpy(name, n->name, 128);
            return 0;
        }
    return 1;
}
