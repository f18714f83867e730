// Depth of nested printers.
#include "engine/nesting.h"

namespace {
int depth;
} // namespace

const char nesting_marker[] = "[|nesting too deep]";

nesting_guard::nesting_guard()
{
    depth++;
    ok_ = depth <= PRINT_NESTING_LIMIT;
}

nesting_guard::~nesting_guard() { depth--; }

int print_nesting_depth(void) { return depth; }
