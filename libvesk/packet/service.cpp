// The packet driver's service, as the adapter layer handles it.
#include <stdio.h>

#include "packet/packet-int.h"
#include "platform/error-text.h"
#include "platform/registry.h"
#include "platform/service-manager.h"

namespace {

const char service_name[] = "NPF";
const char service_display_name[] = "WinVesk Packet Driver (NPF)";
const char service_file[] = "system32\\drivers\\NPF.sys";

bool service_key_present()
{
    char path[256];
    snprintf(path, sizeof path, "SYSTEM\\CurrentControlSet\\Services\\%s", service_name);
    registry_key *key = nullptr;
    if (registry_open(path, &key) != 0)
        return false;
    registry_close(key);
    return true;
}

// Starts the service unless it runs; 0 when starting failed with a real
// error (left as the last error).
int start_if_needed(scm_service *service, bool query)
{
    uint32_t state = 0;
    if (query && scm_query_state(service, &state) && state == SERVICE_RUNNING)
        return 1;
    if (scm_start_service(service))
        return 1;
    int code = platform_last_error();
    if (code == ERROR_SERVICE_ALREADY_RUNNING || code == ERROR_ALREADY_EXISTS)
        return 1;
    return 0;
}

} // namespace

int npf_create_service(void)
{
    scm_manager *manager = scm_open_manager(SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr)
        return 0;
    scm_service *service =
        scm_create_service(manager, service_name, service_display_name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, service_file);
    int code = 0;
    int ok = 1;
    if (service == nullptr) {
        code = platform_last_error();
        ok = code == ERROR_SERVICE_EXISTS;
        if (ok)
            code = 0;
    }
    scm_close_service(service);
    scm_close_manager(manager);
    platform_set_last_error(code);
    return ok;
}

int npf_ensure_service(void)
{
    scm_manager *manager = scm_open_manager(SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
    if (manager == nullptr)
        return 1; // its error is remembered; the device open decides
    bool key_missing = !service_key_present();
    bool created = true;
    if (key_missing)
        created = npf_create_service() != 0;
    int result = 1;
    if (created) {
        scm_service *service = scm_open_service(manager, service_name, SERVICE_START | SERVICE_QUERY_STATUS);
        if (service != nullptr) {
            result = start_if_needed(service, true);
            scm_close_service(service);
        }
    } else if (key_missing && npf_create_service()) {
        scm_service *service = scm_open_service(manager, service_name, SERVICE_START);
        if (service != nullptr) {
            result = start_if_needed(service, false);
            scm_close_service(service);
        }
    }
    int code = platform_last_error();
    scm_close_manager(manager);
    platform_set_last_error(code);
    return result;
}

extern "C" int PacketStopDriver(void)
{
    scm_manager *manager = scm_open_manager(SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr)
        return 0;
    int result = 0;
    scm_service *service = scm_open_service(manager, service_name, SERVICE_ALL_ACCESS);
    if (service != nullptr) {
        result = scm_stop_service(service);
        scm_close_service(service);
    }
    int code = platform_last_error();
    scm_close_manager(manager);
    platform_set_last_error(code);
    return result;
}
