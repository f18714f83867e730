// The test server's protocol side; numbers are big-endian on the wire.
#include "rvesk_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "vesk.h"

namespace rvesk_test {

namespace {

void put16(std::string &s, uint16_t v)
{
    s += char(v >> 8);
    s += char(v);
}
void put32(std::string &s, uint32_t v)
{
    put16(s, uint16_t(v >> 16));
    put16(s, uint16_t(v));
}
uint16_t get16(const unsigned char *p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t get32(const unsigned char *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string header(uint8_t ver, uint8_t type, uint16_t value, uint32_t plen)
{
    std::string h;
    h += char(ver);
    h += char(type);
    put16(h, value);
    put32(h, plen);
    return h;
}

bool send_all(int fd, const std::string &s)
{
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        off += size_t(n);
    }
    return true;
}

bool recv_all(int fd, void *buf, size_t n)
{
    char *p = static_cast<char *>(buf);
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

filter parse_filter(const std::string &body, size_t at)
{
    filter f;
    if (body.size() < at + 8)
        return f;
    auto *p = reinterpret_cast<const unsigned char *>(body.data()) + at;
    f.type = get16(p);
    f.count = get32(p + 4);
    f.raw.assign(p + 8, p + (body.size() - at));
    return f;
}

// The loopback address of a family, with a port.
sockaddr_storage loopback(int family, uint16_t port, socklen_t *len)
{
    sockaddr_storage ss{};
    if (family == AF_INET6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        a->sin6_port = htons(port);
        *len = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a->sin_port = htons(port);
        *len = sizeof *a;
    }
    return ss;
}

uint16_t port_of(const sockaddr_storage &ss)
{
    return ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6 *>(&ss)->sin6_port)
                                    : ntohs(reinterpret_cast<const sockaddr_in *>(&ss)->sin_port);
}

void set_port(sockaddr_storage *ss, uint16_t port)
{
    if (ss->ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6 *>(ss)->sin6_port = htons(port);
    else
        reinterpret_cast<sockaddr_in *>(ss)->sin_port = htons(port);
}

int bound_socket(int family, int type, uint16_t *port)
{
    int s = socket(family, type | SOCK_CLOEXEC, 0);
    socklen_t len;
    sockaddr_storage a = loopback(family, 0, &len);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&a), len) != 0 ||
        (type == SOCK_STREAM && listen(s, 4) != 0)) {
        if (s >= 0)
            close(s);
        return -1;
    }
    len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    *port = port_of(a);
    return s;
}

int tcp_listener(int family, uint16_t *port) { return bound_socket(family, SOCK_STREAM, port); }

int tcp_connect(int family, uint16_t port)
{
    int s = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t len;
    sockaddr_storage a = loopback(family, port, &len);
    if (connect(s, reinterpret_cast<sockaddr *>(&a), len) != 0) {
        close(s);
        return -1;
    }
    return s;
}

} // namespace

std::string ipv4_record(const char *text, uint16_t family)
{
    std::string r;
    put16(r, family);
    put16(r, 0);
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    r.append(reinterpret_cast<const char *>(&a), 4);
    r.resize(128, '\0');
    return r;
}

std::string ipv6_record(const char *text, uint16_t family)
{
    std::string r;
    put16(r, family);
    put16(r, 0);
    put32(r, 0);
    in6_addr a{};
    inet_pton(AF_INET6, text, &a);
    r.append(reinterpret_cast<const char *>(&a), 16);
    put32(r, 0);
    r.resize(128, '\0');
    return r;
}

std::string empty_record(uint16_t family)
{
    std::string r;
    put16(r, family);
    r.resize(128, '\0');
    return r;
}

bool load_capture(const char *path, interface *iface, std::string *error)
{
    char err[VESK_ERRBUF_SIZE] = "";
    vesk_t *f = vesk_open_offline(path, err);
    if (f == nullptr) {
        *error = err;
        return false;
    }
    iface->linktype = uint32_t(vesk_datalink(f));
    vesk_packet_header *h;
    const unsigned char *data;
    while (vesk_next_ex(f, &h, &data) == 1) {
        packet pk;
        pk.sec = h->ts_seconds;
        pk.usec = h->ts_microseconds;
        pk.wire_length = h->wire_length;
        pk.bytes.assign(reinterpret_cast<const char *>(data), h->captured_length);
        iface->packets.push_back(pk);
    }
    vesk_close(f);
    return true;
}

server::server(config c) : cfg_(std::move(c)) {}

server::~server() { stop(); }

