// Depth of printers that can hold themselves: IP in IP, IPv6 in IPv4, a
// tunnel carrying IP, an ICMP error quoting a datagram. One packet can nest
// such headers thousands of times; past a few dozen levels the printers
// stop with a marker instead of running the stack out.
//
//     nesting_guard depth;
//     if (!depth.ok()) {
//         out("%s", nesting_marker);
//         return;
//     }
//
// The depth counts the guards alive now (printing is single-threaded), so
// every return unwinds it.
#ifndef QUILLON_ENGINE_NESTING_H
#define QUILLON_ENGINE_NESTING_H

// Levels a packet may nest; the guard of one more refuses.
#define PRINT_NESTING_LIMIT 32

// What a refused printer prints.
extern const char nesting_marker[];

class nesting_guard {
  public:
    nesting_guard();
    ~nesting_guard();
    nesting_guard(const nesting_guard &) = delete;
    nesting_guard &operator=(const nesting_guard &) = delete;

    // The level is within the limit.
    bool ok() const { return ok_; }

  private:
    bool ok_;
};

// Guards alive now.
int print_nesting_depth(void);

#endif
