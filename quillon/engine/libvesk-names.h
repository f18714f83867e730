// Link-type names from the capture library.
#ifndef QUILLON_ENGINE_LIBVESK_NAMES_H
#define QUILLON_ENGINE_LIBVESK_NAMES_H

// The short name ("EN10MB") and description of a link type, or null when
// the library has none.
const char *datalink_name(int link_type);
const char *datalink_description(int link_type);

#endif
