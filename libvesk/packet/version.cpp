// Version texts of the adapter layer.
#include "vesk/packet.h"

extern "C" {

char PacketLibraryVersion[64] = "";

const char *PacketGetVersion(void)
{
    return PacketLibraryVersion[0] != '\0' ? PacketLibraryVersion : "1.0.0.0";
}

}
