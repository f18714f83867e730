#include "platform/registry.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ip-helper.h"
#include "platform/service-manager.h"

namespace {

const char class_key[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char tcpip_linkage[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage";
const char tcpip_interfaces[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
const char services_key[] = "SYSTEM\\CurrentControlSet\\Services";

struct value {
    enum { text, multi, dword } type = text;
    std::vector<std::string> texts;
    uint32_t number = 0;
};

bool same(const std::string &a, const char *b) { return strcasecmp(a.c_str(), b) == 0; }

// "a\b\c" below `prefix`: the rest, or nullptr when the path is not there.
const char *below(const std::string &path, const char *prefix)
{
    size_t n = strlen(prefix);
    if (path.size() < n || strncasecmp(path.c_str(), prefix, n) != 0)
        return nullptr;
    if (path.size() == n)
        return "";
    if (path[n] != '\\')
        return nullptr;
    return path.c_str() + n + 1;
}

std::string four_digits(size_t i)
{
    char text[32];
    snprintf(text, sizeof text, "%04zu", i);
    return text;
}

std::string component_id(const kernel_interface &itf)
{
    if (!itf.driver.empty())
        return itf.driver;
    if (!itf.kind.empty())
        return itf.kind;
    return itf.name;
}

} // namespace

struct registry_key {
    std::string path;
    std::vector<std::string> subkeys;
    std::map<std::string, value> values;
};

namespace {

std::string dotted(const uint8_t *bytes)
{
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, bytes, text, sizeof text);
    return text;
}

// Fills `key` for its path; ENOENT when there is no such key.
int build_key(registry_key &key)
{
    const std::string &path = key.path;
    const char *rest;
    std::vector<kernel_interface> all;
    auto interfaces = [&]() -> int { return kernel_interfaces(all); };

    if ((rest = below(path, class_key)) != nullptr) {
        if (int rc = interfaces(); rc != 0)
            return rc;
        if (*rest == '\0') {
            for (size_t i = 0; i < all.size(); i++)
                key.subkeys.push_back(four_digits(i));
            return 0;
        }
        std::string sub = rest, tail;
        size_t cut = sub.find('\\');
        if (cut != std::string::npos) {
            tail = sub.substr(cut + 1);
            sub = sub.substr(0, cut);
        }
        for (size_t i = 0; i < all.size(); i++) {
            if (!same(four_digits(i), sub.c_str()))
                continue;
            if (tail.empty()) {
                key.subkeys.push_back("Linkage");
                key.values["ComponentId"].texts = {component_id(all[i])};
                key.values["DriverDesc"].texts = {kernel_interface_description(all[i])};
                return 0;
            }
            if (same(tail, "Linkage")) {
                key.values["Export"].texts = {"\\Device\\" + all[i].name};
                return 0;
            }
            return ENOENT;
        }
        return ENOENT;
    }
    if (same(path, tcpip_linkage)) {
        if (int rc = interfaces(); rc != 0)
            return rc;
        value &bind = key.values["bind"];
        bind.type = value::multi;
        for (const auto &itf : all)
            bind.texts.push_back("\\Device\\" + itf.name);
        return 0;
    }
    if ((rest = below(path, tcpip_interfaces)) != nullptr) {
        if (int rc = interfaces(); rc != 0)
            return rc;
        if (*rest == '\0') {
            for (const auto &itf : all)
                key.subkeys.push_back(itf.name);
            return 0;
        }
        for (const auto &itf : all) {
            if (!same(itf.name, rest))
                continue;
            value address, mask;
            address.type = mask.type = value::multi;
            bool zero_broadcast = false;
            for (const auto &a : itf.addresses) {
                if (a.family != AF_INET)
                    continue;
                address.texts.push_back(dotted(a.bytes));
                uint32_t bits = a.prefix == 0 ? 0 : htonl(0xFFFFFFFFu << (32 - a.prefix));
                mask.texts.push_back(dotted(reinterpret_cast<const uint8_t *>(&bits)));
                if (a.has_broadcast && a.broadcast[0] == 0 && a.broadcast[1] == 0 && a.broadcast[2] == 0 &&
                    a.broadcast[3] == 0 && a.prefix < 31)
                    zero_broadcast = true;
            }
            if (address.texts.empty()) {
                address.texts = {"0.0.0.0"};
                mask.texts = {"0.0.0.0"};
            }
            key.values["IPAddress"] = address;
            key.values["SubnetMask"] = mask;
            key.values["EnableDHCP"].type = value::dword;
            key.values["EnableDHCP"].number = 0;
            key.values["UseZeroBroadcast"].type = value::dword;
            key.values["UseZeroBroadcast"].number = zero_broadcast ? 1 : 0;
            return 0;
        }
        return ENOENT;
    }
    if ((rest = below(path, services_key)) != nullptr && *rest != '\0' && strchr(rest, '\\') == nullptr) {
        if (same(rest, "Tcpip")) {
            key.subkeys = {"Linkage", "Parameters"};
            return 0;
        }
        if (!scm_service_installed(rest))
            return ENOENT;
        key.values["Start"].type = value::dword;
        key.values["Start"].number = SERVICE_DEMAND_START;
        return 0;
    }
    if (same(path, "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters")) {
        key.subkeys = {"Interfaces"};
        return 0;
    }
    return ENOENT;
}

const value *find_value(registry_key *key, const char *name)
{
    for (const auto &[n, v] : key->values)
        if (same(n, name))
            return &v;
    return nullptr;
}

int copy_out(const std::string &bytes, char *buffer, size_t *size)
{
    if (buffer == nullptr || *size < bytes.size()) {
        *size = bytes.size();
        return ENOBUFS;
    }
    memcpy(buffer, bytes.data(), bytes.size());
    *size = bytes.size();
    return 0;
}

} // namespace

extern "C" int registry_open(const char *path, registry_key **key)
{
    *key = nullptr;
    if (path == nullptr)
        return EINVAL;
    auto *made = new (std::nothrow) registry_key;
    if (made == nullptr)
        return ENOMEM;
    made->path = path;
    while (!made->path.empty() && made->path.back() == '\\')
        made->path.pop_back();
    if (int rc = build_key(*made); rc != 0) {
        delete made;
        return rc;
    }
    *key = made;
    return 0;
}

extern "C" int registry_open_subkey(registry_key *key, const char *name, registry_key **subkey)
{
    *subkey = nullptr;
    if (key == nullptr || name == nullptr)
        return EINVAL;
    return registry_open((key->path + "\\" + name).c_str(), subkey);
}

extern "C" void registry_close(registry_key *key) { delete key; }

extern "C" int registry_enum_subkey(registry_key *key, uint32_t index, char *name, size_t size)
{
    if (key == nullptr)
        return EINVAL;
    if (index >= key->subkeys.size())
        return ENODATA;
    const std::string &sub = key->subkeys[index];
    if (sub.size() + 1 > size)
        return ENOBUFS;
    memcpy(name, sub.c_str(), sub.size() + 1);
    return 0;
}

extern "C" int registry_query_string(registry_key *key, const char *name, char *buffer, size_t *size)
{
    const value *v = key != nullptr ? find_value(key, name) : nullptr;
    if (v == nullptr || v->type == value::dword)
        return ENOENT;
    std::string bytes = v->texts.empty() ? std::string() : v->texts[0];
    bytes.push_back('\0');
    return copy_out(bytes, buffer, size);
}

extern "C" int registry_query_multi_string(registry_key *key, const char *name, char *buffer, size_t *size)
{
    const value *v = key != nullptr ? find_value(key, name) : nullptr;
    if (v == nullptr || v->type == value::dword)
        return ENOENT;
    std::string bytes;
    for (const auto &t : v->texts) {
        bytes += t;
        bytes.push_back('\0');
    }
    bytes.push_back('\0');
    return copy_out(bytes, buffer, size);
}

extern "C" int registry_query_dword(registry_key *key, const char *name, uint32_t *result)
{
    const value *v = key != nullptr ? find_value(key, name) : nullptr;
    if (v == nullptr || v->type != value::dword)
        return ENOENT;
    *result = v->number;
    return 0;
}
