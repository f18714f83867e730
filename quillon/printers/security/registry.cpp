// Dispatch rows of the file-sharing and security printers: one line per row.
#include "engine/dispatch.h"
#include "engine/ip-security.h"
#include "printers/security/ah.h"
#include "printers/security/esp.h"

void register_security_printers(printer_registry *r)
{
    add_ip_security_header(r, 50, "esp", esp_ip_print);
    add_ip_security_header(r, 51, "ah", ah_ip_print);
    add_ip_protocol(r, 108, "ipcomp", ipcomp_protocol_print);
    add_link_type(r, 109, "enc", enc_if_print);
}
