// Running the built program, and reading and writing small capture files,
// for the end-to-end tests.
#ifndef TESTS_QUILLON_FRONTEND_RUN_HELPERS_H
#define TESTS_QUILLON_FRONTEND_RUN_HELPERS_H

#include <stdint.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace frontend_test {

// Every wait of these tests is bounded: a program that hangs or never
// opens its input fails the test with what it printed, instead of holding
// the run until ctest's own time-out.
constexpr int EXIT_LIMIT_MS = 30000; // a run of quillon, from start to exit
constexpr int STEP_LIMIT_MS = 10000; // one step: a FIFO's reader, a count reached

struct run_result {
    int status = -1;    // exit status, or 128 + signal
    std::string out;    // standard output
    std::string err;    // standard error
};

// A fresh directory under the build tree, removed at destruction.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    std::string file(const std::string &name) const { return path + "/" + name; }
    std::vector<std::string> names() const; // sorted
};

// Runs QUILLON_BIN with the arguments (TZ=UTC, POSIXLY_CORRECT unset);
// standard input from `input_file` when given, else /dev/null.
run_result run_quillon(const std::vector<std::string> &args, const std::string &input_file = "",
                       const std::vector<std::string> &extra_env = {});

// The same with standard output written to `out_path` (read back after).
run_result run_quillon_with_stdout(const std::vector<std::string> &args,
                                   const std::string &out_path);

// The same, started in the background; finish with wait_quillon.
struct running {
    pid_t pid = -1;
    std::string out_path, err_path;
};
running start_quillon(const std::vector<std::string> &args, const std::string &dir);
// Waits up to EXIT_LIMIT_MS for the program to end; past that it is killed
// (status 128 + SIGKILL) and a line saying so ends `err`.
run_result wait_quillon(const running &r);

// Opens a FIFO for writing, waiting up to `ms` for its reader (or until
// *stop is set); -1 when no reader came.
int open_fifo_for_writing(const std::string &path, int ms, const std::atomic<bool> *stop = nullptr);
// Polls `done` every 10 ms for up to `ms`; whether it held.
template <typename F> bool wait_until(F done, int ms);
int64_t monotonic_ms();
void sleep_ms(int ms);
// Started with standard output on a new pseudo-terminal, whose master side
// is returned in *master (the caller reads and closes it).
running start_quillon_on_terminal(const std::vector<std::string> &args, const std::string &dir,
                                  int *master);

// One record of a classic capture file.
struct record {
    uint32_t seconds = 0, fraction = 0, captured = 0, wire = 0;
    std::string bytes;
    bool operator==(const record &o) const
    {
        return seconds == o.seconds && fraction == o.fraction && captured == o.captured &&
               wire == o.wire && bytes == o.bytes;
    }
};

struct capture {
    uint32_t link_type = 0, snaplen = 0;
    std::vector<record> records;
    bool ok = false;
};

capture read_capture(const std::string &path);
std::string capture_header(uint32_t link_type, uint32_t snaplen);
std::string record_bytes(const record &r);
// `count` Ethernet frames of `size` bytes, one second apart from `start`.
std::vector<record> make_records(int count, int size, uint32_t start);
void write_capture(const std::string &path, const std::vector<record> &records,
                   uint32_t link_type = 1);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
std::string data_file(const std::string &name); // a committed fixture
std::vector<std::string> lines_of(const std::string &text);
// The lines that start a packet (dump lines start with a tab).
std::vector<std::string> packet_lines(const std::string &text);

template <typename F> bool wait_until(F done, int ms)
{
    int64_t end = monotonic_ms() + ms;
    while (!done()) {
        if (monotonic_ms() >= end)
            return false;
        sleep_ms(10);
    }
    return true;
}

} // namespace frontend_test

#endif
