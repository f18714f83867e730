// Library start-up, run-time bindings, file versions and text conversions
// of the adapter layer.
#include <elf.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "packet/packet-int.h"
#include "platform/error-text.h"
#include "platform/module-loader.h"
#include "platform/npf-driver.h"
#include "vesk/bpf.h"

#ifndef VESK_AIRVESK_DEFAULT_PATH
#define VESK_AIRVESK_DEFAULT_PATH "/usr/local/lib/vesk/airvesk.so"
#endif

GetAdaptersAddresses_t g_GetAdaptersAddresses = nullptr;
airvesk_functions g_airvesk = {};
unsigned bind_count = 0;

namespace {

bool bound = false;
platform_module airvesk_module = nullptr;

} // namespace

std::recursive_mutex &adapter_list_mutex()
{
    static std::recursive_mutex lock;
    return lock;
}

std::mutex &dynamic_load_mutex()
{
    static std::mutex lock;
    return lock;
}

const char *airvesk_library_path(void)
{
    const char *setting = getenv(VESK_AIRVESK_LIBRARY_VARIABLE);
    if (setting == nullptr || setting[0] == '\0')
        setting = VESK_AIRVESK_DEFAULT_PATH;
    return setting[0] == '/' ? setting : "";
}

int airvesk_bind_library(const char *path)
{
    g_airvesk = airvesk_functions{};
    // The old library stays loaded: handles opened through it may live on.
    airvesk_module = nullptr;
    if (path == nullptr || path[0] != '/')
        return 0;
    airvesk_module = module_load(path, nullptr, 0);
    if (airvesk_module == nullptr)
        return 0;
    auto look = [](const char *name) { return module_symbol(airvesk_module, name); };
    airvesk_functions f = {};
    f.AirveskGetLastError = reinterpret_cast<AirveskGetLastError_t>(look("AirveskGetLastError"));
    f.AirveskGetDeviceList = reinterpret_cast<AirveskGetDeviceList_t>(look("AirveskGetDeviceList"));
    f.AirveskFreeDeviceList = reinterpret_cast<AirveskFreeDeviceList_t>(look("AirveskFreeDeviceList"));
    f.AirveskOpen = reinterpret_cast<AirveskOpen_t>(look("AirveskOpen"));
    f.AirveskClose = reinterpret_cast<AirveskClose_t>(look("AirveskClose"));
    f.AirveskGetLinkType = reinterpret_cast<AirveskGetLinkType_t>(look("AirveskGetLinkType"));
    f.AirveskSetLinkType = reinterpret_cast<AirveskSetLinkType_t>(look("AirveskSetLinkType"));
    f.AirveskSetKernelBuffer = reinterpret_cast<AirveskSetKernelBuffer_t>(look("AirveskSetKernelBuffer"));
    f.AirveskSetFilter = reinterpret_cast<AirveskSetFilter_t>(look("AirveskSetFilter"));
    f.AirveskGetMacAddress = reinterpret_cast<AirveskGetMacAddress_t>(look("AirveskGetMacAddress"));
    f.AirveskSetMinToCopy = reinterpret_cast<AirveskSetMinToCopy_t>(look("AirveskSetMinToCopy"));
    f.AirveskGetReadEvent = reinterpret_cast<AirveskGetReadEvent_t>(look("AirveskGetReadEvent"));
    f.AirveskRead = reinterpret_cast<AirveskRead_t>(look("AirveskRead"));
    f.AirveskGetStats = reinterpret_cast<AirveskGetStats_t>(look("AirveskGetStats"));
    f.AirveskWrite = reinterpret_cast<AirveskWrite_t>(look("AirveskWrite"));
    // Everything but AirveskWrite is needed; AirveskOpen's pointer is the
    // sign that AirVesk support is on.
    if (f.AirveskGetLastError == nullptr || f.AirveskGetDeviceList == nullptr || f.AirveskFreeDeviceList == nullptr ||
        f.AirveskClose == nullptr || f.AirveskGetLinkType == nullptr || f.AirveskSetLinkType == nullptr ||
        f.AirveskSetKernelBuffer == nullptr || f.AirveskSetFilter == nullptr || f.AirveskGetMacAddress == nullptr ||
        f.AirveskSetMinToCopy == nullptr || f.AirveskGetReadEvent == nullptr || f.AirveskRead == nullptr ||
        f.AirveskGetStats == nullptr)
        f.AirveskOpen = nullptr;
    g_airvesk = f;
    return f.AirveskOpen != nullptr;
}

void bind_runtime_libraries(void)
{
    std::lock_guard<std::mutex> hold(dynamic_load_mutex());
    bind_count++;
    if (bound)
        return;
    bound = true;
    // IP Helper is part of our platform layer: always there.
    g_GetAdaptersAddresses = ip_helper_get_adapters_addresses;
    airvesk_bind_library(airvesk_library_path());
}

