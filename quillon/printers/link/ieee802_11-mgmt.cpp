// IEEE 802.11 management-frame bodies: the fixed fields of each subtype,
// the information elements after them, status, reason and action texts.
#include "printers/link/ieee802_11-mgmt.h"
#include "printers/link/ieee802_11.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name mgmt_subtype_names[] = {
    {0, "Assoc Request"},
    {1, "Assoc Response"},
    {2, "ReAssoc Request"},
    {3, "ReAssoc Response"},
    {4, "Probe Request"},
    {5, "Probe Response"},
    {8, "Beacon"},
    {9, "ATIM"},
    {10, "Disassociation"},
    {11, "Authentication"},
    {12, "DeAuthentication"},
    {13, "Action"},
    {0, nullptr},
};

const char *const auth_algorithm_texts[] = {"Open System", "Shared Key", "EAP"};

const char *const status_texts[] = {
    "Successful",                                                       // 0
    "Unspecified failure",                                              // 1
    "Reserved",                                                         // 2
    "Reserved",                                                         // 3
    "Reserved",                                                         // 4
    "Reserved",                                                         // 5
    "Reserved",                                                         // 6
    "Reserved",                                                         // 7
    "Reserved",                                                         // 8
    "Reserved",                                                         // 9
    "Cannot Support all requested capabilities in the Capability Information field", // 10
    "Reassociation denied due to inability to confirm that association exists", // 11
    "Association denied due to reason outside the scope of the standard", // 12
    "Responding station does not support the specified authentication algorithm ", // 13
    "Received an Authentication frame with authentication transaction sequence number out of expected sequence", // 14
    "Authentication rejected because of challenge failure",            // 15
    "Authentication rejected due to timeout waiting for next frame in sequence", // 16
    "Association denied because AP is unable to handle additionalassociated stations", // 17
    "Association denied due to requesting station not supporting all of the data rates in BSSBasicRateSet parameter", // 18
    "Association denied due to requesting station not supporting short preamble operation", // 19
    "Association denied due to requesting station not supporting PBCC encoding", // 20
    "Association denied due to requesting station not supporting channel agility", // 21
    "Association request rejected because Spectrum Management capability is required", // 22
    "Association request rejected because the information in the Power Capability element is unacceptable", // 23
    "Association request rejected because the information in the Supported Channels element is unacceptable", // 24
    "Association denied due to requesting station not supporting short slot operation", // 25
    "Association denied due to requesting station not supporting DSSS-OFDM operation", // 26
    "Association denied because the requested STA does not support HT features", // 27
    "Reserved",                                                         // 28
    "Association denied because the requested STA does not support the PCO transition time required by the AP", // 29
    "Reserved",                                                         // 30
    "Reserved",                                                         // 31
    "Unspecified, QoS-related failure",                                 // 32
    "Association denied due to QAP having insufficient bandwidth to handle another QSTA", // 33
    "Association denied due to excessive frame loss rates and/or poor conditions on current operating channel", // 34
    "Association (with QBSS) denied due to requesting station not supporting the QoS facility", // 35
    "Association denied due to requesting station not supporting Block Ack", // 36
    "The request has been declined",                                    // 37
    "The request has not been successful as one or more parameters have invalid values", // 38
    "The TS has not been created because the request cannot be honored. Try again with the suggested changes to the TSPEC", // 39
    "Invalid Information Element",                                      // 40
    "Group Cipher is not valid",                                        // 41
    "Pairwise Cipher is not valid",                                     // 42
    "AKMP is not valid",                                                // 43
    "Unsupported RSN IE version",                                       // 44
    "Invalid RSN IE Capabilities",                                      // 45
    "Cipher suite is rejected per security policy",                     // 46
    "The TS has not been created. However, the HC may be capable of creating a TS, in response to a request, after the time indicated in the TS Delay element", // 47
    "Direct Link is not allowed in the BSS by policy",                  // 48
    "Destination STA is not present within this QBSS.",                 // 49
    "The Destination STA is not a QSTA.",                               // 50
};
const int status_text_count = (int)(sizeof status_texts / sizeof status_texts[0]);

