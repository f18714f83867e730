// The program end to end on a capture of a million packets, each figure a
// ratio to a minimal program doing the same work:
//   copy_vs_minimal:  quillon -r big -w out against a copier that writes
//                     each record with one write call (goal <= 1.1);
//   copy_vs_cp:       the same against cp;
//   print_vs_minimal: quillon -n -r big > /dev/null against a decoder of
//                     Ethernet/IPv4/TCP that formats a line with snprintf
//                     (goal <= 1.5), and the lines per second of both.
// One run of a program on this machine varies by tens of percent, so the
// figures come from several rounds: each round runs quillon and its
// baseline back to back, in turns first and second, and gives one ratio;
// the counters are the median of the rounds' ratios, with the lowest and
// highest beside them (_lo, _hi). The copy made by quillon is compared
// with its input once.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int PACKETS = 1000000;
constexpr int ROUNDS = 7;

const std::string big_path = std::string(BUILD_DIR) + "/bench-quillon-e2e-big.vesk";
const std::string out_path = std::string(BUILD_DIR) + "/bench-quillon-e2e-out.vesk";

void put32(std::string &s, uint32_t v)
{
    s.append(reinterpret_cast<const char *>(&v), 4);
}

void put16be(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void put32be(unsigned char *p, uint32_t v)
{
    put16be(p, static_cast<uint16_t>(v >> 16));
    put16be(p + 2, static_cast<uint16_t>(v));
}

// A million Ethernet/IPv4/TCP packets with 20 bytes of payload.
void make_big_capture()
{
    struct stat st;
    if (stat(big_path.c_str(), &st) == 0 && st.st_size > 0)
        return;
    FILE *f = fopen(big_path.c_str(), "wb");
    if (f == nullptr)
        abort();
    std::string header;
    put32(header, 0xA1B2C3D4u);
    header += std::string("\x02\x00\x04\x00", 4);
    put32(header, 0);
    put32(header, 0);
    put32(header, 65535);
    put32(header, 1);
    fwrite(header.data(), 1, header.size(), f);
    unsigned char frame[74] = {};
    const unsigned char eth[14] = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 8, 0};
    memcpy(frame, eth, 14);
    for (int i = 0; i < PACKETS; i++) {
        unsigned char *ip = frame + 14;
        ip[0] = 0x45;
        put16be(ip + 2, 60);
        put16be(ip + 4, static_cast<uint16_t>(i));
        ip[8] = 64;
        ip[9] = 6;
        put32be(ip + 12, 0xC0A80001u);
        put32be(ip + 16, 0xC0A80000u | static_cast<uint32_t>(2 + i % 200));
        unsigned char *tcp = ip + 20;
        put16be(tcp, static_cast<uint16_t>(1024 + i % 30000));
        put16be(tcp + 2, 80);
        put32be(tcp + 4, static_cast<uint32_t>(i) * 20);
        put32be(tcp + 8, 7);
        tcp[12] = 5 << 4;
        tcp[13] = 0x18;
        put16be(tcp + 14, 512);
        std::string rec;
        put32(rec, 1700000000u + static_cast<uint32_t>(i / 1000));
        put32(rec, static_cast<uint32_t>(i % 1000) * 1000);
        put32(rec, sizeof frame);
        put32(rec, sizeof frame);
        fwrite(rec.data(), 1, rec.size(), f);
        fwrite(frame, 1, sizeof frame, f);
    }
    fclose(f);
}

