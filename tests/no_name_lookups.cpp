// Linked into every test program: the C library's name lookups are
// replaced by ones that fail the running test and answer "not found", so
// that no test asks the machine's name server anything (its answers would
// change what a test prints, and the question leaves the machine). A test
// that prints names installs its own resolver (set_name_resolver) or
// reads its own hosts and ethers files. Numeric texts, which need no name
// server, still go to the C library. Each replacement is weak: a test
// program with a resolver of its own (fixed names) defines the call itself.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>

#include <string>

#include <gtest/gtest.h>

namespace {

void refuse(const std::string &call)
{
    // Also on standard error: a forked child's failure reaches no report.
    fprintf(stderr, "a test looked a name up through the system: %s\n", call.c_str());
    ADD_FAILURE() << "a test looked a name up through the system: " << call
                  << " (print numerically or give the test its own names)";
}

std::string address_text(int family, const void *addr)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (addr != nullptr)
        inet_ntop(family, addr, text, sizeof text);
    return text;
}

bool numeric_text(const char *name)
{
    unsigned char a[sizeof(in6_addr)];
    return name == nullptr || inet_pton(AF_INET, name, a) == 1 || inet_pton(AF_INET6, name, a) == 1;
}

template <typename F> F next(const char *name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

} // namespace

extern "C" {

#define WEAK __attribute__((weak))

WEAK struct hostent *gethostbyaddr(const void *addr, socklen_t len, int type)
{
    (void)len;
    refuse("gethostbyaddr(" + address_text(type, addr) + ")");
    h_errno = HOST_NOT_FOUND;
    return nullptr;
}

WEAK int gethostbyaddr_r(const void *addr, socklen_t len, int type, struct hostent *ret, char *buf,
                    size_t buflen, struct hostent **result, int *h_errnop)
{
    (void)len, (void)ret, (void)buf, (void)buflen;
    refuse("gethostbyaddr_r(" + address_text(type, addr) + ")");
    *result = nullptr;
    *h_errnop = HOST_NOT_FOUND;
    return 0;
}

WEAK struct hostent *gethostbyname(const char *name)
{
    refuse(std::string("gethostbyname(") + (name ? name : "") + ")");
    h_errno = HOST_NOT_FOUND;
    return nullptr;
}

WEAK struct hostent *gethostbyname2(const char *name, int af)
{
    (void)af;
    refuse(std::string("gethostbyname2(") + (name ? name : "") + ")");
    h_errno = HOST_NOT_FOUND;
    return nullptr;
}

WEAK int gethostbyname_r(const char *name, struct hostent *ret, char *buf, size_t buflen,
                    struct hostent **result, int *h_errnop)
{
    (void)ret, (void)buf, (void)buflen;
    refuse(std::string("gethostbyname_r(") + (name ? name : "") + ")");
    *result = nullptr;
    *h_errnop = HOST_NOT_FOUND;
    return 0;
}

WEAK int gethostbyname2_r(const char *name, int af, struct hostent *ret, char *buf, size_t buflen,
                     struct hostent **result, int *h_errnop)
{
    (void)af, (void)ret, (void)buf, (void)buflen;
    refuse(std::string("gethostbyname2_r(") + (name ? name : "") + ")");
    *result = nullptr;
    *h_errnop = HOST_NOT_FOUND;
    return 0;
}

WEAK int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                struct addrinfo **res)
{
    typedef int (*real_t)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    if (!numeric_text(node) && (hints == nullptr || (hints->ai_flags & AI_NUMERICHOST) == 0)) {
        refuse(std::string("getaddrinfo(") + node + ")");
        return EAI_NONAME;
    }
    static real_t real = next<real_t>("getaddrinfo");
    return real(node, service, hints, res);
}

WEAK int getnameinfo(const struct sockaddr *sa, socklen_t salen, char *host, socklen_t hostlen, char *serv,
                socklen_t servlen, int flags)
{
    typedef int (*real_t)(const struct sockaddr *, socklen_t, char *, socklen_t, char *, socklen_t, int);
    // Only an IPv4 or IPv6 address is asked of a name server (the C
    // library refuses other families itself).
    if (host != nullptr && hostlen != 0 && (flags & NI_NUMERICHOST) == 0 && sa != nullptr &&
        (sa->sa_family == AF_INET || sa->sa_family == AF_INET6)) {
        const void *addr = sa->sa_family == AF_INET
                               ? (const void *)&reinterpret_cast<const sockaddr_in *>(sa)->sin_addr
                               : (const void *)&reinterpret_cast<const sockaddr_in6 *>(sa)->sin6_addr;
        refuse("getnameinfo(" + address_text(sa->sa_family, addr) + ")");
        return EAI_NONAME;
    }
    static real_t real = next<real_t>("getnameinfo");
    return real(sa, salen, host, hostlen, serv, servlen, flags);
}

} // extern "C"
