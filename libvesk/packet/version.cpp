// Version texts of the adapter layer and of the packet driver.
#include <string.h>

#include <mutex>

#include "packet/packet-int.h"
#include "platform/service-manager.h"

#ifndef VESK_FILE_VERSION
#define VESK_FILE_VERSION "1.0.0.0"
#endif

// The file's version resource, read back by read_file_version.
__attribute__((used, section(".vesk_version"))) static const char file_version_resource[] = VESK_FILE_VERSION;

extern "C" {

char PacketLibraryVersion[64] = "";

const char *PacketGetVersion(void)
{
    if (PacketLibraryVersion[0] == '\0') {
        strncpy(PacketLibraryVersion, "1.0.0.0", sizeof PacketLibraryVersion - 1);
        PacketLibraryVersion[sizeof PacketLibraryVersion - 1] = '\0';
    }
    return PacketLibraryVersion;
}

const char *PacketGetDriverVersion(void)
{
    static char driver_version[64];
    static std::once_flag once;
    std::call_once(once, [] {
        char path[4096];
        if (!scm_system_file_path("drivers\\NPF.sys", path, sizeof path) ||
            !read_file_version(path, driver_version, sizeof driver_version))
            driver_version[0] = '\0';
    });
    return driver_version;
}

}
