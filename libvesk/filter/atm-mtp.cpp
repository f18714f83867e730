/* ATM and SS7 primitives: circuit fields and kinds on raw ATM captures with
 * a pseudo-header, MTP2 signal-unit kinds and MTP3 fields on SS7 captures.
 *
 * input: field kinds, values, jump kinds; output: test blocks;
 * entry points: build_atm_field_test, build_atm_type_test,
 *         build_atm_multi_test, build_mtp2_type_test,
 *         build_mtp3_field_test, gen_atm_message_type_test. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

#include <initializer_list>

namespace {

enum {
    ATM_METAC = 22,
    ATM_BCC = 23,
    ATM_OAMF4SC = 24,
    ATM_OAMF4EC = 25,
    ATM_SC = 26,
    ATM_ILMIC = 27,
    ATM_OAM = 28,
    ATM_OAMF4 = 29,
    ATM_LANE = 30,
    ATM_LLC = 31,
    ATM_SETUP = 41,
    ATM_CALL_PROCEEDING = 42,
    ATM_CONNECT = 43,
    ATM_CONNECT_ACK = 44,
    ATM_RELEASE = 45,
    ATM_RELEASE_DONE = 46,
    ATM_PROTOCOL_TYPE = 53,
    ATM_MESSAGE_TYPE = 54,
    ATM_CALL_REFERENCE = 55,
    ATM_CONNECTMSG = 70,
    ATM_METACONNECT = 71,
};

code_block *both(code_block *a, code_block *b)
{
    join_and(a, b);
    return b;
}

code_block *either(code_block *a, code_block *b)
{
    join_or(a, b);
    return b;
}

void require_atm(compile_context *cx, const char *name)
{
    if (!cx->is_atm)
        compile_error(cx, "'%s' supported only on raw ATM", name);
}

code_block *vpi_vci(compile_context *cx, uint32_t vpi, uint32_t vci)
{
    code_block *a = build_atm_field_test(cx, ATM_VPI, vpi, JUMP_EQ, 0);
    return both(a, build_atm_field_test(cx, ATM_VCI, vci, JUMP_EQ, 0));
}

code_block *message_types(compile_context *cx, std::initializer_list<int> kinds)
{
    code_block *b = nullptr;
    for (int kind : kinds) {
        code_block *t = gen_atm_message_type_test(cx, kind);
        b = b ? either(b, t) : t;
    }
    return b;
}

} // namespace

code_block *build_atm_field_test(compile_context *cx, int field, uint32_t value, int jump, int inverted)
{
    switch (field) {
    case ATM_VPI:
        require_atm(cx, "vpi");
        return gen_compare_general(cx, BASE_LINK_HEADER, cx->atm_vpi_offset, SIZE_BYTE, 0xffffffffu, jump,
                                   inverted, value);
    case ATM_VCI:
        require_atm(cx, "vci");
        return gen_compare_general(cx, BASE_LINK_HEADER, cx->atm_vci_offset, SIZE_HALF, 0xffffffffu, jump,
                                   inverted, value);
    case ATM_PROTOCOL_TYPE:
        if (cx->atm_proto_offset == OFFSET_NONE)
            compile_error(cx, "internal error: ATM field offset missing");
        return gen_compare_general(cx, BASE_LINK_HEADER, cx->atm_proto_offset, SIZE_BYTE, 0x0f, jump, inverted,
                                   value);
    case ATM_MESSAGE_TYPE:
        if (cx->atm_payload_offset == OFFSET_NONE)
            compile_error(cx, "internal error: ATM field offset missing");
        return gen_compare_general(cx, BASE_LINK_HEADER, cx->atm_payload_offset + 5, SIZE_BYTE, 0xffffffffu,
                                   jump, inverted, value);
    case ATM_CALL_REFERENCE:
        require_atm(cx, "callref");
        return gen_compare_general(cx, BASE_LINK_HEADER, cx->atm_proto_offset, SIZE_BYTE, 0xffffffffu, jump,
                                   inverted, value);
    default:
        compile_error(cx, "internal error: ATM field %d", field);
    }
}

code_block *gen_atm_message_type_test(compile_context *cx, int kind)
{
    uint32_t type;
    switch (kind) {
    case ATM_SETUP: type = 0x05; break;
    case ATM_CALL_PROCEEDING: type = 0x02; break;
    case ATM_CONNECT: type = 0x07; break;
    case ATM_CONNECT_ACK: type = 0x0f; break;
    case ATM_RELEASE: type = 0x4d; break;
    case ATM_RELEASE_DONE: type = 0x5a; break;
    default: compile_error(cx, "internal error: ATM message kind %d", kind);
    }
    return build_atm_field_test(cx, ATM_MESSAGE_TYPE, type, JUMP_EQ, 0);
}

code_block *build_atm_type_test(compile_context *cx, int kind)
{
    switch (kind) {
    case ATM_METAC: require_atm(cx, "metac"); return vpi_vci(cx, 0, 1);
    case ATM_BCC: require_atm(cx, "bcc"); return vpi_vci(cx, 0, 2);
    case ATM_OAMF4SC: require_atm(cx, "oam4sc"); return vpi_vci(cx, 0, 3);
    case ATM_OAMF4EC: require_atm(cx, "oam4ec"); return vpi_vci(cx, 0, 4);
    case ATM_SC: require_atm(cx, "sc"); return vpi_vci(cx, 0, 5);
    case ATM_ILMIC: require_atm(cx, "ilmic"); return vpi_vci(cx, 0, 16);
    case ATM_LANE: {
        require_atm(cx, "lane");
        code_block *b = build_atm_field_test(cx, ATM_PROTOCOL_TYPE, 1, JUMP_EQ, 0);
        /* What follows addresses the emulated Ethernet frame. */
        cx->prev_link_type = cx->link_type;
        cx->prev_link_header = cx->link_header;
        cx->link_type = 1;
        cx->link_header = {0, cx->atm_payload_offset + 2, -1};
        cx->is_geneve = 0;
        cx->link_type_field.fixed_part = cx->link_header.fixed_part + 12;
        cx->link_payload.fixed_part = cx->link_header.fixed_part + 14;
        cx->network_offset = 0;
        cx->network_offset_nosnap = 3;
        return b;
    }
    case ATM_LLC: {
        require_atm(cx, "llc");
        code_block *b = build_atm_field_test(cx, ATM_PROTOCOL_TYPE, 2, JUMP_EQ, 0);
        cx->link_type = cx->prev_link_type;
        return b;
    }
    default:
        compile_error(cx, "internal error: ATM kind %d", kind);
    }
}