const char *const reason_texts[] = {
    "Reserved",                                                         // 0
    "Unspecified reason",                                               // 1
    "Previous authentication no longer valid",                          // 2
    "Deauthenticated because sending station is leaving (or has left) IBSS or ESS", // 3
    "Disassociated due to inactivity",                                  // 4
    "Disassociated because AP is unable to handle all currently  associated stations", // 5
    "Class 2 frame received from nonauthenticated station",             // 6
    "Class 3 frame received from nonassociated station",                // 7
    "Disassociated because sending station is leaving (or has left) BSS", // 8
    "Station requesting (re)association is not authenticated with responding station", // 9
    "Disassociated because the information in the Power Capability element is unacceptable", // 10
    "Disassociated because the information in the SupportedChannels element is unacceptable", // 11
    "Invalid Information Element",                                      // 12
    "Reserved",                                                         // 13
    "Michael MIC failure",                                              // 14
    "4-Way Handshake timeout",                                          // 15
    "Group key update timeout",                                         // 16
    "Information element in 4-Way Handshake different from (Re)AssociationRequest/Probe Response/Beacon", // 17
    "Group Cipher is not valid",                                        // 18
    "AKMP is not valid",                                                // 19
    "Unsupported RSN IE version",                                       // 20
    "Invalid RSN IE Capabilities",                                      // 21
    "IEEE 802.1X Authentication failed",                                // 22
    "Cipher suite is rejected per security policy",                     // 23
    "Reserved",                                                         // 24
    "Reserved",                                                         // 25
    "Reserved",                                                         // 26
    "Reserved",                                                         // 27
    "Reserved",                                                         // 28
    "Reserved",                                                         // 29
    "TS deleted because QoS AP lacks sufficient bandwidth for this QoS STA due to a change in BSS service characteristics or operational mode (e.g. an HT BSS change from 40 MHz channel to 20 MHz channel)", // 30
    "Disassociated for unspecified, QoS-related reason",                // 31
    "Disassociated because QoS AP lacks sufficient bandwidth for this QoS STA", // 32
    "Disassociated because of excessive number of frames that need to be acknowledged, but are not acknowledged for AP transmissions and/or poor channel conditions", // 33
    "Disassociated because STA is transmitting outside the limits of its TXOPs", // 34
    "Requested from peer STA as the STA is leaving the BSS (or resetting)", // 35
    "Requested from peer STA as it does not want to use the mechanism", // 36
    "Requested from peer STA as the STA received frames using the mechanism for which a set up is required", // 37
    "Requested from peer STA due to time out",                          // 38
    "Reserved",                                                         // 39
    "Reserved",                                                         // 40
    "Reserved",                                                         // 41
    "Reserved",                                                         // 42
    "Reserved",                                                         // 43
    "Peer STA does not support the requested cipher suite",             // 44
    "Association denied due to requesting STA not supporting HT features", // 45
};
const int reason_text_count = (int)(sizeof reason_texts / sizeof reason_texts[0]);

namespace {

// Element ids retained by the walk.
#define E_SSID 0
#define E_RATES 1
#define E_DS 3
#define E_CF 4
#define E_TIM 5
#define E_CHALLENGE 16

// Capability bits.
#define CAPABILITY_ESS 0x0001
#define CAPABILITY_PRIVACY 0x0010

// What a handler reads of one body: the fixed fields and the first of each
// retained element.
struct management_body {
    uint8_t timestamp[8];
    uint16_t beacon_interval;
    uint16_t capability_info;
    uint16_t listen_interval;
    uint16_t status_code;
    uint16_t aid;
    uint8_t ap[6];
    uint16_t auth_alg;
    uint16_t auth_trans_seq_num;
    uint16_t auth_status;
    uint16_t reason_code;

    bool ssid_present;
    uint8_t ssid_length;
    uint8_t ssid[33];

    bool rates_present;
    uint8_t rates_length;
    uint8_t rates[16];

    bool ds_present;
    uint8_t channel;

    bool cf_present;
    uint8_t cf_count;
    uint8_t cf_period;
    uint16_t cf_max_duration;
    uint16_t cf_dur_remaining;

    bool tim_present;
    uint8_t tim_count;
    uint8_t tim_period;
    uint8_t tim_bitmap_control;
    uint8_t tim_bitmap[251];

