// Printing without -n in a test: host names come from a resolver that
// knows none, so addresses print as numbers and nothing is asked of the
// machine's name server (a lookup through the system fails the test).
//
//     no_host_names names; // for the scope
//     o.numeric = 0;        // protocol and port names, numeric hosts
#ifndef TESTS_PRINTER_SUPPORT_NO_HOST_NAMES_H
#define TESTS_PRINTER_SUPPORT_NO_HOST_NAMES_H

#include <stddef.h>
#include <stdint.h>

#include "engine/addrtoname.h"

struct no_host_names {
    name_resolver old;
    no_host_names()
    {
        name_resolver none = {unknown, unknown};
        old = set_name_resolver(&none);
    }
    ~no_host_names() { set_name_resolver(&old); }
    no_host_names(const no_host_names &) = delete;
    no_host_names &operator=(const no_host_names &) = delete;

  private:
    static int unknown(const uint8_t *, char *, size_t) { return 0; }
};

#endif
