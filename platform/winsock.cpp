#include "platform/winsock.h"

extern "C" int platform_socket_startup(int, int)
{
    return 0;
}

extern "C" void platform_socket_cleanup(void) {}