    bool challenge_present;
    uint8_t challenge_length;
    uint8_t challenge[254];
};

const value_name ba_action_names[] = {
    {0, "ADDBA Request"}, {1, "ADDBA Response"}, {2, "DELBA"}, {0, nullptr},
};

const value_name ht_action_names[] = {
    {0, "TxChWidth"}, {1, "MIMOPwrSave"}, {0, nullptr},
};

const value_name mesh_action_names[] = {
    {0, "MeshLink"},
    {1, "HWMP"},
    {2, "Gate Announcement"},
    {3, "Congestion Control"},
    {4, "MCCA Setup Request"},
    {5, "MCCA Setup Reply"},
    {6, "MCCA Advertisement Request"},
    {7, "MCCA Advertisement"},
    {8, "MCCA Teardown"},
    {9, "TBTT Adjustment Request"},
    {10, "TBTT Adjustment Response"},
    {0, nullptr},
};

const value_name multihop_action_names[] = {
    {0, "Proxy Update"}, {1, "Proxy Update Confirmation"}, {0, nullptr},
};

const value_name selfprotect_action_names[] = {
    {1, "Peering Open"},
    {2, "Peering Confirm"},
    {3, "Peering Close"},
    {4, "Group Key Inform"},
    {5, "Group Key Acknowledge"},
    {0, nullptr},
};

const char *status_text(uint16_t code)
{
    return code < status_text_count ? status_texts[code] : "n/a";
}

const char *reason_text(uint16_t code)
{
    return code < reason_text_count ? reason_texts[code] : "Reserved";
}

int walk_information_elements(print_context *ctx, management_body *pbody, const uint8_t *body,
                              uint32_t offset, uint32_t length)
{
    pbody->ssid_present = false;
    pbody->rates_present = false;
    pbody->ds_present = false;
    pbody->cf_present = false;
    pbody->tim_present = false;
    pbody->challenge_present = false;

    packet_reader r = reader_of(ctx, body, (size_t)offset + length);
    if (!rd_skip(&r, offset))
        return 0;
    while (length != 0) {
        uint8_t id, len;
        if (length < 2 || !rd_u8_at(&r, 0, &id) || !rd_u8_at(&r, 1, &len))
            return 0;
        if (length < (uint32_t)len + 2 || !rd_has_at(&r, 2, len))
            return 0;
        switch (id) {
        case E_SSID: {
            if (len > 32)
                return 0;
            if (!pbody->ssid_present) {
                rd_copy_at(&r, 2, pbody->ssid, len);
                pbody->ssid[len] = 0;
                pbody->ssid_length = len;
                pbody->ssid_present = true;
            }
            break;
        }
        case E_RATES:
            if (len > 16)
                return 0;
            // An empty rates element is passed over: a later one may hold them.
            if (!pbody->rates_present && len != 0) {
                rd_copy_at(&r, 2, pbody->rates, len);
                pbody->rates_length = len;
                pbody->rates_present = true;
            }
            break;
        case E_DS:
            if (len == 1 && !pbody->ds_present) {
                rd_u8_at(&r, 2, &pbody->channel);
                pbody->ds_present = true;
            }
            break;
        case E_CF:
            if (len == 6 && !pbody->cf_present) {
                rd_u8_at(&r, 2, &pbody->cf_count);
                rd_u8_at(&r, 3, &pbody->cf_period);
                rd_le16_at(&r, 4, &pbody->cf_max_duration);
                rd_le16_at(&r, 6, &pbody->cf_dur_remaining);
                pbody->cf_present = true;
            }
            break;
        case E_TIM:
            if (len <= 3)
                break;
            if (len > 254)
                return 0;
            if (!pbody->tim_present) {
                rd_u8_at(&r, 2, &pbody->tim_count);
                rd_u8_at(&r, 3, &pbody->tim_period);
                rd_u8_at(&r, 4, &pbody->tim_bitmap_control);
                rd_copy_at(&r, 5, pbody->tim_bitmap, (size_t)len - 3);
                pbody->tim_present = true;
            }
            break;
        case E_CHALLENGE:
            if (len > 253)
                return 0;
            if (!pbody->challenge_present) {
                rd_copy_at(&r, 2, pbody->challenge, len);
                pbody->challenge[len] = 0;
                pbody->challenge_length = len;
                pbody->challenge_present = true;
            }
            break;
        default:
            break;
        }
        rd_skip(&r, (size_t)len + 2);
        length -= (uint32_t)len + 2;
    }
    return 1;
}

// The common pieces print under the handler's name.
void print_ssid(const printer_out &out, const management_body *pbody)
{
    if (!pbody->ssid_present)
        return;
    out(" (");
    fn_print(out.ctx, pbody->ssid, pbody->ssid + pbody->ssid_length);
    out(")");
}

void print_rates(const printer_out &out, const management_body *pbody)
{
    if (!pbody->rates_present || pbody->rates_length == 0)
        return;
    text_out text(out);
    text.add(" [", 2);
    for (unsigned i = 0; i < pbody->rates_length; i++) {
        uint8_t rate = pbody->rates[i];
        if (i != 0)
            text.add(' ');
        add_rate_text(text, rate & 0x7f);
        if (rate & 0x80)
            text.add('*');
    }
    text.add(" Mbit]", 6);
}

void print_ds_channel(const printer_out &out, const management_body *pbody)
{
    if (pbody->ds_present)
        out(" CH: %u", pbody->channel);
}

// The fixed part of `need` bytes: captured and within the frame's length.
bool fixed_part(print_context *ctx, const uint8_t *body, uint32_t length, uint32_t need,
                packet_reader *r)
{
    *r = reader_of(ctx, body, length);
    return length >= need && rd_has(r, need);
}

int handle_assoc_request(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_assoc_request"};
    management_body pbody;
    memset(&pbody, 0, sizeof pbody);
    packet_reader r;
    if (!fixed_part(ctx, body, length, 4, &r))
        return 0;
    rd_le16_at(&r, 0, &pbody.capability_info);
    rd_le16_at(&r, 2, &pbody.listen_interval);
    int ret = walk_information_elements(ctx, &pbody, body, 4, length - 4);
    print_ssid(out, &pbody);
    print_rates(out, &pbody);
    return ret;
}

int handle_assoc_response(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_assoc_response"};
    management_body pbody;
    memset(&pbody, 0, sizeof pbody);
    packet_reader r;
    if (!fixed_part(ctx, body, length, 6, &r))
        return 0;
    rd_le16_at(&r, 0, &pbody.capability_info);
    rd_le16_at(&r, 2, &pbody.status_code);
    rd_le16_at(&r, 4, &pbody.aid);
    int ret = walk_information_elements(ctx, &pbody, body, 6, length - 6);
    out(" AID(%x) :%s: %s", pbody.aid & 0x3fff,
        (pbody.capability_info & CAPABILITY_PRIVACY) ? " PRIVACY " : "",
        status_text(pbody.status_code));
    return ret;
}

int handle_reassoc_request(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_reassoc_request"};
    management_body pbody;
    memset(&pbody, 0, sizeof pbody);
    packet_reader r;
    if (!fixed_part(ctx, body, length, 10, &r))
        return 0;
    rd_le16_at(&r, 0, &pbody.capability_info);
    rd_le16_at(&r, 2, &pbody.listen_interval);
    rd_copy_at(&r, 4, pbody.ap, 6);
    int ret = walk_information_elements(ctx, &pbody, body, 10, length - 10);
    print_ssid(out, &pbody);
    out(" AP : %s", etheraddr_string(ctx, pbody.ap));
    return ret;
}

int handle_probe_request(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_probe_request"};
    management_body pbody;
    memset(&pbody, 0, sizeof pbody);
    int ret = walk_information_elements(ctx, &pbody, body, 0, length);
    print_ssid(out, &pbody);
    print_rates(out, &pbody);
    return ret;
}

// Probe responses and beacons share their fixed part.
bool beacon_fixed_part(print_context *ctx, const uint8_t *body, uint32_t length,
                       management_body *pbody)
{
    packet_reader r;
    if (!fixed_part(ctx, body, length, 12, &r))
        return false;
    rd_copy_at(&r, 0, pbody->timestamp, 8);
    rd_le16_at(&r, 8, &pbody->beacon_interval);
    rd_le16_at(&r, 10, &pbody->capability_info);
    return true;
}

int handle_probe_response(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_probe_response"};
    management_body pbody;
    memset(&pbody, 0, sizeof pbody);
    if (!beacon_fixed_part(ctx, body, length, &pbody))
        return 0;
    int ret = walk_information_elements(ctx, &pbody, body, 12, length - 12);
    print_ssid(out, &pbody);
    print_rates(out, &pbody);
    print_ds_channel(out, &pbody);
    out("%s", (pbody.capability_info & CAPABILITY_PRIVACY) ? ", PRIVACY" : "");
    return ret;
}

int handle_beacon(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_beacon"};
    management_body pbody;
    memset(&pbody, 0, sizeof pbody);
    if (!beacon_fixed_part(ctx, body, length, &pbody))
        return 0;
    int ret = walk_information_elements(ctx, &pbody, body, 12, length - 12);
    print_ssid(out, &pbody);
    print_rates(out, &pbody);
    out(" %s", (pbody.capability_info & CAPABILITY_ESS) ? "ESS" : "IBSS");
    print_ds_channel(out, &pbody);
    out("%s", (pbody.capability_info & CAPABILITY_PRIVACY) ? ", PRIVACY" : "");
    return ret;
}

int handle_disassoc(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_disassoc"};
    packet_reader r;
    uint16_t reason = 0;
    if (!fixed_part(ctx, body, length, 2, &r))
        return 0;
    rd_le16_at(&r, 0, &reason);
    out(": %s", reason_text(reason));
    return 1;
}

int handle_auth(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_auth"};
    packet_reader r;
    uint16_t alg = 0, seq = 0, status = 0;
    if (!fixed_part(ctx, body, length, 6, &r))
        return 0;
    rd_le16_at(&r, 0, &alg);
    rd_le16_at(&r, 2, &seq);
    rd_le16_at(&r, 4, &status);
    const char *alg_text = alg < 3 ? auth_algorithm_texts[alg] : "Reserved";
    // Frames 2 and 4 of an exchange are the responses and carry a status;
    // in frames 1 and 3 the field is reserved.
    const char *status_part = (seq % 2 == 0) ? status_text(status) : "";
    if (alg == 1 && (seq == 2 || seq == 3))
        out(" (%s)-%x [Challenge Text] %s", alg_text, seq, status_part);
    else
        out(" (%s)-%x: %s", alg_text, seq, status_part);
    return 1;
}

int handle_deauth(print_context *ctx, const uint8_t *src, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_deauth"};
    packet_reader r;
    uint16_t reason = 0;
    if (!fixed_part(ctx, body, length, 2, &r))
        return 0;
    rd_le16_at(&r, 0, &reason);
    if (ctx->print_link_header || src == nullptr) {
        out(": %s", reason_text(reason));
    } else {
        out(" (%s): ", etheraddr_string(ctx, src));
        out("%s", reason_text(reason));
    }
    return 1;
}

// "Name" or "Act#%d" for an action of a category with named actions.
void print_named_action(const printer_out &out, const char *category, const value_name *names,
                        uint8_t action)
{
    for (const value_name *v = names; v->name != nullptr; v++)
        if (v->value == action) {
            out("%s%s", category, v->name);
            return;
        }
    out("%sAct#%d", category, action);
}

int handle_action(print_context *ctx, const uint8_t *src, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "handle_action"};
    packet_reader r;
    uint8_t category = 0, action = 0;
    if (!fixed_part(ctx, body, length, 2, &r))
        return 0;
    rd_u8_at(&r, 0, &category);
    rd_u8_at(&r, 1, &action);
    if (ctx->print_link_header || src == nullptr)
        out(": ");
    else
        out(" (%s): ", etheraddr_string(ctx, src));
    switch (category) {
    case 0: out("Spectrum Management Act#%d", action); break;
    case 1: out("QoS Act#%d", action); break;
    case 2: out("DLS Act#%d", action); break;
    case 3: print_named_action(out, "BA ", ba_action_names, action); break;
    case 7: print_named_action(out, "HT ", ht_action_names, action); break;
    case 13: print_named_action(out, "MeshAction ", mesh_action_names, action); break;
    case 14: print_named_action(out, "MultiohopAction ", multihop_action_names, action); break;
    case 15: print_named_action(out, "SelfprotectAction ", selfprotect_action_names, action); break;
    case 127: out("Vendor Act#%d", action); break;
    default: out("Reserved(%d) Act#%d", category, action); break;
    }
    return 1;
}

} // namespace

