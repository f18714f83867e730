// The remote-capture client: opening a remote source, authentication,
// listing a server's interfaces, starting the capture over TCP or UDP,
// reading packet messages, filters, sampling, statistics and closing.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "filter/bpf-int.h"
#include "remote/remote-int.h"
#include "remote/rvesk-msg.h"
#include "vesk-int.h"


namespace {

constexpr int max_snapshot = 262144;
// Message header and packet header in front of the data in the read buffer.
constexpr int read_overhead = RVESK_HEADER_SIZE + RVESK_PACKET_HEADER_SIZE;

const char nonblock_text[] = "Non-blocking mode isn't supported for capturing remotely with rvesk";
const char no_version_text[] = "The server doesn't support any protocol version that we support";

rvesk_private *priv_of(vesk_t *p) { return static_cast<rvesk_private *>(p->priv); }

// A request assembled in one bounded buffer and sent with one call. The
// buffer is wiped when it goes, as it may have carried a password.
struct send_buffer {
    std::vector<char> bytes = std::vector<char>(RVESK_SEND_BUFFER_SIZE);
    int offset = RVESK_HEADER_SIZE;
    ~send_buffer() { explicit_bzero(bytes.data(), bytes.size()); }
    int append(const void *data, int size, char *errbuf)
    {
        return sock_buffer_append(data, size, bytes.data(), &offset, RVESK_SEND_BUFFER_SIZE, 0, errbuf,
                                  VESK_ERRBUF_SIZE);
    }
    int send(vesk_socket s, uint8_t version, uint8_t type, uint16_t value, char *errbuf)
    {
        rvesk_make_header(reinterpret_cast<unsigned char *>(bytes.data()), version, type, value,
                          (uint32_t)(offset - RVESK_HEADER_SIZE));
        return sock_send_all(s, bytes.data(), (size_t)offset, errbuf, VESK_ERRBUF_SIZE) == 0 ? 0 : -1;
    }
};

int send_header_only(vesk_socket s, uint8_t version, uint8_t type, char *errbuf)
{
    unsigned char h[RVESK_HEADER_SIZE];
    rvesk_make_header(h, version, type, 0, 0);
    return sock_send_all(s, h, sizeof h, errbuf, VESK_ERRBUF_SIZE) == 0 ? 0 : -1;
}

// Connects to a server (or takes its active connection) and authenticates.
int connect_server(const std::string &host, const char *port, vesk_remote_auth *auth, vesk_socket *out,
                   uint8_t *version, bool *active, char *errbuf)
{
    *out = VESK_INVALID_SOCKET;
    *active = false;
    int error = 0;
    active_connection *ac = rvesk_find_active(host.c_str(), &error, errbuf);
    if (error)
        return -1;
    if (ac != nullptr) {
        *out = ac->control_socket;
        *version = ac->protocol_version;
        *active = true;
        return 0;
    }
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *result = nullptr;
    if (sock_resolve(host.c_str(), (port && port[0]) ? port : RVESK_DEFAULT_PORT, &hints, &result, errbuf,
                     VESK_ERRBUF_SIZE) != 0)
        return -1;
    vesk_socket s = sock_create(result, 0, 0, errbuf, VESK_ERRBUF_SIZE);
    freeaddrinfo(result);
    if (s == VESK_INVALID_SOCKET)
        return -1;
    if (rvesk_authenticate(s, version, auth, errbuf) != 0) {
        sock_close(s);
        return -1;
    }
    *out = s;
    return 0;
}

// Numeric host and port of one end of a socket.
int end_text(vesk_socket s, bool peer, std::string *host, std::string *port, char *errbuf)
{
    sockaddr_storage a;
    socklen_t len = sizeof a;
    int rc = peer ? getpeername(s, reinterpret_cast<sockaddr *>(&a), &len)
                  : getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
    if (rc != 0) {
        sock_error_text(peer ? "getpeername(): " : "getsockname(): ", errbuf, VESK_ERRBUF_SIZE);
        return -1;
    }
    char h[NI_MAXHOST], sv[NI_MAXSERV];
    rc = getnameinfo(reinterpret_cast<sockaddr *>(&a), len, h, sizeof h, sv, sizeof sv,
                     NI_NUMERICHOST | NI_NUMERICSERV);
    if (rc != 0) {
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "getnameinfo(): %s", resolver_error_text(rc));
        return -1;
    }
    if (host)
        *host = h;
    if (port)
        *port = sv;
    return 0;
}

