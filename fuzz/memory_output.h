// The analyser's own output path, into memory. While a `memory_output`
// lives, standard output is an unbuffered stream of ours: the default hooks
// and the direct path of printer_out and text_out expand every format and
// hand over every text as they do on a terminal, so a "%s" given an
// unterminated text or an argument of the wrong type is seen by the
// sanitizers, and so is a text written with a length past its end (the
// stream hands each write straight to `append`, whose copy is checked).
// Output never holds a NUL byte (a text is printed up to its first one, as
// "%s" prints it): one written is a fault of the output path, and ends the
// run. What was printed is dropped at the end.
#ifndef FUZZ_MEMORY_OUTPUT_H
#define FUZZ_MEMORY_OUTPUT_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

class memory_output {
public:
    memory_output() : saved_(stdout)
    {
        cookie_io_functions_t io{};
        io.write = append;
        stream_ = fopencookie(&text_, "w", io);
        if (stream_ == nullptr)
            return;
        setvbuf(stream_, nullptr, _IONBF, 0);
        stdout = stream_;
    }
    ~memory_output()
    {
        if (stream_ != nullptr) {
            stdout = saved_;
            fclose(stream_);
        }
    }
    memory_output(const memory_output &) = delete;
    memory_output &operator=(const memory_output &) = delete;

private:
    static ssize_t append(void *cookie, const char *bytes, size_t length)
    {
        if (memchr(bytes, '\0', length) != nullptr) {
            fprintf(stderr, "output holds a NUL byte\n");
            abort();
        }
        std::string &text = *static_cast<std::string *>(cookie);
        size_t at = text.size();
        text.resize(at + length);
        memcpy(&text[at], bytes, length);
        return (ssize_t)length;
    }

    FILE *saved_;
    FILE *stream_ = nullptr;
    std::string text_;
};

#endif
