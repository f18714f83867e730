#include "platform/service-manager.h"

#include <errno.h>
#include <stdlib.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/error-text.h"
#include "platform/module-loader.h"
#include "platform/npf-driver.h"

struct scm_manager {
    uint32_t access;
};

struct scm_service {
    std::string name;
    uint32_t access;
};

namespace {

struct service_record {
    std::string display_name;
    uint32_t type = 0, start_type = 0, error_control = 0;
    std::string binary_path;
    uint32_t state = SERVICE_STOPPED;
};

struct casefold_less {
    bool operator()(const std::string &a, const std::string &b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

std::mutex services_lock;

std::map<std::string, service_record, casefold_less> &services()
{
    // The packet driver comes installed (demand start, stopped).
    static std::map<std::string, service_record, casefold_less> table = [] {
        std::map<std::string, service_record, casefold_less> t;
        service_record npf;
        npf.display_name = "WinVesk Packet Driver (NPF)";
        npf.type = SERVICE_KERNEL_DRIVER;
        npf.start_type = SERVICE_DEMAND_START;
        npf.error_control = SERVICE_ERROR_NORMAL;
        npf.binary_path = "system32\\drivers\\NPF.sys";
        t["NPF"] = npf;
        return t;
    }();
    return table;
}

} // namespace

extern "C" scm_manager *scm_open_manager(uint32_t access)
{
    auto *manager = new (std::nothrow) scm_manager{access};
    if (manager == nullptr)
        platform_set_last_error(ENOMEM);
    return manager;
}

extern "C" void scm_close_manager(scm_manager *manager) { delete manager; }

extern "C" scm_service *scm_create_service(scm_manager *manager, const char *name, const char *display_name,
                                           uint32_t access, uint32_t type, uint32_t start_type,
                                           uint32_t error_control, const char *binary_path)
{
    if (manager == nullptr || name == nullptr || name[0] == '\0') {
        platform_set_last_error(EINVAL);
        return nullptr;
    }
    if ((manager->access & SC_MANAGER_CREATE_SERVICE) == 0) {
        platform_set_last_error(EACCES);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(services_lock);
    auto &table = services();
    if (table.count(name) != 0) {
        platform_set_last_error(ERROR_SERVICE_EXISTS);
        return nullptr;
    }
    service_record record;
    record.display_name = display_name != nullptr ? display_name : name;
    record.type = type;
    record.start_type = start_type;
    record.error_control = error_control;
    record.binary_path = binary_path != nullptr ? binary_path : "";
    table[name] = record;
    auto *service = new (std::nothrow) scm_service{name, access};
    if (service == nullptr)
        platform_set_last_error(ENOMEM);
    return service;
}

extern "C" scm_service *scm_open_service(scm_manager *manager, const char *name, uint32_t access)
{
    if (manager == nullptr || name == nullptr) {
        platform_set_last_error(EINVAL);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(services_lock);
    if (services().count(name) == 0) {
        platform_set_last_error(ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    auto *service = new (std::nothrow) scm_service{name, access};
    if (service == nullptr)
        platform_set_last_error(ENOMEM);
    return service;
}

extern "C" void scm_close_service(scm_service *service) { delete service; }

extern "C" int scm_query_state(scm_service *service, uint32_t *state)
{
    if (service == nullptr || (service->access & SERVICE_QUERY_STATUS) == 0) {
        platform_set_last_error(service == nullptr ? EINVAL : EACCES);
        return 0;
    }
    std::lock_guard<std::mutex> hold(services_lock);
    auto where = services().find(service->name);
    if (where == services().end()) {
        platform_set_last_error(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    *state = where->second.state;
    return 1;
}

extern "C" int scm_start_service(scm_service *service)
{
    if (service == nullptr || (service->access & SERVICE_START) == 0) {
        platform_set_last_error(service == nullptr ? EINVAL : EACCES);
        return 0;
    }
    std::lock_guard<std::mutex> hold(services_lock);
    auto where = services().find(service->name);
    if (where == services().end()) {
        platform_set_last_error(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    if (where->second.state == SERVICE_RUNNING) {
        platform_set_last_error(ERROR_SERVICE_ALREADY_RUNNING);
        return 0;
    }
    where->second.state = SERVICE_RUNNING;
    return 1;
}

extern "C" int scm_stop_service(scm_service *service)
{
    if (service == nullptr || (service->access & SERVICE_STOP) == 0) {
        platform_set_last_error(service == nullptr ? EINVAL : EACCES);
        return 0;
    }
    std::lock_guard<std::mutex> hold(services_lock);
    auto where = services().find(service->name);
    if (where == services().end()) {
        platform_set_last_error(ERROR_SERVICE_DOES_NOT_EXIST);
        return 0;
    }
    if (where->second.state != SERVICE_RUNNING) {
        platform_set_last_error(ERROR_SERVICE_NOT_ACTIVE);
        return 0;
    }
    where->second.state = SERVICE_STOPPED;
    return 1;
}

extern "C" int scm_service_installed(const char *name)
{
    std::lock_guard<std::mutex> hold(services_lock);
    return name != nullptr && services().count(name) != 0;
}

extern "C" int scm_service_running(const char *name)
{
    std::lock_guard<std::mutex> hold(services_lock);
    auto where = services().find(name != nullptr ? name : "");
    return where != services().end() && where->second.state == SERVICE_RUNNING;
}

extern "C" int scm_system_file_path(const char *relative, char *path, size_t size)
{
    if (relative == nullptr || strcasecmp(relative, "drivers\\NPF.sys") != 0)
        return 0;
    return module_path_of(reinterpret_cast<const void *>(&npf_device_open), path, static_cast<unsigned>(size));
}