int rvesk_read_op(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    rvesk_private *pr = priv_of(p);
    if (pr->client_side && !pr->capture_started && vesk_startcapture_remote(p) != 0)
        return -1;
    int n = 0;
    while (count <= 0 || n < count) {
        if (p->break_loop) {
            // Packets already delivered are reported; the break stays set
            // and ends the next read at once.
            if (n > 0)
                return n;
            p->break_loop = 0;
            return VESK_ERROR_BREAK;
        }
        vesk_packet_header header;
        const unsigned char *data = nullptr;
        int rc = rvesk_next_packet(p, &header, &data);
        if (rc < 0)
            return -1;
        if (rc == 0) {
            if (p->break_loop) {
                if (n > 0)
                    return n;
                p->break_loop = 0;
                return VESK_ERROR_BREAK;
            }
            return n;
        }
        callback(user, &header, data);
        n++;
    }
    return n;
}

void rvesk_save_current_filter_op(vesk_t *p, const char *text)
{
    rvesk_private *pr = priv_of(p);
    if (!pr->client_side || !(pr->open_flags & VESK_OPEN_SKIP_OWN_TRAFFIC))
        return;
    char *copy = strdup(text ? text : "");
    if (copy == nullptr)
        return;
    free(pr->current_filter);
    pr->current_filter = copy;
}

int rvesk_setfilter_op(vesk_t *p, bpf_program *program)
{
    rvesk_private *pr = priv_of(p);
    if (!pr->capture_started)
        return install_filter_program(p, program) == 0 ? 0 : -1;
    return rvesk_update_filter(p, program) == 0 ? 0 : -1;
}

int rvesk_getnonblock_op(vesk_t *p)
{
    vesk_copy_text(p->errbuf, sizeof p->errbuf, nonblock_text);
    return -1;
}

int rvesk_setnonblock_op(vesk_t *p, int)
{
    vesk_copy_text(p->errbuf, sizeof p->errbuf, nonblock_text);
    return -1;
}

int rvesk_stats_op(vesk_t *p, vesk_stat *ps) { return rvesk_get_stats(p, ps, 0) ? 0 : -1; }

vesk_stat *rvesk_stats_ex_op(vesk_t *p, int *size)
{
    *size = (int)sizeof(vesk_stat);
    return rvesk_get_stats(p, &p->stat_block, 1);
}

void rvesk_cleanup_op(vesk_t *p)
{
    rvesk_private *pr = priv_of(p);
    char ignored[VESK_ERRBUF_SIZE];
    if (pr->control_socket != VESK_INVALID_SOCKET) {
        if (pr->uses_active) {
            if (send_header_only(pr->control_socket, pr->protocol_version, RVESK_MSG_ENDCAP_REQ, ignored) == 0) {
                rvesk_header h;
                if (rvesk_receive_reply(pr->control_socket, pr->protocol_version, RVESK_MSG_ENDCAP_REQ, &h,
                                        ignored) == 0)
                    rvesk_skip_payload(pr->control_socket, h.plen, ignored);
            }
        } else {
            send_header_only(pr->control_socket, pr->protocol_version, RVESK_MSG_CLOSE, ignored);
        }
    }
    sock_close(pr->data_socket);
    pr->data_socket = VESK_INVALID_SOCKET;
    if (!pr->uses_active)
        sock_close(pr->control_socket);
    pr->control_socket = VESK_INVALID_SOCKET;
    free(pr->current_filter);
    pr->current_filter = nullptr;
    cleanup_live_handle(p);
    sock_release();
}

// The program that accepts every packet, as the compiler makes it from an
// empty expression.
int accept_all_program(vesk_t *p, bpf_program *out)
{
    rvesk_private *pr = priv_of(p);
    int saved = pr->client_side;
    pr->client_side = 0;
    int rc = vesk_compile(p, out, "", 1, 0);
    pr->client_side = saved;
    return rc;
}

} // namespace

int rvesk_capture_timeout(int timeout_ms)
{
    int half = timeout_ms / 2;
    return half < 1 ? 1 : half;
}

int rvesk_pack_filter(vesk_t *p, char *sendbuf, int *offset, const bpf_program *program)
{
    bpf_program substitute = {0, nullptr};
    if (program->length == 0) {
        if (accept_all_program(p, &substitute) != 0)
            return -1;
        program = &substitute;
    }
    unsigned char head[RVESK_FILTER_SIZE];
    rvesk_put16(head, RVESK_FILTER_BPF);
    rvesk_put16(head + 2, 0);
    rvesk_put32(head + 4, program->length);
    int rc = sock_buffer_append(head, sizeof head, sendbuf, offset, RVESK_SEND_BUFFER_SIZE, 0, p->errbuf,
                                VESK_ERRBUF_SIZE);
    for (uint32_t i = 0; rc == 0 && i < program->length; i++) {
        const bpf_instruction &ins = program->instructions[i];
        unsigned char raw[RVESK_INSTRUCTION_SIZE];
        rvesk_put16(raw, ins.code);
        raw[2] = ins.jt;
        raw[3] = ins.jf;
        rvesk_put32(raw + 4, ins.k);
        rc = sock_buffer_append(raw, sizeof raw, sendbuf, offset, RVESK_SEND_BUFFER_SIZE, 0, p->errbuf,
                                VESK_ERRBUF_SIZE);
    }
    if (substitute.instructions != nullptr)
        vesk_freecode(&substitute);
    return rc;
}

