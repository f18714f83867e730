/* Interface of the filter grammar to the compile driver, and the small
 * name tables its actions share.
 *
 * input: a scanner made by vesk_lex_init_extra; output: cx->root (through
 * finish_filter) or nothing for an empty filter; failures end the
 * compilation through compile_error. */
#ifndef VESK_FILTER_GRAMMAR_INT_H
#define VESK_FILTER_GRAMMAR_INT_H

#include "filter/gencode.h"

/* 0 when the whole input was one filter; errors do not return. */
int parse_filter(void *scanner, compile_context *cx);

/* {value, name} rows ended by a row whose name is null. */
struct value_name {
    int value;
    const char *name;
};
/* Value of the first row whose name equals name, ignoring case; -1. */
int value_of_name(const char *name, const value_name *table);

/* The parser's error report ("syntax error", "memory exhausted"). */
[[noreturn]] void parser_error_hook(compile_context *cx, const char *message);

#endif
