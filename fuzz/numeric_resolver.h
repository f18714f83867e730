// Host names in fuzzed input must not turn into queries to the network: a
// target that includes this (once, in its one source file) resolves
// numeric addresses only, and looks up no name for an address. CI also
// runs every target in a network namespace of its own.
#ifndef FUZZ_NUMERIC_RESOLVER_H
#define FUZZ_NUMERIC_RESOLVER_H

#include <dlfcn.h>
#include <netdb.h>

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result)
{
    using real_fn = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    static real_fn real = reinterpret_cast<real_fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    struct addrinfo numeric {};
    if (hints != nullptr)
        numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    return real(node, service, &numeric, result);
}

extern "C" int getnameinfo(const struct sockaddr *address, socklen_t length, char *host, socklen_t host_length,
                           char *service, socklen_t service_length, int flags)
{
    using real_fn = int (*)(const struct sockaddr *, socklen_t, char *, socklen_t, char *, socklen_t, int);
    static real_fn real = reinterpret_cast<real_fn>(dlsym(RTLD_NEXT, "getnameinfo"));
    return real(address, length, host, host_length, service, service_length, flags | NI_NUMERICHOST);
}

extern "C" struct hostent *gethostbyname(const char *) { return nullptr; }
extern "C" struct hostent *gethostbyaddr(const void *, socklen_t, int) { return nullptr; }

#endif