int rvesk_sendauth(vesk_socket s, uint8_t *version, vesk_remote_auth *auth, char *errbuf)
{
    send_buffer req;
    unsigned char head[RVESK_AUTH_SIZE] = {};
    size_t ulen = 0, plen = 0;
    const char *user = "", *pass = "";
    if (auth == nullptr || auth->type == VESK_AUTH_NULL) {
        rvesk_put16(head, VESK_AUTH_NULL);
    } else if (auth->type == VESK_AUTH_PASSWORD) {
        user = auth->username ? auth->username : "";
        pass = auth->password ? auth->password : "";
        ulen = strlen(user);
        plen = strlen(pass);
        if (ulen > 65535) {
            vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "User name is too long (> 65535 bytes)");
            return -1;
        }
        if (plen > 65535) {
            vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "Password is too long (> 65535 bytes)");
            return -1;
        }
        rvesk_put16(head, VESK_AUTH_PASSWORD);
        rvesk_put16(head + 4, (uint16_t)ulen);
        rvesk_put16(head + 6, (uint16_t)plen);
    } else {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "Authentication type not recognized.");
        return -1;
    }
    if (req.append(head, sizeof head, errbuf) != 0 || req.append(user, (int)ulen, errbuf) != 0 ||
        req.append(pass, (int)plen, errbuf) != 0)
        return -1;
    if (req.send(s, *version, RVESK_MSG_AUTH_REQ, 0, errbuf) != 0)
        return -1;

    rvesk_header h;
    if (rvesk_read_header(s, &h, errbuf) != 0)
        return -1;
    int code = 0;
    if (rvesk_check_msg_type(s, RVESK_MSG_AUTH_REQ, &h, &code, errbuf) == 0)
        return rvesk_skip_payload(s, h.plen, errbuf) == 0 ? 0 : -1;
    if (h.type == RVESK_MSG_ERROR && code == RVESK_ERR_WRONG_VERSION) {
        if (h.ver == RVESK_PROTOCOL_VERSION) {
            *version = RVESK_PROTOCOL_VERSION;
            return -2;
        }
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, no_version_text);
        return -1;
    }
    return -1;
}

int rvesk_authenticate(vesk_socket s, uint8_t *version, vesk_remote_auth *auth, char *errbuf)
{
    *version = RVESK_PROTOCOL_VERSION;
    int rc = rvesk_sendauth(s, version, auth, errbuf);
    if (rc == 0 || rc == -1)
        return rc;
    rc = rvesk_sendauth(s, version, auth, errbuf);
    if (rc == 0 || rc == -1)
        return rc;
    if (rc == -2)
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, no_version_text);
    else
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "rvesk_sendauth() returned %d", rc);
    return -1;
}

