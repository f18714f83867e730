// Our registry: the keys of the local machine that the adapter layer reads,
// answered from the kernel's view of the network interfaces (rtnetlink, in
// the caller's network namespace) and from the service manager:
//   SYSTEM\CurrentControlSet\Control\Class\{4D36E972-E325-11CE-BFC1-08002BE10318}
//       one subkey per interface ("0000" ...): ComponentId, Linkage\Export
//   SYSTEM\CurrentControlSet\Services\Tcpip\Linkage: bind
//   SYSTEM\CurrentControlSet\Services\Tcpip\Parameters\Interfaces\<name>:
//       EnableDHCP, UseZeroBroadcast, IPAddress, SubnetMask
//   SYSTEM\CurrentControlSet\Services\<service>: for installed services
// Key names compare without regard to case; texts are 8-bit.
#ifndef PLATFORM_REGISTRY_H
#define PLATFORM_REGISTRY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct registry_key registry_key;

// Each returns 0 or an error number: ENOENT for a missing key or value,
// ENOBUFS when the caller's buffer is too small (the size then says what is
// needed), ENODATA past the last subkey.
int registry_open(const char *path, registry_key **key);
int registry_open_subkey(registry_key *key, const char *name, registry_key **subkey);
void registry_close(registry_key *key);
int registry_enum_subkey(registry_key *key, uint32_t index, char *name, size_t size);
// Texts: *size is the buffer size in bytes; on return the bytes stored (or
// needed), the terminator included.
int registry_query_string(registry_key *key, const char *value, char *buffer, size_t *size);
// Multi-strings: the texts one after another, each with its NUL, then one
// more NUL.
int registry_query_multi_string(registry_key *key, const char *value, char *buffer, size_t *size);
int registry_query_dword(registry_key *key, const char *value, uint32_t *result);

#ifdef __cplusplus
}
#endif

#endif