namespace {

// The version resource of one of our files: the text in its ELF section
// ".vesk_version". Only the headers, the section names and that section are
// read, not the whole file (every process that loads the library reads its
// own).
bool elf_version_text(int fd, uint64_t file_size, std::string &text)
{
    auto read_at = [fd, file_size](uint64_t offset, uint64_t size, void *into) {
        if (offset > file_size || size > file_size - offset)
            return false;
        size_t got = 0;
        while (got < size) {
            ssize_t n = pread(fd, static_cast<char *>(into) + got, size - got, (off_t)(offset + got));
            if (n <= 0)
                return false;
            got += static_cast<size_t>(n);
        }
        return true;
    };
    Elf64_Ehdr eh;
    if (!read_at(0, sizeof eh, &eh) || memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
        eh.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return false;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    if (!read_at(eh.e_shoff, uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr), sections.data()))
        return false;
    const Elf64_Shdr &names = sections[eh.e_shstrndx];
    std::vector<char> name_bytes(names.sh_size <= file_size ? names.sh_size : 0);
    if (name_bytes.empty() || !read_at(names.sh_offset, names.sh_size, name_bytes.data()))
        return false;
    for (const Elf64_Shdr &sh : sections) {
        if (sh.sh_name >= names.sh_size)
            continue;
        const char *name = name_bytes.data() + sh.sh_name;
        size_t room = names.sh_size - sh.sh_name;
        if (strnlen(name, room) == room || strcmp(name, ".vesk_version") != 0)
            continue;
        if (sh.sh_type == SHT_NOBITS || sh.sh_size > file_size)
            return false;
        std::vector<char> data(sh.sh_size);
        if (data.empty() || !read_at(sh.sh_offset, sh.sh_size, data.data()))
            return false;
        size_t length = strnlen(data.data(), data.size());
        if (length == data.size() || length == 0)
            return false;
        text.assign(data.data(), length);
        return true;
    }
    return false;
}

} // namespace

int read_file_version(const char *file, char *text, unsigned size)
{
    if (file == nullptr || text == nullptr || size == 0)
        return 0;
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        platform_set_last_error(errno);
        return 0;
    }
    struct stat st;
    std::string version;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (1 << 30) &&
              elf_version_text(fd, static_cast<uint64_t>(st.st_size), version);
    close(fd);
    if (!ok || version.size() >= size)
        return 0;
    memcpy(text, version.c_str(), version.size() + 1);
    return 1;
}

int name_is_wide(const void *name)
{
    const auto *bytes = static_cast<const unsigned char *>(name);
    return bytes != nullptr && bytes[0] != 0 && bytes[1] == 0;
}

uint16_t *widen_text(const char *text)
{
    size_t length = strlen(text);
    auto *out = static_cast<uint16_t *>(calloc(length + 2, sizeof(uint16_t)));
    if (out == nullptr)
        return nullptr;
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        uint32_t c = s[i];
        size_t more;
        if (c < 0x80) {
            more = 0;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            c &= 0x07;
        } else {
            out[n++] = 0xFFFD;
            i++;
            continue;
        }
        bool bad = more != 0 && i + more >= length;
        for (size_t k = 1; !bad && k <= more; k++) {
            if ((s[i + k] & 0xC0) != 0x80)
                bad = true;
            else
                c = (c << 6) | (s[i + k] & 0x3F);
        }
        if (bad) {
            out[n++] = 0xFFFD;
            i++;
            continue;
        }
        i += more + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out[n++] = static_cast<uint16_t>(0xD800 + (c >> 10));
            out[n++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out[n++] = static_cast<uint16_t>(c);
        }
    }
    return out;
}

char *narrow_text(const uint16_t *text)
{
    size_t length = 0;
    while (text[length] != 0)
        length++;
    // Each UTF-16 unit becomes at most 3 bytes (a surrogate pair 4 for 2).
    auto *out = static_cast<char *>(calloc(length * 3 + 2, 1));
    if (out == nullptr)
        return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        }
        if (c < 0x80) {
            out[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[n++] = static_cast<char>(0xC0 | (c >> 6));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[n++] = static_cast<char>(0xE0 | (c >> 12));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out[n++] = static_cast<char>(0xF0 | (c >> 18));
            out[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

// Library entry: the locks, and the library's own file version.
int driver_validate(const void *instructions, int count)
{
    return bpf_validate(static_cast<const bpf_instruction *>(instructions), count);
}

uint32_t driver_filter(const void *instructions, const uint8_t *packet, uint32_t wire_length,
                       uint32_t captured_length)
{
    return bpf_filter(static_cast<const bpf_instruction *>(instructions), packet, wire_length, captured_length);
}

__attribute__((constructor)) void packet_layer_attach()
{
    // The driver runs what the kernel cannot with our BPF machine.
    npf_driver_set_bpf_machine(driver_validate, driver_filter);
    adapter_list_mutex();
    dynamic_load_mutex();
    char path[4096];
    if (module_path_of(reinterpret_cast<const void *>(&packet_layer_attach), path, sizeof path))
        read_file_version(path, PacketLibraryVersion, sizeof PacketLibraryVersion);
}

__attribute__((destructor)) void packet_layer_detach()
{
    // No other thread runs at unload time.
    adapter_list_free();
}

} // namespace