extern "C" vesk_t *vesk_open_remote(const char *source, int snaplen, int flags, int read_timeout_ms,
                                    vesk_remote_auth *auth, char *errbuf)
{
    if (source == nullptr) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "The source string cannot be NULL.");
        return nullptr;
    }
    vesk_t *p = create_live_handle(errbuf, sizeof(rvesk_private));
    if (p == nullptr)
        return nullptr;
    rvesk_private *pr = priv_of(p);
    pr->control_socket = VESK_INVALID_SOCKET;
    pr->data_socket = VESK_INVALID_SOCKET;

    // The handle keeps the source without any user information in it.
    p->opt.device = strdup(source_without_userinfo(source).c_str());
    if (p->opt.device == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        vesk_close(p);
        return nullptr;
    }
    p->snapshot = (snaplen <= 0 || snaplen > max_snapshot) ? max_snapshot : snaplen;
    p->opt.timeout = read_timeout_ms;
    pr->read_timeout_ms = read_timeout_ms;
    pr->open_flags = flags;

    int type = 0;
    char host[VESK_BUF_SIZE], port[VESK_BUF_SIZE], name[VESK_BUF_SIZE];
    if (vesk_parsesrcstr(source, &type, host, port, name, errbuf) != 0) {
        vesk_close(p);
        return nullptr;
    }
    if (type != VESK_SOURCE_REMOTE) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "This function is able to open only remote interfaces");
        vesk_close(p);
        return nullptr;
    }
    std::string server = host_without_userinfo(host);
    explicit_bzero(host, sizeof host);
    if (sock_startup(errbuf, VESK_ERRBUF_SIZE) != 0) {
        vesk_close(p);
        return nullptr;
    }

    bool active = false;
    vesk_socket s;
    uint8_t version = RVESK_PROTOCOL_VERSION;
    if (connect_server(server, port, auth, &s, &version, &active, errbuf) != 0) {
        sock_release();
        vesk_close(p);
        return nullptr;
    }

    auto fail = [&]() -> vesk_t * {
        if (!active)
            sock_close(s);
        sock_release();
        vesk_close(p);
        return nullptr;
    };

    send_buffer req;
    if (req.append(name, (int)strlen(name), errbuf) != 0 ||
        req.send(s, version, RVESK_MSG_OPEN_REQ, 0, errbuf) != 0)
        return fail();
    rvesk_header h;
    if (rvesk_receive_reply(s, version, RVESK_MSG_OPEN_REQ, &h, errbuf) != 0)
        return fail();
    unsigned char reply[RVESK_OPEN_REPLY_SIZE];
    uint32_t left = h.plen;
    if (rvesk_read_payload(s, reply, sizeof reply, &left, errbuf) != 0) {
        rvesk_skip_payload(s, left, nullptr);
        return fail();
    }
    if (rvesk_skip_payload(s, left, errbuf) != 0)
        return fail();
    p->linktype = (int)rvesk_get32(reply);
    p->tz_offset = (int32_t)rvesk_get32(reply + 4);

    socklen_t alen = sizeof pr->server_address;
    if (getpeername(s, reinterpret_cast<sockaddr *>(&pr->server_address), &alen) != 0)
        memset(&pr->server_address, 0, sizeof pr->server_address);
    pr->control_socket = s;
    pr->protocol_version = version;
    pr->uses_active = active;
    pr->client_side = 1;

    p->read_op = rvesk_read_op;
    p->save_current_filter_op = rvesk_save_current_filter_op;
    p->setfilter_op = rvesk_setfilter_op;
    p->getnonblock_op = rvesk_getnonblock_op;
    p->setnonblock_op = rvesk_setnonblock_op;
    p->stats_op = rvesk_stats_op;
    p->stats_ex_op = rvesk_stats_ex_op;
    p->cleanup_op = rvesk_cleanup_op;
    p->activated = 1;
    return p;
}

