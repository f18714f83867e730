// The gate of the tests that need a network namespace of their own. Without
// root they cannot run at all and skip; as root a set-up that fails (no
// unshare, ip(8) missing or refusing) is a fault of the machine or of the
// code and fails the test, so that CI never reports a skipped suite as a
// pass.
#ifndef TESTS_LIVE_SUPPORT_GATE_H
#define TESTS_LIVE_SUPPORT_GATE_H

#include <unistd.h>

#include <gtest/gtest.h>

namespace live_gate {

inline bool running_as_root() { return geteuid() == 0; }

} // namespace live_gate

// Skips (not root) or fails (root) with `why` and leaves the test body.
#define LIVE_SETUP_FAILED(why)                                           \
    do {                                                                 \
        if (!live_gate::running_as_root())                               \
            GTEST_SKIP() << (why);                                       \
        GTEST_FAIL() << "set-up failed as root: " << (why);              \
    } while (0)

#endif
