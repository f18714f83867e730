/* Readers of the system's etc files: services, networks and decnet.conf.
 *
 * input: the text files of the etc folder; output: service, network and
 * DECnet node entries;
 * entry points: vesk_etc_subpath, vesk_{set,end,get}servent,
 *         vesk_{set,end,get}netent, vesk_getnetbyname, getnodebyname,
 *         net_text_to_number, lookup_service.
 *
 * Every line is read, the last one too when it has no line end; a line
 * longer than the buffer is cut there and the rest of it thrown away (never
 * read as a line of its own). Diagnostics go to standard error. */
#include "filter/etc-files.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <strings.h>

#include "platform/etc-dir.h"

namespace {

constexpr size_t LINE_SIZE = 512;
constexpr int MAX_ALIASES = 34;

/* The two readers' shared state, as the traditional database functions
   keep it: one stream and one entry each, one line buffer. */
char line_buffer[LINE_SIZE];

struct reader_state {
    FILE *stream;
    int stay_open;
};
reader_state services{nullptr, 0};
reader_state networks{nullptr, 0};

struct servent service_entry;
char *service_aliases[MAX_ALIASES + 1];
struct netent network_entry;
char *network_aliases[MAX_ALIASES + 1];

bool is_blank(char c) { return c == ' ' || c == '\t'; }

/* Reads one line into buf (size bytes). Returns false at the end of the
   stream. A line longer than the buffer is cut and its rest skipped;
   *cut tells the caller. The line end is removed. */
bool read_line(FILE *stream, char *buf, size_t size, bool *cut)
{
    *cut = false;
    if (fgets(buf, int(size), stream) == nullptr)
        return false;
    size_t n = strlen(buf);
    if (n > 0 && buf[n - 1] == '\n') {
        buf[--n] = '\0';
    } else if (n == size - 1) {
        int c = fgetc(stream);
        if (c != EOF && c != '\n') {
            while ((c = fgetc(stream)) != EOF && c != '\n') {
            }
            *cut = true;
        }
    }
    return true;
}

/* Applies the comment and line-end rules: false when the line is to be
   passed over. A cut line is kept only when a comment mark inside the part
   that was read ends its data. */
bool prepare_line(char *line, bool cut)
{
    if (line[0] == '#')
        return false;
    char *end = strpbrk(line, "#\r");
    if (end != nullptr)
        *end = '\0';
    else if (cut)
        return false;
    return true;
}

char *skip_blanks(char *p)
{
    while (is_blank(*p))
        ++p;
    return p;
}

char *skip_word(char *p)
{
    while (*p != '\0' && !is_blank(*p))
        ++p;
    return p;
}

/* Splits the remaining words into aliases (at most MAX_ALIASES kept). */
void collect_aliases(char *p, char **aliases)
{
    int count = 0;
    for (;;) {
        p = skip_blanks(p);
        if (*p == '\0')
            break;
        char *word = p;
        p = skip_word(p);
        if (count < MAX_ALIASES)
            aliases[count++] = word;
        if (*p != '\0')
            *p++ = '\0';
    }
    aliases[count] = nullptr;
}

/* One services line: "name port/protocol aliases...". */
bool parse_service_line(char *line, struct servent *entry, char **aliases)
{
    char *p = line;
    char *name_end = p;
    while (*name_end != '\0' && !is_blank(*name_end))
        ++name_end;
    if (*name_end == '\0' || name_end == p)
        return false;
    *name_end = '\0';
    entry->s_name = p;
    p = skip_blanks(name_end + 1);
    char *sep = strpbrk(p, ",/");
    if (sep == nullptr)
        return false;
    *sep = '\0';
    entry->s_port = htons(uint16_t(atoi(p)));
    p = sep + 1;
    entry->s_proto = p;
    p = skip_word(p);
    if (*p != '\0')
        *p++ = '\0';
    collect_aliases(p, aliases);
    entry->s_aliases = aliases;
    return true;
}

bool parse_network_line(char *line, struct netent *entry, char **aliases)
{
    char *p = line;
    char *name_end = p;
    while (*name_end != '\0' && !is_blank(*name_end))
        ++name_end;
    if (*name_end == '\0' || name_end == p)
        return false;
    *name_end = '\0';
    entry->n_name = p;
    p = skip_blanks(name_end + 1);
    char *number = p;
    p = skip_word(p);
    if (*p != '\0')
        *p++ = '\0';
    int64_t net = net_text_to_number(number);
    if (net < 0)
        return false;
    entry->n_addrtype = AF_INET;
    entry->n_net = uint32_t(net);
    collect_aliases(p, aliases);
    entry->n_aliases = aliases;
    return true;
}

void set_reader(reader_state &state, const char *file, int stay_open)
{
    if (state.stream == nullptr)
        state.stream = fopen(vesk_etc_subpath(file), "r");
    else
        rewind(state.stream);
    state.stay_open |= stay_open;
}

void end_reader(reader_state &state)
{
    if (state.stream != nullptr) {
        fclose(state.stream);
        state.stream = nullptr;
    }
    state.stay_open = 0;
}

bool open_if_needed(reader_state &state, const char *file)
{
    if (state.stream == nullptr)
        state.stream = fopen(vesk_etc_subpath(file), "r");
    return state.stream != nullptr;
}

} // namespace

