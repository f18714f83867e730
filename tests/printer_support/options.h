// The options of one print in the tests, written as the command line's
// flags would set them, each a call named after its flag:
//
//     print_packet(1, frame, opts().e().v(2))      // -e -vv
//     print_packet(12, packet, opts().v(c.v).K())  // -v as the case says, -K
//     print_packet(12, packet, opts().T(PACKET_TYPE_CNFP).n(0)) // -T, names
//
// A flag's count or value is its argument (one by default); an option not
// called keeps packet_options' value (-n on, everything else off).
#ifndef TESTS_PRINTER_SUPPORT_OPTIONS_H
#define TESTS_PRINTER_SUPPORT_OPTIONS_H

#include <stdlib.h>
#include <time.h>

#include "printer_support/packet.h"

// Each call returns a changed copy, so that a reference bound to the
// result (const packet_options &o = opts().v(2)) holds it.
struct opts : packet_options {
    opts e(int n = 1) const { return with(&opts::print_link_header, n); } // -e
    opts n(int on = 1) const { return with(&opts::numeric, on); }         // -n (0: names)
    opts q(int n = 1) const { return with(&opts::quiet, n); }             // -q
    opts v(int n = 1) const { return with(&opts::verbose, n); }           // -v, -vv ...
    opts K(int n = 1) const { return with(&opts::no_checksum_verify, n); } // -K
    opts S(int n = 1) const { return with(&opts::absolute_tcp_seq, n); }  // -S
    opts H(int n = 1) const { return with(&opts::mesh_header, n); }       // -H
    opts T(int type) const { return with(&opts::packet_type, type); }     // -T
    opts M(const char *secret) const                                      // -M
    {
        opts o = *this;
        o.sig_secret = secret;
        return o;
    }
    // Times printed from inside packets in UTC: sets TZ for the process.
    opts utc() const
    {
        setenv("TZ", "UTC", 1);
        tzset();
        return *this;
    }

  private:
    opts with(int packet_options::*field, int value) const
    {
        opts o = *this;
        o.*field = value;
        return o;
    }
};

#endif
