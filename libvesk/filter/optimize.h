/* The optimiser of the filter compiler.
 *
 * input: the block graph at compile_context.root (after finish_filter);
 * output: the same graph, rewritten in place, possibly with a new root;
 * entry point: optimize_filter. */
#ifndef VESK_FILTER_OPTIMIZE_H
#define VESK_FILTER_OPTIMIZE_H

#include "filter/gencode.h"

/* Optimises the graph at cx->root; may replace cx->root. Failures
   ("malloc", "division by zero", "modulus by zero") end the compilation
   through compile_error. Debug output at optimizer_debug_level 2. */
void optimize_filter(compile_context *cx);

#endif
