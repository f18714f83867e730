/* Primitives of the filter language that the code generator does not build
 * yet. Each ends the compilation with a message naming what is missing, so
 * no filter ever compiles into a program that tests something else. Entries
 * leave this file as their real builders arrive.
 *
 * input: the grammar's calls; output: compile_error, always. */
#include "filter/gencode-prims.h"

namespace {

[[noreturn]] void missing(compile_context *cx, const char *what)
{
    compile_error(cx, "%s is not supported yet", what);
}

} // namespace




code_block *build_geneve_test(compile_context *cx, int64_t) { missing(cx, "'geneve'"); }

