// The analyser's main flow.
#include "quillon.h"

#include <stdio.h>
#include <string.h>

#include <openssl/crypto.h>
#include "smi-include.h"

#include "vesk.h"

const char *program_name = "quillon";

namespace {

void show_version(const char *program_name)
{
    fprintf(stderr, "%s version 1.0.0\n", program_name);
    const char *lib = vesk_lib_version();
    fprintf(stderr, "%s\n", lib != nullptr ? lib : "");
    fprintf(stderr, "%s\n", OpenSSL_version(0));
    fprintf(stderr, "SMI-library: %s\n", smi_version_string);
}

} // namespace

int quillon_main(int argc, char **argv)
{
    const char *slash = argc > 0 ? strrchr(argv[0], '/') : nullptr;
    program_name = slash != nullptr ? slash + 1 : (argc > 0 ? argv[0] : "quillon");
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--version") == 0) {
            show_version(program_name);
            return 0;
        }
    }
    fprintf(stderr, "%s: not built yet beyond --version\n", program_name);
    return 1;
}