void add_rate_text(text_out &text, unsigned half_mbits)
{
    text.add_unsigned(half_mbits / 2);
    text.add(half_mbits & 1 ? ".5" : ".0", 2);
}

int mgmt_body_print(print_context *ctx, uint16_t fc, const uint8_t *src, const uint8_t *body,
                    uint32_t length)
{
    printer_out out{ctx, "mgmt_body_print"};
    out("%s", value_to_name(mgmt_subtype_names, "Unhandled Management subtype(%x)",
                            FC_SUBTYPE(fc)));
    if (fc & FC_PROTECTED)
        return wep_print(ctx, body);
    switch (FC_SUBTYPE(fc)) {
    case 0: return handle_assoc_request(ctx, body, length);
    case 1:
    case 3: return handle_assoc_response(ctx, body, length);
    case 2: return handle_reassoc_request(ctx, body, length);
    case 4: return handle_probe_request(ctx, body, length);
    case 5: return handle_probe_response(ctx, body, length);
    case 8: return handle_beacon(ctx, body, length);
    case 10: return handle_disassoc(ctx, body, length);
    case 11: return handle_auth(ctx, body, length);
    case 12: return handle_deauth(ctx, src, body, length);
    case 13: return handle_action(ctx, src, body, length);
    default: return 1;
    }
}