extern "C" int rvesk_findalldevs(const char *source, vesk_remote_auth *auth, vesk_device **list, char *errbuf)
{
    *list = nullptr;
    int type = 0;
    char host[VESK_BUF_SIZE], port[VESK_BUF_SIZE];
    if (vesk_parsesrcstr(source, &type, host, port, nullptr, errbuf) != 0)
        return -1;
    std::string server = host_without_userinfo(host);
    explicit_bzero(host, sizeof host);
    if (sock_startup(errbuf, VESK_ERRBUF_SIZE) != 0)
        return -1;
    bool active = false;
    vesk_socket s;
    uint8_t version = RVESK_PROTOCOL_VERSION;
    if (connect_server(server, port, auth, &s, &version, &active, errbuf) != 0) {
        sock_release();
        return -1;
    }

    uint32_t left = 0;
    vesk_device *head = nullptr, **tail = &head;
    auto fail = [&]() -> int {
        if (left > 0)
            rvesk_skip_payload(s, left, nullptr);
        if (!active)
            sock_close(s);
        sock_release();
        vesk_freealldevs(head);
        *list = nullptr;
        return -1;
    };
    auto out_of_memory = [&]() -> int {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc() failed");
        return fail();
    };

    if (send_header_only(s, version, RVESK_MSG_FINDALLIF_REQ, errbuf) != 0)
        return fail();
    rvesk_header h;
    if (rvesk_receive_reply(s, version, RVESK_MSG_FINDALLIF_REQ, &h, errbuf) != 0)
        return fail();
    left = h.plen;
    for (unsigned i = 0; i < h.value; i++) {
        unsigned char rec[RVESK_INTERFACE_SIZE];
        if (rvesk_read_payload(s, rec, sizeof rec, &left, errbuf) != 0)
            return fail();
        uint16_t namelen = rvesk_get16(rec), desclen = rvesk_get16(rec + 2);
        uint32_t flags = rvesk_get32(rec + 4);
        uint16_t naddr = rvesk_get16(rec + 8);
        auto *dev = static_cast<vesk_device *>(calloc(1, sizeof(vesk_device)));
        if (dev == nullptr)
            return out_of_memory();
        *tail = dev;
        tail = &dev->next;
        dev->flags = flags;
        if (namelen > VESK_BUF_SIZE) {
            vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "Interface name too long");
            return fail();
        }
        std::string ifname(namelen, '\0');
        if (rvesk_read_payload(s, ifname.data(), namelen, &left, errbuf) != 0)
            return fail();
        if (desclen > VESK_BUF_SIZE) {
            vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "Interface description too long");
            return fail();
        }
        std::string desc(desclen, '\0');
        if (rvesk_read_payload(s, desc.data(), desclen, &left, errbuf) != 0)
            return fail();
        ifname.resize(strlen(ifname.c_str()));
        desc.resize(strlen(desc.c_str()));
        if (!ifname.empty()) {
            char srcname[VESK_BUF_SIZE];
            if (vesk_createsrcstr(srcname, VESK_SOURCE_REMOTE, server.c_str(), port, ifname.c_str(), errbuf) != 0)
                return fail();
            if ((dev->name = strdup(srcname)) == nullptr)
                return out_of_memory();
        }
        if (!desc.empty()) {
            std::string text = "Network adapter '" + desc + "' on remote node " + server;
            if ((dev->description = strdup(text.c_str())) == nullptr)
                return out_of_memory();
        }
        vesk_device_address **atail = &dev->addresses;
        for (unsigned a = 0; a < naddr; a++) {
            unsigned char raw[4 * RVESK_ADDRESS_SIZE];
            if (rvesk_read_payload(s, raw, sizeof raw, &left, errbuf) != 0)
                return fail();
            sockaddr *conv[4];
            socklen_t lens[4];
            bool any = false;
            for (int k = 0; k < 4; k++) {
                if (rvesk_convert_address(raw + k * RVESK_ADDRESS_SIZE, &conv[k], &lens[k], errbuf) != 0) {
                    for (int j = 0; j < k; j++)
                        free(conv[j]);
                    return fail();
                }
                any = any || conv[k] != nullptr;
            }
            if (!any)
                continue;
            auto *da = static_cast<vesk_device_address *>(calloc(1, sizeof(vesk_device_address)));
            if (da == nullptr) {
                for (sockaddr *c : conv)
                    free(c);
                return out_of_memory();
            }
            da->address = conv[0];
            da->netmask = conv[1];
            da->broadcast = conv[2];
            da->destination = conv[3];
            *atail = da;
            atail = &da->next;
        }
    }
    if (rvesk_skip_payload(s, left, errbuf) != 0) {
        left = 0;
        return fail();
    }
    if (!active)
        sock_close(s);
    sock_release();
    *list = head;
    return 0;
}

int rvesk_send_sampling(vesk_t *p)
{
    rvesk_private *pr = priv_of(p);
    if (p->sampling.method == VESK_SAMPLE_NONE)
        return 0;
    send_buffer req;
    unsigned char body[RVESK_SAMPLING_SIZE] = {};
    body[0] = (unsigned char)p->sampling.method;
    rvesk_put32(body + 4, (uint32_t)p->sampling.value);
    if (req.append(body, sizeof body, p->errbuf) != 0 ||
        req.send(pr->control_socket, pr->protocol_version, RVESK_MSG_SETSAMPLING_REQ, 0, p->errbuf) != 0)
        return -1;
    rvesk_header h;
    if (rvesk_receive_reply(pr->control_socket, pr->protocol_version, RVESK_MSG_SETSAMPLING_REQ, &h, p->errbuf) != 0)
        return -1;
    return rvesk_skip_payload(pr->control_socket, h.plen, p->errbuf);
}

int rvesk_update_filter(vesk_t *p, const bpf_program *program)
{
    rvesk_private *pr = priv_of(p);
    send_buffer req;
    if (rvesk_pack_filter(p, req.bytes.data(), &req.offset, program) != 0 ||
        req.send(pr->control_socket, pr->protocol_version, RVESK_MSG_UPDATEFILTER_REQ, 0, p->errbuf) != 0)
        return -1;
    rvesk_header h;
    if (rvesk_receive_reply(pr->control_socket, pr->protocol_version, RVESK_MSG_UPDATEFILTER_REQ, &h,
                            p->errbuf) != 0)
        return -1;
    return rvesk_skip_payload(pr->control_socket, h.plen, p->errbuf);
}

