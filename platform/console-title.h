// The console window's title: on a terminal, its title escape sequence.
#ifndef PLATFORM_CONSOLE_TITLE_H
#define PLATFORM_CONSOLE_TITLE_H

#ifdef __cplusplus
extern "C" {
#endif

// Sets the title of the terminal on standard output; does nothing when
// standard output is not a terminal. Returns 1 when the title was written,
// else 0.
int platform_set_console_title(const char *title);

// 1 when there is a title to set (standard output is a terminal), else 0.
int platform_console_has_title(void);

#ifdef __cplusplus
}
#endif

#endif
