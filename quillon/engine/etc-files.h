// Readers of the services and ethers files of the etc directory.
#ifndef QUILLON_ENGINE_ETC_FILES_H
#define QUILLON_ENGINE_ETC_FILES_H

#include <stddef.h>
#include <stdint.h>

#define SERVICE_MAX_ALIASES 34

// One services entry; its texts point into the reader's line buffer and
// are overwritten by the next read.
struct service_entry {
    char *name;                              // service name
    char *aliases[SERVICE_MAX_ALIASES + 1];  // null-terminated
    uint16_t port;                           // network order
    char *protocol;                          // "tcp", "udp", ...
};

// The services file: "services" in the current directory when there is
// one, else the etc directory's.
void services_path(char *buf, size_t size);

// The next valid entry (opening the file on first use), or null at the end
// or when the file cannot be opened.
service_entry *read_service_entry(void);
void close_services(void);

// 0 and the name (buffer of at least 128 bytes) when the ethers file names
// the address; 1 otherwise. The file is loaded on the first call only.
int ether_ntohost(char *name, const uint8_t *addr);
// Loads the ethers file: 1 when it was opened, 0 when not.
int init_ethers(void);

// Forgets the loaded ethers list (for tests that change the file).
void reset_ethers(void);

#endif
