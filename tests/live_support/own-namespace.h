// The first step of the live printer tests' set-up: this process into a
// network namespace of its own, where it makes its links with ip(8).
#ifndef TESTS_LIVE_SUPPORT_OWN_NAMESPACE_H
#define TESTS_LIVE_SUPPORT_OWN_NAMESPACE_H

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace live_gate {

// This process into a new network namespace (root only); false and why.
inline bool own_network_namespace(std::string &why)
{
    if (geteuid() != 0) {
        why = "needs root";
        return false;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        why = std::string("unshare: ") + strerror(errno);
        return false;
    }
    return true;
}

} // namespace live_gate

#endif