code_block *build_atm_multi_test(compile_context *cx, int kind)
{
    switch (kind) {
    case ATM_OAM:
        require_atm(cx, "oam");
        [[fallthrough]];
    case ATM_OAMF4: {
        require_atm(cx, "oamf4");
        code_block *vpi = build_atm_field_test(cx, ATM_VPI, 0, JUMP_EQ, 0);
        code_block *vci3 = build_atm_field_test(cx, ATM_VCI, 3, JUMP_EQ, 0);
        code_block *vci4 = build_atm_field_test(cx, ATM_VCI, 4, JUMP_EQ, 0);
        join_or(vci3, vci4);
        return both(vpi, vci4);
    }
    case ATM_CONNECTMSG: {
        require_atm(cx, "connectmsg");
        code_block *circuit = build_atm_type_test(cx, ATM_SC);
        code_block *msgs = message_types(cx, {ATM_SETUP, ATM_CALL_PROCEEDING, ATM_CONNECT, ATM_CONNECT_ACK,
                                              ATM_RELEASE, ATM_RELEASE_DONE});
        return both(circuit, msgs);
    }
    case ATM_METACONNECT: {
        require_atm(cx, "metaconnect");
        code_block *circuit = build_atm_type_test(cx, ATM_METAC);
        code_block *msgs = message_types(cx, {ATM_SETUP, ATM_CALL_PROCEEDING, ATM_CONNECT, ATM_RELEASE,
                                              ATM_RELEASE_DONE});
        return both(circuit, msgs);
    }
    default:
        compile_error(cx, "internal error: ATM kind %d", kind);
    }
}

