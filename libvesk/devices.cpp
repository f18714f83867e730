// Device lists: building them (every kind uses add_dev, find_dev and
// add_dev_address), keeping them sorted, listing and freeing them.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "vesk-int.h"

namespace {

void free_address_entry(vesk_device_address *a)
{
    free(a->address);
    free(a->netmask);
    free(a->broadcast);
    free(a->destination);
    free(a);
}

// An owned copy of a socket address; NULL when absent. *failed is set when
// the copy could not be made.
struct sockaddr *copy_sockaddr(const struct sockaddr *sa, size_t length, bool *failed)
{
    if (sa == nullptr || length == 0)
        return nullptr;
    void *copy = malloc(length);
    if (copy == nullptr) {
        *failed = true;
        return nullptr;
    }
    memcpy(copy, sa, length);
    return static_cast<struct sockaddr *>(copy);
}

} // namespace

extern "C" uint32_t dev_sort_key(const vesk_device *dev)
{
    uint32_t key = 0;
    if (strcmp(dev->name, "any") == 0) {
        key = 0x1FFFFFFF;
    } else {
        // The unit number: the digits at the end of the name, plus one.
        size_t len = strlen(dev->name);
        if (len > 0 && dev->name[len - 1] >= '0' && dev->name[len - 1] <= '9') {
            size_t start = len - 1;
            while (start > 0 && dev->name[start - 1] >= '0' && dev->name[start - 1] <= '9')
                start--;
            uint64_t unit = 0;
            for (size_t i = start; i < len && unit < 0x1FFFFFFE; i++)
                unit = unit * 10 + static_cast<uint64_t>(dev->name[i] - '0');
            if (unit > 0x1FFFFFFE) // kept below the flag bits
                unit = 0x1FFFFFFE;
            key = static_cast<uint32_t>(unit) + 1;
        }
    }
    if (!(dev->flags & VESK_DEVICE_RUNNING))
        key += 0x80000000u;
    if (!(dev->flags & VESK_DEVICE_UP))
        key += 0x40000000u;
    if (dev->flags & VESK_DEVICE_LOOPBACK)
        key += 0x20000000u;
    return key;
}

extern "C" vesk_device *add_dev(vesk_device **list, const char *name, uint32_t flags, const char *description,
                                char *errbuf)
{
    vesk_device *dev = static_cast<vesk_device *>(calloc(1, sizeof *dev));
    if (dev == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        return nullptr;
    }
    dev->name = strdup(name);
    if (dev->name == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        free(dev);
        return nullptr;
    }
    if (description != nullptr) {
        dev->description = strdup(description);
        if (dev->description == nullptr) {
            format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
            free(dev->name);
            free(dev);
            return nullptr;
        }
    }
    dev->flags = flags;
    dev->addresses = nullptr;

    // Before the first entry with a greater key: equal keys keep the order
    // in which they came.
    const uint32_t key = dev_sort_key(dev);
    vesk_device **link = list;
    while (*link != nullptr && dev_sort_key(*link) <= key)
        link = &(*link)->next;
    dev->next = *link;
    *link = dev;
    return dev;
}

extern "C" vesk_device *find_dev(vesk_device **list, const char *name)
{
    for (vesk_device *dev = *list; dev != nullptr; dev = dev->next)
        if (strcmp(dev->name, name) == 0)
            return dev;
    return nullptr;
}

extern "C" vesk_device *find_or_add_dev(vesk_device **list, const char *name, uint32_t flags,
                                        const char *description, char *errbuf)
{
    vesk_device *dev = find_dev(list, name);
    return dev != nullptr ? dev : add_dev(list, name, flags, description, errbuf);
}

extern "C" int add_dev_address(vesk_device *dev, const struct sockaddr *address, size_t address_length,
                               const struct sockaddr *netmask, size_t netmask_length,
                               const struct sockaddr *broadcast, size_t broadcast_length,
                               const struct sockaddr *destination, size_t destination_length, char *errbuf)
{
    vesk_device_address *entry = static_cast<vesk_device_address *>(calloc(1, sizeof *entry));
    if (entry == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        return -1;
    }
    bool failed = false;
    entry->address = copy_sockaddr(address, address_length, &failed);
    entry->netmask = copy_sockaddr(netmask, netmask_length, &failed);
    entry->broadcast = copy_sockaddr(broadcast, broadcast_length, &failed);
    entry->destination = copy_sockaddr(destination, destination_length, &failed);
    if (failed) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        free_address_entry(entry);
        return -1;
    }
    vesk_device_address **link = &dev->addresses;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = entry;
    return 0;
}

extern "C" void vesk_freealldevs(vesk_device *list)
{
    while (list != nullptr) {
        vesk_device *next = list->next;
        vesk_device_address *a = list->addresses;
        while (a != nullptr) {
            vesk_device_address *next_address = a->next;
            free_address_entry(a);
            a = next_address;
        }
        free(list->name);
        free(list->description);
        free(list);
        list = next;
    }
}

extern "C" int vesk_findalldevs(vesk_device **list, char *errbuf)
{
    // Local adapters come first, then every capture source adds its own.
    vesk_device *devices = nullptr;
    if (npf_findalldevs(&devices, errbuf) == -1) {
        vesk_freealldevs(devices);
        *list = nullptr;
        return -1;
    }
    for (const capture_source *source = capture_sources; source->create != nullptr; source++) {
        if (source->findalldevs == nullptr)
            continue;
        if (source->findalldevs(&devices, errbuf) == -1) {
            vesk_freealldevs(devices);
            *list = nullptr;
            return -1;
        }
    }
    *list = devices;
    return 0;
}