int vesk_startcapture_remote(vesk_t *p)
{
    rvesk_private *pr = priv_of(p);
    vesk_socket ctrl = pr->control_socket;
    vesk_socket data = VESK_INVALID_SOCKET;
    vesk_socket listener = VESK_INVALID_SOCKET;
    uint32_t left = 0;
    bool active = rvesk_socket_is_active(ctrl);
    bool udp = (pr->open_flags & VESK_OPEN_DATA_UDP) != 0;

    auto fail = [&]() -> int {
        if (left > 0)
            rvesk_skip_payload(ctrl, left, nullptr);
        sock_close(data);
        if (listener != data)
            sock_close(listener);
        if (!active) {
            sock_close(ctrl);
            pr->control_socket = VESK_INVALID_SOCKET;
        }
        return -1;
    };

    if (ctrl == VESK_INVALID_SOCKET) {
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "The control connection to the server is closed");
        return -1;
    }
    if (rvesk_send_sampling(p) != 0)
        return fail();

    sockaddr_storage server;
    socklen_t slen = sizeof server;
    if (getpeername(ctrl, reinterpret_cast<sockaddr *>(&server), &slen) != 0) {
        sock_error_text("getpeername(): ", p->errbuf, sizeof p->errbuf);
        return fail();
    }
    char server_host[NI_MAXHOST];
    int rc = getnameinfo(reinterpret_cast<sockaddr *>(&server), slen, server_host, sizeof server_host, nullptr, 0,
                         NI_NUMERICHOST);
    if (rc != 0) {
        vesk_format(p->errbuf, sizeof p->errbuf, "getnameinfo(): %s", resolver_error_text(rc));
        return fail();
    }

    uint16_t data_port = 0;
    if (udp || active) {
        struct addrinfo hints;
        memset(&hints, 0, sizeof hints);
        hints.ai_family = server.ss_family;
        hints.ai_socktype = udp ? SOCK_DGRAM : SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE;
        struct addrinfo *res = nullptr;
        if (sock_resolve(nullptr, "0", &hints, &res, p->errbuf, sizeof p->errbuf) != 0)
            return fail();
        listener = sock_create(res, 1, 1, p->errbuf, sizeof p->errbuf);
        freeaddrinfo(res);
        if (listener == VESK_INVALID_SOCKET)
            return fail();
        std::string port_text;
        if (end_text(listener, false, nullptr, &port_text, p->errbuf) != 0)
            return fail();
        data_port = (uint16_t)atoi(port_text.c_str());
    }

    // The time-out sent to the server, and ours from now on: half the one
    // asked for at the open, also when an earlier start failed.
    int timeout = rvesk_capture_timeout(pr->read_timeout_ms);
    p->opt.timeout = timeout;

    send_buffer req;
    unsigned char body[RVESK_STARTCAP_REQ_SIZE] = {};
    rvesk_put32(body, (uint32_t)p->snapshot);
    rvesk_put32(body + 4, (uint32_t)timeout);
    uint16_t flags = 0;
    if (pr->open_flags & VESK_OPEN_PROMISCUOUS)
        flags |= RVESK_STARTCAP_PROMISC;
    if (udp)
        flags |= RVESK_STARTCAP_DATA_UDP;
    if (active)
        flags |= RVESK_STARTCAP_CLIENT_LISTENS;
    rvesk_put16(body + 8, flags);
    rvesk_put16(body + 10, data_port);
    if (req.append(body, sizeof body, p->errbuf) != 0 ||
        rvesk_pack_filter(p, req.bytes.data(), &req.offset, &p->fcode) != 0 ||
        req.send(ctrl, pr->protocol_version, RVESK_MSG_STARTCAP_REQ, 0, p->errbuf) != 0)
        return fail();
    rvesk_header h;
    if (rvesk_receive_reply(ctrl, pr->protocol_version, RVESK_MSG_STARTCAP_REQ, &h, p->errbuf) != 0)
        return fail();
    left = h.plen;
    unsigned char reply[RVESK_STARTCAP_REPLY_SIZE];
    if (rvesk_read_payload(ctrl, reply, sizeof reply, &left, p->errbuf) != 0)
        return fail();
    uint32_t server_bufsize = rvesk_get32(reply);
    uint16_t server_port = rvesk_get16(reply + 4);

    if (udp) {
        data = listener;
    } else if (!active) {
        struct addrinfo hints;
        memset(&hints, 0, sizeof hints);
        hints.ai_family = server.ss_family;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
        char port_text[16];
        snprintf(port_text, sizeof port_text, "%d", server_port);
        struct addrinfo *res = nullptr;
        if (sock_resolve(server_host, port_text, &hints, &res, p->errbuf, sizeof p->errbuf) != 0)
            return fail();
        data = sock_create(res, 0, 0, p->errbuf, sizeof p->errbuf);
        freeaddrinfo(res);
        if (data == VESK_INVALID_SOCKET)
            return fail();
    } else {
        // The server connects to us; a connection from any other host is
        // turned away.
        for (;;) {
            sockaddr_storage from;
            socklen_t flen = sizeof from;
            data = accept(listener, reinterpret_cast<sockaddr *>(&from), &flen);
            if (data < 0) {
                if (errno == EINTR)
                    continue;
                data = VESK_INVALID_SOCKET;
                sock_error_text("accept(): ", p->errbuf, sizeof p->errbuf);
                return fail();
            }
            if (sock_same_address(&from, &server) == 0)
                break;
            sock_close(data);
            data = VESK_INVALID_SOCKET;
        }
        sock_close(listener);
        listener = VESK_INVALID_SOCKET;
    }
    if (udp)
        listener = VESK_INVALID_SOCKET; // it is the data socket now

    // Receive buffer: at least what the server buffers.
    int sockbuf = 0;
    socklen_t optlen = sizeof sockbuf;
    if (getsockopt(data, SOL_SOCKET, SO_RCVBUF, &sockbuf, &optlen) != 0) {
        sock_error_text("vesk_startcapture_remote()", p->errbuf, sizeof p->errbuf);
    } else {
        long long wanted = server_bufsize;
        if (wanted <= p->snapshot)
            wanted += 16;
        while (wanted > sockbuf) {
            int w = wanted > 0x7fffffff ? 0x7fffffff : (int)wanted;
            if (setsockopt(data, SOL_SOCKET, SO_RCVBUF, &w, sizeof w) == 0)
                break;
            wanted /= 2;
        }
    }

    free(p->buffer);
    p->bufsize = (uint32_t)p->snapshot + read_overhead;
    p->buffer = static_cast<unsigned char *>(malloc(p->bufsize));
    if (p->buffer == nullptr) {
        format_errno_message(p->errbuf, sizeof p->errbuf, errno, "malloc");
        p->bufsize = 0;
        return fail();
    }
    p->buffer_pos = p->buffer;
    p->buffer_left = 0;
    if (rvesk_skip_payload(ctrl, left, p->errbuf) != 0) {
        left = 0;
        return fail();
    }
    left = 0;
    pr->data_socket = data;
    pr->server_address = server;

    if (pr->open_flags & VESK_OPEN_SKIP_OWN_TRAFFIC) {
        bpf_program exclusion = {0, nullptr};
        if (rvesk_exclusion_filter(p, &exclusion) != 0) {
            pr->data_socket = VESK_INVALID_SOCKET;
            return fail();
        }
        rc = rvesk_update_filter(p, &exclusion);
        vesk_freecode(&exclusion);
        if (rc != 0) {
            pr->data_socket = VESK_INVALID_SOCKET;
            return fail();
        }
    }
    pr->capture_started = 1;
    return 0;
}