/* The library and the analyser read the same etc folder: the platform's
   rule decides it for both. A path that does not fit is given as an empty
   text, which opens nothing, rather than cut to some other file's name. */
extern "C" const char *vesk_etc_subpath(const char *name)
{
    static char path[260];
    if (platform_etc_path(name, path, sizeof path) != 0)
        path[0] = '\0';
    return path;
}

extern "C" void vesk_setservent(int stay_open) { set_reader(services, "services", stay_open); }
extern "C" void vesk_endservent(void) { end_reader(services); }

extern "C" struct servent *vesk_getservent(void)
{
    if (!open_if_needed(services, "services"))
        return nullptr;
    bool cut;
    while (read_line(services.stream, line_buffer, sizeof line_buffer, &cut)) {
        if (!prepare_line(line_buffer, cut))
            continue;
        if (parse_service_line(line_buffer, &service_entry, service_aliases))
            return &service_entry;
    }
    return nullptr;
}

extern "C" void vesk_setnetent(int stay_open) { set_reader(networks, "networks", stay_open); }
extern "C" void vesk_endnetent(void) { end_reader(networks); }

extern "C" struct netent *vesk_getnetent(void)
{
    if (!open_if_needed(networks, "networks"))
        return nullptr;
    bool cut;
    while (read_line(networks.stream, line_buffer, sizeof line_buffer, &cut)) {
        if (!prepare_line(line_buffer, cut))
            continue;
        if (parse_network_line(line_buffer, &network_entry, network_aliases))
            return &network_entry;
    }
    return nullptr;
}

extern "C" struct netent *vesk_getnetbyname(const char *name)
{
    vesk_setnetent(networks.stay_open);
    struct netent *found = nullptr;
    while (struct netent *entry = vesk_getnetent()) {
        if (strcmp(entry->n_name, name) == 0) {
            found = entry;
            break;
        }
        for (char **alias = entry->n_aliases; *alias != nullptr; ++alias) {
            if (strcmp(*alias, name) == 0) {
                found = entry;
                break;
            }
        }
        if (found != nullptr)
            break;
    }
    if (!networks.stay_open)
        vesk_endnetent();
    return found;
}

bool lookup_service(const char *name, const char *protocol, int *port)
{
    FILE *stream = fopen(vesk_etc_subpath("services"), "r");
    if (stream == nullptr)
        return false;
    char line[LINE_SIZE];
    char *aliases[MAX_ALIASES + 1];
    struct servent entry;
    bool cut;
    bool found = false;
    while (!found && read_line(stream, line, sizeof line, &cut)) {
        if (!prepare_line(line, cut) || !parse_service_line(line, &entry, aliases))
            continue;
        if (strcmp(entry.s_proto, protocol) != 0)
            continue;
        found = strcmp(entry.s_name, name) == 0;
        for (char **alias = entry.s_aliases; !found && *alias != nullptr; ++alias)
            found = strcmp(*alias, name) == 0;
        if (found)
            *port = ntohs(uint16_t(entry.s_port));
    }
    fclose(stream);
    return found;
}

