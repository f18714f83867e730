// Running the built program, and small capture files, for the tests.
#include "run_helpers.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

namespace frontend_test {

namespace {

std::atomic<int> dir_counter{0};

void remove_tree(const std::string &path)
{
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = path + "/" + name;
        struct stat st;
        if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            remove_tree(full);
        else
            unlink(full.c_str());
    }
    closedir(d);
    rmdir(path.c_str());
}

pid_t spawn(const std::vector<std::string> &args, const std::string &input_file,
            const std::string &out_path, const std::string &err_path,
            const std::vector<std::string> &extra_env, int out_fd = -1)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int in = open(input_file.empty() ? "/dev/null" : input_file.c_str(), O_RDONLY);
    int out = out_fd >= 0 ? out_fd : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0)
        _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setenv("TZ", "UTC", 1);
    unsetenv("POSIXLY_CORRECT");
    // Under the leak checker: the MIB library's own block is not ours.
    std::string lsan = "suppressions=" + std::string(TEST_SOURCE_DIR) + "/quillon_frontend/lsan.supp:print_suppressions=0";
    if (const char *old = getenv("LSAN_OPTIONS"))
        lsan = std::string(old) + ":" + lsan;
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    for (const std::string &e : extra_env)
        putenv(strdup(e.c_str()));
    // A clean signal state: the default SIGINT action, nothing blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(QUILLON_BIN));
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUILLON_BIN, argv.data());
    _exit(127);
}

// The exit status; a program still running after EXIT_LIMIT_MS is killed
// and *killed set.
int wait_status(pid_t pid, bool *killed = nullptr)
{
    int status = 0;
    int64_t end = monotonic_ms() + EXIT_LIMIT_MS;
    for (;;) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            break;
        if (got < 0 && errno != EINTR)
            return -1;
        if (monotonic_ms() >= end) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (killed != nullptr)
                *killed = true;
            break;
        }
        sleep_ms(5);
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

uint32_t le32(const std::string &s, size_t at)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

void put32(std::string &s, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
}

} // namespace

temp_dir::temp_dir()
{
    path = std::string(BUILD_DIR) + "/tmp-frontend-" + std::to_string(getpid()) + "-" +
           std::to_string(dir_counter++);
    remove_tree(path);
    mkdir(path.c_str(), 0755);
}

temp_dir::~temp_dir() { remove_tree(path); }

std::vector<std::string> temp_dir::names() const
{
    std::vector<std::string> result;
    DIR *d = opendir(path.c_str());
    if (d == nullptr)
        return result;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            result.push_back(name);
    }
    closedir(d);
    std::sort(result.begin(), result.end());
    return result;
}

run_result run_quillon(const std::vector<std::string> &args, const std::string &input_file,
                       const std::vector<std::string> &extra_env)
{
    temp_dir dir;
    running r;
    r.out_path = dir.file("stdout");
    r.err_path = dir.file("stderr");
    r.pid = spawn(args, input_file, r.out_path, r.err_path, extra_env);
    return wait_quillon(r);
}

run_result run_quillon_with_stdout(const std::vector<std::string> &args,
                                   const std::string &out_path)
{
    temp_dir dir;
    running r;
    r.out_path = out_path;
    r.err_path = dir.file("stderr");
    r.pid = spawn(args, "", r.out_path, r.err_path, {});
    run_result result;
    bool killed = false;
    result.status = wait_status(r.pid, &killed);
    result.err = read_file(r.err_path);
    if (killed)
        result.err += "[the test killed quillon: still running after " + std::to_string(EXIT_LIMIT_MS / 1000) + " s]\n";
    return result;
}

running start_quillon(const std::vector<std::string> &args, const std::string &dir)
{
    running r;
    r.out_path = dir + "/stdout";
    r.err_path = dir + "/stderr";
    r.pid = spawn(args, "", r.out_path, r.err_path, {});
    return r;
}