int rvesk_exclusion_filter(vesk_t *p, bpf_program *out)
{
    rvesk_private *pr = priv_of(p);
    if (!(pr->open_flags & VESK_OPEN_SKIP_OWN_TRAFFIC))
        return 0;
    std::string server_host, server_port, client_host, client_port, data_port;
    if (end_text(pr->control_socket, true, &server_host, &server_port, p->errbuf) != 0 ||
        end_text(pr->control_socket, false, &client_host, &client_port, p->errbuf) != 0 ||
        end_text(pr->data_socket, false, nullptr, &data_port, p->errbuf) != 0)
        return -1;
    const char *user = pr->current_filter;
    bool has_user = user != nullptr && user[0] != '\0';
    pr->client_side = 0;
    // The user's filter must stand on its own: pasted between parentheses,
    // a text such as "tcp) or (udp" would undo the exclusion.
    if (has_user) {
        bpf_program alone = {0, nullptr};
        int rc = vesk_compile(p, &alone, user, 1, 0);
        vesk_freecode(&alone);
        if (rc != 0) {
            pr->client_side = 1;
            return -1;
        }
    }
    std::string text;
    if (has_user)
        text = std::string("(") + user + ") and ";
    text += "not (host " + client_host + " and host " + server_host + " and port " + client_port + " and port " +
            server_port + ") and not (host " + client_host + " and host " + server_host + " and port " + data_port +
            ")";
    int rc = vesk_compile(p, out, text.c_str(), 1, 0);
    pr->client_side = 1;
    return rc == 0 ? 0 : -1;
}