/* Up to four parts separated by "."; each decimal, octal with a leading 0
   or hexadecimal with 0x; each at most 255. The text ends at its end or at
   a blank. */
int64_t net_text_to_number(const char *text)
{
    uint32_t value = 0;
    int parts = 0;
    const char *p = text;
    for (;;) {
        unsigned base = 10;
        if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        } else if (p[0] == '0') {
            base = 8;
        }
        uint32_t part = 0;
        const char *start = p;
        for (;; ++p) {
            int c = static_cast<unsigned char>(*p);
            unsigned digit;
            if (isdigit(c))
                digit = unsigned(c - '0');
            else if (base == 16 && isxdigit(c))
                digit = unsigned(tolower(c) - 'a' + 10);
            else
                break;
            if (digit >= base)
                break;
            part = part * base + digit;
            if (part > 255)
                return -1;
        }
        if (p == start)
            return -1;
        if (++parts > 4)
            return -1;
        value = (value << 8) | part;
        if (*p == '.') {
            ++p;
            continue;
        }
        if (*p == '\0' || is_blank(*p))
            return value;
        return -1;
    }
}

/* ---- DECnet node names ---- */

namespace {

struct decnet_node {
    char name[80];
    unsigned char address[2];
};
decnet_node node_entry;
char *node_address_list[2];
struct hostent node_host;

/* Parses "area.node" with base detection; false when it does not scan.
   The caller checks the ranges (area 0-63, node 0-1023). */
bool parse_dnet_address(const char *text, long *area, long *node)
{
    char *end;
    *area = strtol(text, &end, 0);
    if (end == text || *end != '.')
        return false;
    const char *second = end + 1;
    *node = strtol(second, &end, 0);
    if (end == second)
        return false;
    return true;
}

struct hostent *fill_node(const char *name, long area, long node)
{
    snprintf(node_entry.name, sizeof node_entry.name, "%s", name);
    node_entry.address[0] = uint8_t(node & 0xff);
    node_entry.address[1] = uint8_t((area << 2) | ((node >> 8) & 3));
    node_address_list[0] = reinterpret_cast<char *>(node_entry.address);
    node_address_list[1] = nullptr;
    node_host.h_name = node_entry.name;
    node_host.h_aliases = nullptr;
    node_host.h_addrtype = 12;
    node_host.h_length = 2;
    node_host.h_addr_list = node_address_list;
    return &node_host;
}

} // namespace

struct hostent *getnodebyname(const char *name)
{
    int area_number, node_number;
    char tail;
    if (sscanf(name, "%d.%d%c", &area_number, &node_number, &tail) == 2) {
        if (area_number < 0 || area_number > 63 || node_number < 0 || node_number > 1023)
            return nullptr;
        return fill_node(name, area_number, node_number);
    }

    const char *path = vesk_etc_subpath("decnet.conf");
    FILE *stream = fopen(path, "r");
    if (stream == nullptr) {
        fprintf(stderr, "getnodebyname: Can not open %s\n", path);
        return nullptr;
    }
    char line[80];
    bool cut;
    struct hostent *result = nullptr;
    while (read_line(stream, line, sizeof line, &cut)) {
        if (cut || strchr(line, '#') != nullptr)
            continue;
        char *save = nullptr;
        char *kind = strtok_r(line, " \t\r", &save);
        if (kind == nullptr)
            continue;
        char *address = strtok_r(nullptr, " \t\r", &save);
        char *word = strtok_r(nullptr, " \t\r", &save);
        char *node_name = strtok_r(nullptr, " \t\r", &save);
        if ((strcasecmp(kind, "executor") != 0 && strcasecmp(kind, "node") != 0) || word == nullptr ||
            strcmp(word, "name") != 0 || address == nullptr || node_name == nullptr) {
            fprintf(stderr, "getnodebyname: Invalid decnet.conf syntax\n");
            break;
        }
        if (strcmp(node_name, name) != 0)
            continue;
        long area = 0, node = 0;
        if (!parse_dnet_address(address, &area, &node) || area < 0 || area > 63 || node < 0 ||
            node > 1023) {
            fprintf(stderr, "__dnet_addr: Invalid address %ld.%ld\n", area, node);
            break;
        }
        result = fill_node(name, area, node);
        break;
    }
    fclose(stream);
    return result;
}