double run_program(const std::vector<std::string> &args, const char *stdout_path)
{
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed\n", args[0].c_str());
        abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string whole_file()
{
    std::string data;
    FILE *f = fopen(big_path.c_str(), "rb");
    fseek(f, 0, SEEK_END);
    data.resize(static_cast<size_t>(ftell(f)));
    fseek(f, 0, SEEK_SET);
    if (fread(data.data(), 1, data.size(), f) != data.size())
        abort();
    fclose(f);
    return data;
}

// The least a writer can cost: read the file in large blocks and write
// each record (header and bytes) with one write call.
double minimal_copy()
{
    auto start = std::chrono::steady_clock::now();
    int in = open(big_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buf(1 << 20);
    size_t have = 0;
    bool header_done = false;
    for (;;) {
        ssize_t n = read(in, buf.data() + have, buf.size() - have);
        if (n <= 0)
            break;
        have += static_cast<size_t>(n);
        size_t at = 0;
        if (!header_done && have >= 24) {
            if (write(out, buf.data(), 24) != 24)
                abort();
            at = 24;
            header_done = true;
        }
        while (have - at >= 16) {
            uint32_t caplen;
            memcpy(&caplen, buf.data() + at + 8, 4);
            if (have - at < 16 + caplen)
                break;
            if (write(out, buf.data() + at, 16 + caplen) != static_cast<ssize_t>(16 + caplen))
                abort();
            at += 16 + caplen;
        }
        memmove(buf.data(), buf.data() + at, have - at);
        have -= at;
    }
    close(in);
    close(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A minimal decoder: Ethernet, IPv4, TCP, one line per packet with
// snprintf, written to /dev/null through a buffered stream.
double minimal_decode(const std::string &data, long *lines)
{
    auto start = std::chrono::steady_clock::now();
    FILE *out = fopen("/dev/null", "w");
    size_t at = 24;
    char line[256];
    long count = 0;
    while (at + 16 <= data.size()) {
        uint32_t sec, usec, caplen;
        memcpy(&sec, data.data() + at, 4);
        memcpy(&usec, data.data() + at + 4, 4);
        memcpy(&caplen, data.data() + at + 8, 4);
        const unsigned char *p = reinterpret_cast<const unsigned char *>(data.data()) + at + 16;
        at += 16 + caplen;
        time_t t = sec;
        struct tm tm;
        gmtime_r(&t, &tm);
        int n = snprintf(line, sizeof line, "%02d:%02d:%02d.%06u ", tm.tm_hour, tm.tm_min,
                         tm.tm_sec, usec);
        if (caplen >= 54 && p[12] == 8 && p[13] == 0 && p[23] == 6) {
            const unsigned char *ip = p + 14;
            const unsigned char *tcp = ip + (ip[0] & 15) * 4;
            unsigned total = (ip[2] << 8) | ip[3];
            unsigned sport = (tcp[0] << 8) | tcp[1], dport = (tcp[2] << 8) | tcp[3];
            uint32_t seq = ntohl(*reinterpret_cast<const uint32_t *>(tcp + 4));
            uint32_t ack = ntohl(*reinterpret_cast<const uint32_t *>(tcp + 8));
            unsigned win = (tcp[14] << 8) | tcp[15];
            unsigned payload = total - (ip[0] & 15) * 4 - (tcp[12] >> 4) * 4;
            snprintf(line + n, sizeof line - n,
                     "IP %u.%u.%u.%u.%u > %u.%u.%u.%u.%u: Flags [P.], seq %u:%u, ack %u, win %u, "
                     "length %u\n",
                     ip[12], ip[13], ip[14], ip[15], sport, ip[16], ip[17], ip[18], ip[19], dport,
                     seq, seq + payload, ack, win, payload);
        } else {
            snprintf(line + n, sizeof line - n, "unknown\n");
        }
        fputs(line, out);
        count++;
    }
    fclose(out);
    *lines = count;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median, lowest and highest of a round's figures.
struct spread {
    double median, lo, hi;
};

spread spread_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void report(benchmark::State &state, const char *name, const std::vector<double> &ratios,
            double goal)
{
    spread s = spread_of(ratios);
    state.counters[name] = s.median;
    state.counters[std::string(name) + "_lo"] = s.lo;
    state.counters[std::string(name) + "_hi"] = s.hi;
    if (goal > 0)
        printf("%-17s median %.3f (%.3f to %.3f over %zu rounds), goal <= %.1f: %s\n", name,
               s.median, s.lo, s.hi, ratios.size(), goal, s.median <= goal ? "met" : "missed");
    else
        printf("%-17s median %.3f (%.3f to %.3f over %zu rounds)\n", name, s.median, s.lo, s.hi,
               ratios.size());
}

// The copy must hold exactly the records read, or the figure means nothing.
void check_copy(const std::string &data)
{
    std::string copy;
    FILE *f = fopen(out_path.c_str(), "rb");
    if (f == nullptr)
        abort();
    copy.resize(data.size() + 1);
    size_t n = fread(copy.data(), 1, copy.size(), f);
    fclose(f);
    if (n != data.size() || memcmp(copy.data(), data.data(), n) != 0) {
        fprintf(stderr, "quillon -w did not copy the capture exactly\n");
        abort();
    }
}

void BM_QuillonEndToEnd(benchmark::State &state)
{
    make_big_capture();
    std::string data = whole_file();
    const std::vector<std::string> copy_args = {QUILLON_BIN, "-r", big_path, "-w", out_path};
    const std::vector<std::string> print_args = {QUILLON_BIN, "-n", "-r", big_path};
    for (auto _ : state) {
        std::vector<double> copy_ratio, cp_ratio, print_ratio, quillon_rate, minimal_rate;
        double total = 0;
        for (int round = 0; round < ROUNDS; round++) {
            // The order within a round alternates, so that neither program
            // always meets a cache or the machine's state left by the other.
            bool quillon_first = round % 2 == 0;
            double quillon_copy = 0, copier = 0;
            if (quillon_first)
                quillon_copy = run_program(copy_args, "/dev/null");
            copier = minimal_copy();
            if (!quillon_first)
                quillon_copy = run_program(copy_args, "/dev/null");
            if (round == 0)
                check_copy(data);
            double cp = run_program({"cp", big_path, out_path}, "/dev/null");

            double quillon_print = 0, decoder = 0;
            long lines = 0;
            if (!quillon_first)
                quillon_print = run_program(print_args, "/dev/null");
            decoder = minimal_decode(data, &lines);
            if (quillon_first)
                quillon_print = run_program(print_args, "/dev/null");

            copy_ratio.push_back(quillon_copy / copier);
            cp_ratio.push_back(quillon_copy / cp);
            print_ratio.push_back(quillon_print / decoder);
            quillon_rate.push_back(PACKETS / quillon_print);
            minimal_rate.push_back(lines / decoder);
            total += quillon_copy + quillon_print;
        }
        state.SetIterationTime(total / ROUNDS);
        report(state, "copy_vs_minimal", copy_ratio, 1.1);
        report(state, "print_vs_minimal", print_ratio, 1.5);
        report(state, "copy_vs_cp", cp_ratio, 0);
        state.counters["copy_goal"] = 1.1;
        state.counters["print_goal"] = 1.5;
        state.counters["quillon_lines_per_s"] = spread_of(quillon_rate).median;
        state.counters["minimal_lines_per_s"] = spread_of(minimal_rate).median;
        fflush(stdout);
    }
    unlink(out_path.c_str());
}

BENCHMARK(BM_QuillonEndToEnd)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