void server::track(int fd)
{
    std::lock_guard<std::mutex> g(mu_);
    open_fds_.push_back(fd);
}

void server::untrack(int fd)
{
    std::lock_guard<std::mutex> g(mu_);
    for (auto it = open_fds_.begin(); it != open_fds_.end(); ++it)
        if (*it == fd) {
            open_fds_.erase(it);
            break;
        }
}

uint16_t server::start_passive()
{
    uint16_t port = 0;
    listener_ = tcp_listener(cfg_.family, &port);
    if (listener_ < 0)
        return 0;
    accept_thread_ = std::thread([this] { accept_loop(); });
    return port;
}

void server::start_active(uint16_t client_port)
{
    std::lock_guard<std::mutex> g(mu_);
    threads_.emplace_back([this, client_port] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stopping_ && std::chrono::steady_clock::now() < until) {
            int s = tcp_connect(cfg_.family, client_port);
            if (s >= 0) {
                session(s);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
}

void server::stop()
{
    stopping_ = true;
    if (listener_ >= 0)
        shutdown(listener_, SHUT_RDWR);
    if (accept_thread_.joinable())
        accept_thread_.join();
    // No session starts any more.
    std::vector<std::thread> sessions;
    {
        std::lock_guard<std::mutex> g(mu_);
        for (int fd : open_fds_)
            shutdown(fd, SHUT_RDWR);
        sessions.swap(threads_);
    }
    for (std::thread &t : sessions)
        if (t.joinable())
            t.join();
    if (listener_ >= 0)
        close(listener_);
    listener_ = -1;
}

struct log server::log_copy()
{
    std::lock_guard<std::mutex> g(mu_);
    return log_;
}

bool server::wait_for(const std::function<bool(const struct log &)> &condition)
{
    std::unique_lock<std::mutex> g(mu_);
    return changed_.wait_for(g, std::chrono::seconds(5), [&] { return condition(log_); });
}

void server::accept_loop()
{
    for (;;) {
        int s = accept(listener_, nullptr, nullptr);
        if (s < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (stopping_) {
            close(s);
            return;
        }
        std::lock_guard<std::mutex> g(mu_);
        threads_.emplace_back([this, s] { session(s); });
    }
}

void server::send_packets(int data, bool udp, const sockaddr_storage &to, const interface *iface)
{
    const faults &f = cfg_.fault;
    socklen_t tolen = to.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    int stranger = -1;
    if (udp && f.udp_from_stranger && to.ss_family == AF_INET) {
        // Same machine, another loopback address: not the server's.
        stranger = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in b{};
        b.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &b.sin_addr);
        bind(stranger, reinterpret_cast<sockaddr *>(&b), sizeof b);
    }
    int n = 0;
    for (const std::string &raw : f.raw_data) {
        if (udp ? sendto(data, raw.data(), raw.size(), 0, reinterpret_cast<const sockaddr *>(&to), tolen) < 0
                : !send_all(data, raw))
            break;
        std::lock_guard<std::mutex> g(mu_);
        log_.packets_sent = ++n;
        changed_.notify_all();
    }
    if (!f.raw_data.empty()) {
        if (stranger >= 0)
            close(stranger);
        if (!udp && f.end_after >= 0)
            shutdown(data, SHUT_RDWR);
        return;
    }
    for (const packet &pk : iface->packets) {
        if (stopping_)
            break;
        if (f.end_after >= 0 && n >= f.end_after) {
            if (f.cut_mid_message && !udp) {
                std::string partial = header(f.packet_version, f.packet_type, 0, 40);
                partial += std::string(6, 'x');
                send_all(data, partial);
            }
            break;
        }
        uint32_t seq = n < int(f.sequences.size()) ? f.sequences[size_t(n)] : uint32_t(n + 1);
        std::string body;
        if (!f.short_packet_payload) {
            put32(body, pk.sec);
            put32(body, pk.usec);
            put32(body, uint32_t(pk.bytes.size()) + f.caplen_excess);
            put32(body, pk.wire_length ? pk.wire_length : uint32_t(pk.bytes.size()));
            put32(body, seq);
            body += pk.bytes;
        } else {
            body = std::string(12, '\0');
        }
        std::string msg = header(f.packet_version, f.packet_type, 0, uint32_t(body.size())) + body;
        if (udp) {
            if (stranger >= 0) {
                // The stranger's copy first: a client that takes it gets a
                // packet the server never sent.
                std::string fake = msg;
                fake[8 + 20] ^= 0x5a;
                sendto(stranger, fake.data(), fake.size(), 0, reinterpret_cast<const sockaddr *>(&to), tolen);
            }
            if (sendto(data, msg.data(), msg.size(), 0, reinterpret_cast<const sockaddr *>(&to), tolen) < 0)
                break;
        } else if (!send_all(data, msg)) {
            break;
        }
        n++;
        std::lock_guard<std::mutex> g(mu_);
        log_.packets_sent = n;
        changed_.notify_all();
    }
    if (stranger >= 0)
        close(stranger);
    if (!udp && f.end_after >= 0)
        shutdown(data, SHUT_RDWR);
}

void server::session(int control)
{
    track(control);
    {
        std::lock_guard<std::mutex> g(mu_);
        log_.sessions++;
        changed_.notify_all();
    }
    const faults &f = cfg_.fault;
    const interface *opened = nullptr;
    int data = -1;
    std::thread sender;
    bool auth_done = false;
    bool renegotiated = false;
    int startcap_refusals = 0;

    sockaddr_storage peer{}, self{};
    socklen_t peer_len = sizeof peer, self_len = sizeof self;
    getpeername(control, reinterpret_cast<sockaddr *>(&peer), &peer_len);
    getsockname(control, reinterpret_cast<sockaddr *>(&self), &self_len);
    {
        std::lock_guard<std::mutex> g(mu_);
        log_.control_peer_port = port_of(peer);
        log_.control_local_port = port_of(self);
    }

    auto stop_data = [&] {
        if (data >= 0)
            shutdown(data, SHUT_RDWR);
        if (sender.joinable())
            sender.join();
        if (data >= 0) {
            untrack(data);
            close(data);
        }
        data = -1;
    };

    for (;;) {
        unsigned char h[8];
        if (!recv_all(control, h, 8))
            break;
        uint32_t plen = get32(h + 4);
        if (plen > (1u << 20))
            break;
        std::string body(plen, '\0');
        if (plen && !recv_all(control, body.data(), plen))
            break;
        uint8_t ver = h[0], type = h[1];
        {
            std::lock_guard<std::mutex> g(mu_);
            log_.requests.push_back(type);
            log_.versions.push_back(ver);
            if (type == 1) {
                log_.error_code = get16(h + 2);
                log_.error_text = body;
            }
            changed_.notify_all();
        }
        if (int(type) == f.close_on)
            break;
        if (type == 6) { // CLOSE
            std::lock_guard<std::mutex> g(mu_);
            log_.saw_close = true;
            changed_.notify_all();
            break;
        }
        uint8_t rver = f.reply_version_for.count(type) ? f.reply_version_for.at(type) : 0;
        auto reply = [&](uint16_t value, const std::string &payload) {
            uint8_t rtype = f.reply_type_for.count(type) ? f.reply_type_for.at(type) : uint8_t(type + 0x80);
            return send_all(control, header(rver, rtype, value, uint32_t(payload.size())) + payload);
        };
        auto error = [&](uint16_t code, const std::string &text, uint8_t v = 0) {
            return send_all(control, header(v, 1, code, uint32_t(text.size())) + text);
        };
        if (f.error_for.count(type)) {
            error(1, f.error_for.at(type));
            continue;
        }
        const unsigned char *b = reinterpret_cast<const unsigned char *>(body.data());

        if (type == 8) { // AUTH
            {
                std::lock_guard<std::mutex> g(mu_);
                log_.auth_count++;
                if (plen >= 8) {
                    log_.auth_type = get16(b);
                    uint16_t ul = get16(b + 4), pl = get16(b + 6);
                    if (8u + ul + pl <= plen) {
                        log_.auth_user = body.substr(8, ul);
                        log_.auth_password = body.substr(8 + ul, pl);
                    }
                }
            }
            if (f.offer_version >= 0) {
                error(17, "wrong version", uint8_t(f.offer_version));
                continue;
            }
            if (ver != 0 || (f.renegotiate_once && !renegotiated)) {
                renegotiated = true;
                error(17, "wrong version", 0);
                continue;
            }
            bool ok = true;
            if (cfg_.require_password) {
                std::lock_guard<std::mutex> g(mu_);
                ok = log_.auth_type == 1 && log_.auth_user == cfg_.username && log_.auth_password == cfg_.password;
            }
            if (!ok) {
                error(1, "Authentication failed");
                continue;
            }
            auth_done = true;
            reply(0, "ok!!"); // a payload the client must drop
            continue;
        }
        if (!auth_done) {
            error(1, "Not authenticated");
            continue;
        }
        switch (type) {
        case 2: { // FINDALLIF
            std::string payload;
            for (const interface &i : cfg_.interfaces) {
                put16(payload, uint16_t(i.name.size()));
                put16(payload, uint16_t(i.description.size()));
                put32(payload, i.flags);
                put16(payload, uint16_t(i.addresses.size()));
                put16(payload, 0);
                payload += i.name + i.description;
                for (const address_entry &a : i.addresses)
                    for (const std::string &r : a.records)
                        payload += r;
            }
            if (f.extra_interface_count == 0)
                payload += "trailer";
            reply(uint16_t(cfg_.interfaces.size() + f.extra_interface_count), payload);
            break;
        }
        case 3: { // OPEN
            opened = nullptr;
            for (const interface &i : cfg_.interfaces)
                if (i.name == body)
                    opened = &i;
            if (opened == nullptr) {
                error(1, "No such interface: " + body);
                break;
            }
            {
                std::lock_guard<std::mutex> g(mu_);
                log_.opened = body;
            }
            std::string payload;
            put32(payload, opened->linktype);
            put32(payload, uint32_t(opened->tz_offset));
            payload += "more";
            reply(0, payload);
            break;
        }
        case 4: { // STARTCAP
            if (opened == nullptr || plen < 12) {
                error(1, "Nothing opened");
                break;
            }
            uint16_t flags = get16(b + 8), port = get16(b + 10);
            {
                std::lock_guard<std::mutex> g(mu_);
                log_.snaplen = get32(b);
                log_.timeout = get32(b + 4);
                log_.timeouts.push_back(log_.timeout);
                log_.startcap_flags = flags;
                log_.data_port = port;
                log_.startcap_plen = plen;
                log_.filters.push_back(parse_filter(body, 12));
                changed_.notify_all();
            }
            if (startcap_refusals < f.refuse_startcap) {
                startcap_refusals++;
                error(1, "not now");
                break;
            }
            bool udp = flags & 2, client_listens = flags & 4;
            std::string payload;
            put32(payload, cfg_.buffer_size);
            if (udp) {
                uint16_t dport = 0;
                data = bound_socket(cfg_.family, SOCK_DGRAM, &dport);
                if (data < 0)
                    break;
                track(data);
                put16(payload, dport);
                put16(payload, 0);
                payload += "xx";
                reply(0, payload);
                sockaddr_storage to = peer;
                set_port(&to, port);
                sender = std::thread([=, this] { send_packets(data, true, to, opened); });
            } else if (client_listens) {
                put16(payload, 0);
                put16(payload, 0);
                reply(0, payload);
                data = tcp_connect(cfg_.family, port);
                if (data < 0)
                    break;
                track(data);
                sender = std::thread([=, this] { send_packets(data, false, peer, opened); });
            } else {
                uint16_t dport = 0;
                int l = tcp_listener(cfg_.family, &dport);
                put16(payload, dport);
                put16(payload, 0);
                reply(0, payload);
                track(l);
                pollfd pfd = {l, POLLIN, 0};
                int pr = poll(&pfd, 1, 5000);
                data = pr == 1 ? accept(l, nullptr, nullptr) : -1;
                untrack(l);
                close(l);
                if (data < 0)
                    break;
                track(data);
                sender = std::thread([=, this] { send_packets(data, false, peer, opened); });
            }
            break;
        }
        case 5: { // UPDATEFILTER
            {
                std::lock_guard<std::mutex> g(mu_);
                log_.filters.push_back(parse_filter(body, 0));
                changed_.notify_all();
            }
            reply(0, "");
            break;
        }
        case 11: { // SETSAMPLING
            if (plen >= 8) {
                std::lock_guard<std::mutex> g(mu_);
                log_.sampling_method = b[0];
                log_.sampling_value = get32(b + 4);
            }
            reply(0, "");
            break;
        }
        case 9: { // STATS
            std::string payload;
            for (uint32_t v : cfg_.stats)
                put32(payload, v);
            payload += "zz";
            reply(0, payload);
            break;
        }
        case 10: { // ENDCAP
            stop_data();
            {
                std::lock_guard<std::mutex> g(mu_);
                log_.saw_endcap = true;
                changed_.notify_all();
            }
            reply(0, "");
            break;
        }
        default:
            error(1, "Unknown request");
            break;
        }
    }
    stop_data();
    untrack(control);
    close(control);
    std::lock_guard<std::mutex> g(mu_);
    changed_.notify_all();
}

} // namespace rvesk_test
