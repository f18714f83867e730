// Source front ends: opening and listing by source string (capture files,
// local devices, remote servers), and the handle's sampling settings.
#include <dirent.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "remote/remote-int.h"
#include "vesk-int.h"

namespace {

const char too_long_text[] = "The source string is too long. Cannot handle it correctly.";
const char unsupported_text[] = "Source type not supported";

bool source_too_long(const char *source, char *errbuf)
{
    if (source != nullptr && strlen(source) > VESK_BUF_SIZE) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, too_long_text);
        return true;
    }
    return false;
}

vesk_t *open_local(const char *device, int snaplen, int flags, int read_timeout_ms, char *errbuf)
{
    vesk_t *p = vesk_create(device, errbuf);
    if (p == nullptr)
        return nullptr;
    int status = vesk_set_snaplen(p, snaplen);
    if (status >= 0 && (flags & VESK_OPEN_PROMISCUOUS))
        status = vesk_set_promisc(p, 1);
    if (status >= 0 && (flags & VESK_OPEN_IMMEDIATE))
        status = vesk_set_immediate_mode(p, 1);
    if (status >= 0 && (flags & VESK_OPEN_NO_LOCAL_CAPTURE))
        p->opt.no_local_capture = 1;
    if (status >= 0)
        status = vesk_set_timeout(p, read_timeout_ms);
    if (status >= 0)
        status = vesk_activate(p);
    if (status >= 0)
        return p;
    // A URL of another scheme is a device name here, but user information
    // in it is still not shown.
    format_open_failure(errbuf, source_without_userinfo(device).c_str(), status, p);
    vesk_close(p);
    return nullptr;
}

vesk_device *new_device(const char *name, const char *description)
{
    auto *d = static_cast<vesk_device *>(calloc(1, sizeof(vesk_device)));
    if (d == nullptr)
        return nullptr;
    d->name = strdup(name);
    d->description = description ? strdup(description) : nullptr;
    if (d->name == nullptr || (description && d->description == nullptr)) {
        free(d->name);
        free(d->description);
        free(d);
        return nullptr;
    }
    return d;
}

// The capture files of a folder. Only regular files are tried: opening a
// FIFO or a device would block or read something that is not a file.
int list_files(const char *folder_name, vesk_device **list, char *errbuf)
{
    std::string folder = folder_name;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) {
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "Error when listing files: does folder '%s' exist?", folder.c_str());
        return -1;
    }
    vesk_device *head = nullptr, **tail = &head;
    while (struct dirent *e = readdir(dir)) {
        std::string full = folder + e->d_name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        char ignored[VESK_ERRBUF_SIZE];
        vesk_t *f = vesk_open_offline(full.c_str(), ignored);
        if (f == nullptr)
            continue;
        vesk_close(f);
        char name[VESK_BUF_SIZE];
        if (vesk_createsrcstr(name, VESK_SOURCE_FILE, nullptr, nullptr, full.c_str(), ignored) != 0)
            continue;
        std::string description = "File '" + full + "' on local host";
        vesk_device *d = new_device(name, description.c_str());
        if (d == nullptr) {
            format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc() failed");
            closedir(dir);
            vesk_freealldevs(head);
            return -1;
        }
        *tail = d;
        tail = &d->next;
    }
    closedir(dir);
    *list = head;
    return 0;
}

int list_local(vesk_device **list, char *errbuf)
{
    vesk_device *devices = nullptr;
    if (vesk_findalldevs(&devices, errbuf) != 0)
        return -1;
    if (devices == nullptr) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE,
                       "No interfaces found! Make sure libvesk/WinVesk is properly installed on the local machine.");
        return -1;
    }
    for (vesk_device *d = devices; d != nullptr; d = d->next) {
        char name[VESK_BUF_SIZE];
        if (vesk_createsrcstr(name, VESK_SOURCE_LOCAL, nullptr, nullptr, d->name, errbuf) != 0) {
            vesk_freealldevs(devices);
            return -1;
        }
        std::string description = std::string("Network adapter '") +
                                  ((d->description && d->description[0]) ? d->description : name) +
                                  "' on local host";
        char *new_name = strdup(name);
        char *new_description = strdup(description.c_str());
        if (new_name == nullptr || new_description == nullptr) {
            format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc() failed");
            free(new_name);
            free(new_description);
            vesk_freealldevs(devices);
            return -1;
        }
        free(d->name);
        free(d->description);
        d->name = new_name;
        d->description = new_description;
    }
    *list = devices;
    return 0;
}

} // namespace

extern "C" VESK_API vesk_sampling *vesk_setsampling(vesk_t *handle) { return &handle->sampling; }

extern "C" VESK_API vesk_t *vesk_open(const char *source, int snaplen, int flags, int read_timeout_ms,
                                      vesk_remote_auth *auth, char *errbuf)
{
    if (source_too_long(source, errbuf))
        return nullptr;
    int type = 0;
    char name[VESK_BUF_SIZE];
    if (vesk_parsesrcstr(source, &type, nullptr, nullptr, name, errbuf) != 0)
        return nullptr;
    switch (type) {
    case VESK_SOURCE_FILE:
        return vesk_open_offline(name, errbuf);
    case VESK_SOURCE_LOCAL:
        return open_local(name, snaplen, flags, read_timeout_ms, errbuf);
    case VESK_SOURCE_REMOTE:
        return vesk_open_remote(source, snaplen, flags, read_timeout_ms, auth, errbuf);
    default:
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, unsupported_text);
        return nullptr;
    }
}

extern "C" VESK_API int vesk_findalldevs_ex(const char *source, vesk_remote_auth *auth, vesk_device **list,
                                            char *errbuf)
{
    *list = nullptr;
    if (source_too_long(source, errbuf))
        return -1;
    int type = 0;
    char name[VESK_BUF_SIZE];
    if (vesk_parsesrcstr(source, &type, nullptr, nullptr, name, errbuf) != 0)
        return -1;
    switch (type) {
    case VESK_SOURCE_FILE:
        return list_files(name, list, errbuf);
    case VESK_SOURCE_LOCAL:
        return list_local(list, errbuf);
    case VESK_SOURCE_REMOTE:
        return rvesk_findalldevs(source, auth, list, errbuf);
    default:
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, unsupported_text);
        return -1;
    }
}