running start_quillon_on_terminal(const std::vector<std::string> &args, const std::string &dir,
                                  int *master)
{
    running r;
    r.out_path = dir + "/stdout";
    r.err_path = dir + "/stderr";
    write_file(r.out_path, "");
    *master = -1;
    int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0)
        return r;
    int slave = open(ptsname(m), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        close(m);
        return r;
    }
    r.pid = spawn(args, "", r.out_path, r.err_path, {}, slave);
    close(slave);
    *master = m;
    return r;
}

run_result wait_quillon(const running &r)
{
    run_result result;
    bool killed = false;
    result.status = wait_status(r.pid, &killed);
    result.out = read_file(r.out_path);
    result.err = read_file(r.err_path);
    if (killed)
        result.err += "[the test killed quillon: still running after " + std::to_string(EXIT_LIMIT_MS / 1000) + " s]\n";
    return result;
}

int64_t monotonic_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void sleep_ms(int ms)
{
    timespec t = {ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

int open_fifo_for_writing(const std::string &path, int ms, const std::atomic<bool> *stop)
{
    // Without a reader a non-blocking open fails with ENXIO: try again
    // until one comes, then write blocking as usual.
    int64_t end = monotonic_ms() + ms;
    for (;;) {
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO && errno != EINTR)
            return -1;
        if (monotonic_ms() >= end || (stop != nullptr && stop->load()))
            return -1;
        sleep_ms(5);
    }
}

capture read_capture(const std::string &path)
{
    capture c;
    std::string s = read_file(path);
    if (s.size() < 24 || le32(s, 0) != 0xA1B2C3D4u)
        return c;
    c.snaplen = le32(s, 16);
    c.link_type = le32(s, 20);
    size_t at = 24;
    while (at + 16 <= s.size()) {
        record r;
        r.seconds = le32(s, at);
        r.fraction = le32(s, at + 4);
        r.captured = le32(s, at + 8);
        r.wire = le32(s, at + 12);
        at += 16;
        if (at + r.captured > s.size())
            return c;
        r.bytes = s.substr(at, r.captured);
        at += r.captured;
        c.records.push_back(r);
    }
    c.ok = at == s.size();
    return c;
}

std::string capture_header(uint32_t link_type, uint32_t snaplen)
{
    std::string s;
    put32(s, 0xA1B2C3D4u);
    s += std::string("\x02\x00\x04\x00", 4);
    put32(s, 0);
    put32(s, 0);
    put32(s, snaplen);
    put32(s, link_type);
    return s;
}

std::string record_bytes(const record &r)
{
    std::string s;
    put32(s, r.seconds);
    put32(s, r.fraction);
    put32(s, r.captured);
    put32(s, r.wire);
    return s + r.bytes;
}

std::vector<record> make_records(int count, int size, uint32_t start)
{
    std::vector<record> result;
    for (int i = 0; i < count; i++) {
        record r;
        r.seconds = start + static_cast<uint32_t>(i);
        r.fraction = static_cast<uint32_t>(i % 1000) * 1000;
        std::string bytes(static_cast<size_t>(size), '\0');
        // Ethernet: destination, source, an experimental ethertype, payload.
        const unsigned char head[14] = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 0x88, 0xb5};
        for (int b = 0; b < 14 && b < size; b++)
            bytes[b] = static_cast<char>(head[b]);
        for (int b = 14; b < size; b++)
            bytes[b] = static_cast<char>((i + b) & 0xff);
        r.bytes = bytes;
        r.captured = r.wire = static_cast<uint32_t>(size);
        result.push_back(r);
    }
    return result;
}

void write_capture(const std::string &path, const std::vector<record> &records, uint32_t link_type)
{
    std::string s = capture_header(link_type, 65535);
    for (const record &r : records)
        s += record_bytes(r);
    write_file(path, s);
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string data_file(const std::string &name)
{
    return std::string(TEST_SOURCE_DIR) + "/quillon_frontend/data/" + name;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> result;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

std::vector<std::string> packet_lines(const std::string &text)
{
    std::vector<std::string> result;
    for (const std::string &line : lines_of(text))
        if (!line.empty() && line[0] != '\t')
            result.push_back(line);
    return result;
}

} // namespace frontend_test
