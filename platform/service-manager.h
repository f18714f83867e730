// Our service manager. The packet driver runs inside the process, so its
// "service" is a record of this process: installed, stopped until started,
// and stoppable. Device opens check that it runs.
#ifndef PLATFORM_SERVICE_MANAGER_H
#define PLATFORM_SERVICE_MANAGER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Service states.
#define SERVICE_STOPPED 1
#define SERVICE_RUNNING 4

// Access rights.
#define SC_MANAGER_CONNECT 0x0001
#define SC_MANAGER_CREATE_SERVICE 0x0002
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004
#define SC_MANAGER_ALL_ACCESS 0xF003F
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_ALL_ACCESS 0xF01FF

// Service kinds and start types.
#define SERVICE_KERNEL_DRIVER 0x00000001
#define SERVICE_DEMAND_START 3
#define SERVICE_ERROR_NORMAL 1

// Error numbers of this layer, as our errno values.
#define ERROR_SERVICE_EXISTS EEXIST
#define ERROR_ALREADY_EXISTS EEXIST
#define ERROR_SERVICE_ALREADY_RUNNING EALREADY
#define ERROR_SERVICE_DOES_NOT_EXIST ENOENT
#define ERROR_SERVICE_NOT_ACTIVE ESRCH

typedef struct scm_manager scm_manager;
typedef struct scm_service scm_service;

// NULL with the last error set on failure.
scm_manager *scm_open_manager(uint32_t access);
void scm_close_manager(scm_manager *manager);

scm_service *scm_create_service(scm_manager *manager, const char *name, const char *display_name,
                                uint32_t access, uint32_t type, uint32_t start_type,
                                uint32_t error_control, const char *binary_path);
scm_service *scm_open_service(scm_manager *manager, const char *name, uint32_t access);
void scm_close_service(scm_service *service);

// Non-zero on success; failures set the last error.
int scm_query_state(scm_service *service, uint32_t *state);
int scm_start_service(scm_service *service);
int scm_stop_service(scm_service *service);

// Whether a service of that name is installed, and whether it runs.
int scm_service_installed(const char *name);
int scm_service_running(const char *name);

// Full path of a file given relative to the system folder, for example
// "drivers\\NPF.sys"; the packet driver's file is the module that holds
// it. 0 when there is no such file.
int scm_system_file_path(const char *relative, char *path, size_t size);

#ifdef __cplusplus
}
#endif

#endif