code_block *build_mtp2_type_test(compile_context *cx, int kind)
{
    int dlt = cx->link_type;
    if (dlt != 140 && dlt != 139 && dlt != 197) {
        static const char *const names[] = {"'fisu' supported only on MTP2", "'lssu' supported only on MTP2",
                                            "'msu' supported only on MTP2", "'hfisu' supported only on MTP2_HSL",
                                            "'hlssu' supported only on MTP2_HSL",
                                            "'hmsu' supported only on MTP2_HSL"};
        compile_error(cx, "%s", names[kind - MTP2_FISU]);
    }
    uint32_t li = cx->mtp2_li_offset, hsl = cx->mtp2_li_hsl_offset;
    switch (kind) {
    case MTP2_FISU:
        return gen_compare_general(cx, BASE_PACKET, li, SIZE_BYTE, 0x3f, JUMP_EQ, 0, 0);
    case MTP2_LSSU: {
        code_block *a = gen_compare_general(cx, BASE_PACKET, li, SIZE_BYTE, 0x3f, JUMP_GT, 0, 0);
        return both(a, gen_compare_general(cx, BASE_PACKET, li, SIZE_BYTE, 0x3f, JUMP_GT, 1, 2));
    }
    case MTP2_MSU:
        return gen_compare_general(cx, BASE_PACKET, li, SIZE_BYTE, 0x3f, JUMP_GT, 0, 2);
    case MTP2_HFISU:
        return gen_compare_general(cx, BASE_PACKET, hsl, SIZE_HALF, 0xff80, JUMP_EQ, 0, 0);
    case MTP2_HLSSU: {
        code_block *a = gen_compare_general(cx, BASE_PACKET, hsl, SIZE_HALF, 0xff80, JUMP_GT, 0, 0);
        return both(a, gen_compare_general(cx, BASE_PACKET, hsl, SIZE_HALF, 0xff80, JUMP_GT, 1, 0x100));
    }
    case MTP2_HMSU:
        return gen_compare_general(cx, BASE_PACKET, hsl, SIZE_HALF, 0xff80, JUMP_GT, 0, 0x100);
    default:
        compile_error(cx, "internal error: MTP2 kind %d", kind);
    }
}

code_block *build_mtp3_field_test(compile_context *cx, int field, uint32_t v, int jump, int inverted)
{
    bool high_speed = field >= MTP3_HSIO;
    int plain = high_speed ? field - 4 : field;
    uint32_t offset;
    switch (plain) {
    case MTP3_SIO:
        offset = cx->mtp3_sio_offset;
        if (offset == OFFSET_NONE)
            compile_error(cx, "'sio' supported only on SS7");
        if (v > 255)
            compile_error(cx, "sio value %u too big; max value = 255", v);
        break;
    case MTP3_OPC:
        offset = cx->mtp3_opc_offset;
        if (offset == OFFSET_NONE)
            compile_error(cx, "'opc' supported only on SS7");
        if (v > 16383)
            compile_error(cx, "opc value %u too big; max value = 16383", v);
        break;
    case MTP3_DPC:
        offset = cx->mtp3_dpc_offset;
        if (offset == OFFSET_NONE)
            compile_error(cx, "'dpc' supported only on SS7");
        if (v > 16383)
            compile_error(cx, "dpc value %u too big; max value = 16383", v);
        break;
    case MTP3_SLS:
        offset = cx->mtp3_sls_offset;
        if (offset == OFFSET_NONE)
            compile_error(cx, "'sls' supported only on SS7");
        if (v > 15)
            compile_error(cx, "sls value %u too big; max value = 15", v);
        break;
    default:
        compile_error(cx, "internal error: MTP3 field %d", field);
    }
    if (high_speed)
        offset += 3;
    switch (plain) {
    case MTP3_SIO:
        return gen_compare_general(cx, BASE_PACKET, offset, SIZE_BYTE, 0xffffffffu, jump, inverted, v);
    case MTP3_OPC: {
        uint32_t value = ((v & 0x3c00) >> 10) + ((v & 0x03fc) << 6) + ((v & 0x0003) << 22);
        return gen_compare_general(cx, BASE_PACKET, offset, SIZE_WORD, 0x00c0ff0f, jump, inverted, value);
    }
    case MTP3_DPC: {
        uint32_t value = ((v & 0xff) << 24) + ((v & 0x3f00) << 8);
        return gen_compare_general(cx, BASE_PACKET, offset, SIZE_WORD, 0xff3f0000, jump, inverted, value);
    }
    default:
        return gen_compare_general(cx, BASE_PACKET, offset, SIZE_BYTE, 0xf0, jump, inverted, v << 4);
    }
}
