// Link-type names from the capture library.
#include "engine/libvesk-names.h"

#include "vesk.h"

const char *datalink_name(int link_type) { return vesk_datalink_val_to_name(link_type); }

const char *datalink_description(int link_type)
{
    return vesk_datalink_val_to_description(link_type);
}
