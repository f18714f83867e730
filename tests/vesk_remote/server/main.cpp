// The test server as a program of its own, for trying clients by hand and
// for end-to-end runs:
//   rvesk_test_server [-a client-port] [-u user:password] name=capture-file...
// It serves each capture file as an interface of that name on 127.0.0.1
// (on a port the system chooses), prints "listening on 127.0.0.1:<port>"
// (or connects to a client waiting in active mode on 127.0.0.1:client-port),
// and runs until its standard input closes.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "rvesk_server.h"

int main(int argc, char **argv)
{
    rvesk_test::config cfg;
    int active_port = -1;
    int opt;
    while ((opt = getopt(argc, argv, "a:u:")) != -1) {
        switch (opt) {
        case 'a':
            active_port = atoi(optarg);
            break;
        case 'u': {
            const char *colon = strchr(optarg, ':');
            if (colon == nullptr) {
                fprintf(stderr, "rvesk_test_server: -u wants user:password\n");
                return 2;
            }
            cfg.require_password = true;
            cfg.username.assign(optarg, size_t(colon - optarg));
            cfg.password = colon + 1;
            break;
        }
        default:
            fprintf(stderr, "usage: rvesk_test_server [-a client-port] [-u user:password] name=file...\n");
            return 2;
        }
    }
    for (int i = optind; i < argc; i++) {
        const char *eq = strchr(argv[i], '=');
        if (eq == nullptr) {
            fprintf(stderr, "rvesk_test_server: %s: want name=capture-file\n", argv[i]);
            return 2;
        }
        rvesk_test::interface iface;
        iface.name.assign(argv[i], size_t(eq - argv[i]));
        iface.description = std::string("Capture file ") + (eq + 1);
        iface.flags = 6;
        std::string error;
        if (!rvesk_test::load_capture(eq + 1, &iface, &error)) {
            fprintf(stderr, "rvesk_test_server: %s\n", error.c_str());
            return 1;
        }
        cfg.interfaces.push_back(iface);
    }
    rvesk_test::server srv(cfg);
    if (active_port >= 0) {
        srv.start_active(uint16_t(active_port));
        printf("connecting to 127.0.0.1:%d\n", active_port);
    } else {
        uint16_t port = srv.start_passive();
        if (port == 0) {
            fprintf(stderr, "rvesk_test_server: cannot listen\n");
            return 1;
        }
        printf("listening on 127.0.0.1:%u\n", port);
    }
    fflush(stdout);
    char buf[256];
    while (read(0, buf, sizeof buf) > 0) {
    }
    srv.stop();
    return 0;
}