int rvesk_next_packet(vesk_t *p, vesk_packet_header *header, const unsigned char **data)
{
    rvesk_private *pr = priv_of(p);
    struct pollfd pfd = {pr->data_socket, POLLIN, 0};
    int rc;
    do
        rc = poll(&pfd, 1, p->opt.timeout);
    while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        sock_error_text("select(): ", p->errbuf, sizeof p->errbuf);
        return -1;
    }
    if (rc == 0)
        return 0;

    unsigned char *buf = p->buffer;
    uint32_t plen;
    if (pr->open_flags & VESK_OPEN_DATA_UDP) {
        sockaddr_storage from;
        int n = sock_recv_dgram_from(pr->data_socket, buf, p->bufsize, &from, p->errbuf, sizeof p->errbuf);
        if (n < 0)
            return -1;
        // Only the server may feed us packets.
        if (sock_same_address(&from, &pr->server_address) != 0)
            return 0;
        if (n < RVESK_HEADER_SIZE) {
            vesk_copy_text(p->errbuf, sizeof p->errbuf, "UDP packet message is shorter than an rvesk header");
            return -1;
        }
        plen = rvesk_get32(buf + 4);
        if ((uint64_t)plen + RVESK_HEADER_SIZE > (uint64_t)n) {
            vesk_copy_text(p->errbuf, sizeof p->errbuf, "UDP packet message is shorter than its rvesk header claims");
            return -1;
        }
    } else {
        if (sock_recv(pr->data_socket, buf, RVESK_HEADER_SIZE, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR, p->errbuf,
                      sizeof p->errbuf) < 0)
            return -1;
        plen = rvesk_get32(buf + 4);
        if (plen > p->bufsize - RVESK_HEADER_SIZE) {
            vesk_copy_text(p->errbuf, sizeof p->errbuf,
                           "Server sent us a message larger than the largest expected packet message");
            return -1;
        }
        if (sock_recv(pr->data_socket, buf + RVESK_HEADER_SIZE, plen, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR,
                      p->errbuf, sizeof p->errbuf) < 0)
            return -1;
    }
    p->buffer_left = 0;

    if (buf[0] != pr->protocol_version) {
        vesk_format(p->errbuf, sizeof p->errbuf, "Server sent us a message with version %u when we were expecting %u",
                    buf[0], pr->protocol_version);
        return 0;
    }
    if (buf[1] != RVESK_MSG_PACKET)
        return 0;
    if (plen < RVESK_PACKET_HEADER_SIZE) {
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "Packet message is shorter than a packet header");
        return -1;
    }
    const unsigned char *ph = buf + RVESK_HEADER_SIZE;
    uint32_t caplen = rvesk_get32(ph + 8);
    if (caplen > plen - RVESK_PACKET_HEADER_SIZE) {
        vesk_copy_text(p->errbuf, sizeof p->errbuf,
                       "Packet's captured data goes past the end of the received packet message.");
        return -1;
    }
    header->ts_seconds = rvesk_get32(ph);
    header->ts_microseconds = rvesk_get32(ph + 4);
    header->captured_length = caplen;
    header->wire_length = rvesk_get32(ph + 12);
    *data = buf + read_overhead;
    if (pr->open_flags & VESK_OPEN_DATA_UDP) {
        // Count only forward gaps; a late or repeated datagram changes
        // nothing.
        uint32_t sequence = rvesk_get32(ph + 16);
        if (sequence > pr->packets_received) {
            pr->net_drops += sequence - pr->packets_received - 1;
            pr->packets_received = sequence;
        }
    } else {
        pr->packets_received++;
    }
    return 1;
}

vesk_stat *rvesk_get_stats(vesk_t *p, vesk_stat *out, int extended)
{
    rvesk_private *pr = priv_of(p);
    if (!pr->capture_started) {
        out->ps_recv = out->ps_drop = out->ps_ifdrop = 0;
        if (extended)
            out->ps_capt = out->ps_server_captured = out->ps_net_dropped = 0;
        return out;
    }
    if (pr->control_socket == VESK_INVALID_SOCKET) {
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "The control connection to the server is closed");
        return nullptr;
    }
    if (send_header_only(pr->control_socket, pr->protocol_version, RVESK_MSG_STATS_REQ, p->errbuf) != 0)
        return nullptr;
    rvesk_header h;
    if (rvesk_receive_reply(pr->control_socket, pr->protocol_version, RVESK_MSG_STATS_REQ, &h, p->errbuf) != 0)
        return nullptr;
    uint32_t left = h.plen;
    unsigned char body[RVESK_STATS_SIZE];
    if (rvesk_read_payload(pr->control_socket, body, sizeof body, &left, p->errbuf) != 0) {
        rvesk_skip_payload(pr->control_socket, left, nullptr);
        return nullptr;
    }
    if (rvesk_skip_payload(pr->control_socket, left, p->errbuf) != 0)
        return nullptr;
    out->ps_recv = rvesk_get32(body);
    out->ps_ifdrop = rvesk_get32(body + 4);
    out->ps_drop = rvesk_get32(body + 8);
    if (extended) {
        out->ps_capt = pr->packets_received;
        out->ps_server_captured = rvesk_get32(body + 12);
        out->ps_net_dropped = pr->net_drops;
    }
    return out;
}
