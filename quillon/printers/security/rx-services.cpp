// AFS Rx services: the calls and replies of the fileserver, the cache
// manager's callback service, the protection, authentication and volume
// location databases (with the ubik replication protocol they share), the
// basic overseer and the volume server.
//
// Every printer prints the operation's name and then its fields in order;
// the first field that is not captured ends the output with the printer's
// marker.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "printers/security/rx-services.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/security/rx.h"

namespace {

const value_name fs_opcode_names[] = {
    {130, "fetch-data"},      {131, "fetch-acl"},        {132, "fetch-status"},
    {133, "store-data"},      {134, "store-acl"},        {135, "store-status"},
    {136, "remove-file"},     {137, "create-file"},      {138, "rename"},
    {139, "symlink"},         {140, "link"},             {141, "makedir"},
    {142, "rmdir"},           {143, "oldsetlock"},       {144, "oldextlock"},
    {145, "oldrellock"},      {146, "get-stats"},        {147, "give-cbs"},
    {148, "get-vlinfo"},      {149, "get-vlstats"},      {150, "set-vlstats"},
    {151, "get-rootvl"},      {152, "check-token"},      {153, "get-time"},
    {154, "nget-vlinfo"},     {155, "bulk-stat"},        {156, "setlock"},
    {157, "extlock"},         {158, "rellock"},          {159, "xstat-ver"},
    {160, "get-xstat"},       {161, "dfs-lookup"},       {162, "dfs-flushcps"},
    {163, "dfs-symlink"},     {220, "residency"},        {65536, "inline-bulk-status"},
    {65537, "fetch-data-64"}, {65538, "store-data-64"},  {65539, "give-up-all-cbs"},
    {65540, "get-caps"},      {65541, "cb-rx-conn-addr"}, {0, nullptr},
};

const value_name cb_opcode_names[] = {
    {204, "callback"},      {205, "initcb"},       {206, "probe"},
    {207, "getlock"},       {208, "getce"},        {209, "xstatver"},
    {210, "getxstat"},      {211, "initcb2"},      {212, "whoareyou"},
    {213, "initcb3"},       {214, "probeuuid"},    {215, "getsrvprefs"},
    {216, "getcellservdb"}, {217, "getlocalcell"}, {218, "getcacheconf"},
    {65536, "getce64"},     {65537, "getcellbynum"}, {65538, "tellmeaboutyourself"},
    {0, nullptr},
};

const value_name fs_error_names[] = {
    {101, "salvage volume"},
    {102, "no such vnode"},
    {103, "no such volume"},
    {104, "volume exist"},
    {105, "no service"},
    {106, "volume offline"},
    {107, "voline online"},
    {108, "diskfull"},
    {109, "diskquota exceeded"},
    {110, "volume busy"},
    {111, "volume moved"},
    {112, "AFS IO error"},
    {(uint32_t)-100, "restarting fileserver"},
    {0, nullptr},
};

const value_name pt_opcode_names[] = {
    {500, "new-user"},      {501, "where-is-it"},     {502, "dump-entry"},
    {503, "add-to-group"},  {504, "name-to-id"},      {505, "id-to-name"},
    {506, "delete"},        {507, "remove-from-group"}, {508, "get-cps"},
    {509, "new-entry"},     {510, "list-max"},        {511, "set-max"},
    {512, "list-entry"},    {513, "change-entry"},    {514, "list-elements"},
    {515, "same-mbr-of"},   {516, "set-fld-sentry"},  {517, "list-owned"},
    {518, "get-cps2"},      {519, "get-host-cps"},    {520, "update-entry"},
    {521, "list-entries"},  {530, "list-super-groups"}, {0, nullptr},
};

const value_name kauth_opcode_names[] = {
    {1, "auth-old"},     {21, "authenticate"}, {22, "authenticate-v2"}, {2, "change-pw"},
    {3, "get-ticket-old"}, {23, "get-ticket"}, {4, "set-pw"},       {5, "set-fields"},
    {6, "create-user"},  {7, "delete-user"},   {8, "get-entry"},     {9, "list-entry"},
    {10, "get-stats"},   {11, "debug"},        {12, "get-pw"},       {13, "get-random-key"},
    {14, "unlock"},      {15, "lock-status"},  {0, nullptr},
};

const char *const bos_opcode_list[] = {
    "create-bnode",      "delete-bnode",     "set-status",        "get-status",
    "enumerate-instance", "get-instance-info", "get-instance-parm", "add-superuser",
    "delete-superuser",  "list-superusers",  "list-keys",         "add-key",
    "delete-key",        "set-cell-name",    "get-cell-name",     "get-cell-host",
    "add-cell-host",     "delete-cell-host", "set-t-status",      "shutdown-all",
    "restart-all",       "startup-all",      "set-noauth-flag",   "re-bozo",
    "restart",           "start-bozo-install", "uninstall",       "get-dates",
    "exec",              "prune",            "set-restart-time",  "get-restart-time",
    "start-bozo-log",    "wait-all",         "get-instance-strings", "get-restricted",
    "set-restricted",
};

const value_name ubik_opcode_names[] = {
    {10000, "vote-beacon"},      {10001, "vote-debug-old"},   {10002, "vote-sdebug-old"},
    {10003, "vote-getsyncsite"}, {10004, "vote-debug"},       {10005, "vote-sdebug"},
    {10006, "vote-xdebug"},      {10007, "vote-xsdebug"},     {20000, "disk-begin"},
    {20001, "disk-commit"},      {20002, "disk-lock"},        {20003, "disk-write"},
    {20004, "disk-getversion"},  {20005, "disk-getfile"},     {20006, "disk-sendfile"},
    {20007, "disk-abort"},       {20008, "disk-releaselocks"}, {20009, "disk-truncate"},
    {20010, "disk-probe"},       {20011, "disk-writev"},      {20012, "disk-interfaceaddr"},
    {20013, "disk-setversion"},  {0, nullptr},
};

const char *const vldb_opcode_list[] = {
    "create-entry",        "delete-entry",       "get-entry-by-id",     "get-entry-by-name",
    "get-new-volume-id",   "replace-entry",      "update-entry",        "setlock",
    "releaselock",         "list-entry",         "list-attrib",         "linked-list",
    "get-stats",           "probe",              "get-addrs",           "change-addr",
    "create-entry-n",      "get-entry-by-id-n",  "get-entry-by-name-n", "replace-entry-n",
    "list-entry-n",        "list-attrib-n",      "linked-list-n",       "update-entry-by-name",
    "create-entry-u",      "get-entry-by-id-u",  "get-entry-by-name-u", "replace-entry-u",
    "list-entry-u",        "list-attrib-u",      "linked-list-u",       "regaddr",
    "get-addrs-u",         "list-attrib-n2",
};

const value_name vol_opcode_names[] = {
    {100, "create-volume"},   {101, "delete-volume"},  {102, "restore"},
    {103, "forward"},         {104, "end-trans"},      {105, "clone"},
    {106, "set-flags"},       {107, "get-flags"},      {108, "trans-create"},
    {109, "dump"},            {110, "get-nth-volume"}, {111, "set-forwarding"},
    {112, "get-name"},        {113, "get-status"},     {114, "sig-restore"},
    {115, "list-partitions"}, {116, "list-volumes"},   {117, "set-id-types"},
    {118, "monitor"},         {119, "partition-info"}, {120, "reclone"},
    {121, "list-one-volume"}, {122, "nuke"},           {123, "set-date"},
    {124, "x-list-volumes"},  {125, "x-list-one-volume"}, {126, "set-info"},
    {127, "x-list-partitions"}, {128, "forward-multiple"}, {65536, "convert-ro"},
    {65537, "get-size"},      {65538, "dump-v2"},      {0, nullptr},
};

const char *const vldb_volume_type_names[] = {"read-write", "read-only", "backup"};

// A name from a list that numbers its entries from `base` on.
const char *list_name(const char *const *names, size_t count, uint32_t base, uint32_t opcode)
{
    static char buf[32];
    if (opcode >= base && opcode - base < count)
        return names[opcode - base];
    snprintf(buf, sizeof buf, "op#%d", (int)opcode);
    return buf;
}



// m items after a count word, each printed by `item`, with `sep` between
// them; a count of 0 prints " <none!>".
template <typename Item> bool counted_list(rx_fields &f, const char *sep, Item item)
{
    uint32_t m;
    if (!f.word(&m))
        return false;
    if (m == 0) {
        f.label(" <none!>");
        return true;
    }
    for (uint32_t i = 0; i < m; i++) {
        if (!item())
            return false;
        if (i + 1 < m && sep[0] != '\0')
            f.label(sep);
    }
    return true;
}

// The 24 bytes of a store status; printed only when its mask has bits.
bool store_status(rx_fields &f)
{
    if (!ctx_readable(f.ctx, f.pos, 24))
        return false;
    uint32_t mask, date, owner, group, mode, segsize;
    f.word(&mask);
    uint32_t *rest[] = {&date, &owner, &group, &mode, &segsize};
    const uint8_t *at = f.pos;
    for (uint32_t *w : rest)
        f.word(w);
    if (mask != 0)
        f.label(" StoreStatus");
    if (mask & 1) {
        f.label(" date");
        rx_fields d{f.ctx, f.out, at};
        d.date();
    }
    if (mask & 2)
        f.out(" owner %lu", (unsigned long)owner);
    if (mask & 4)
        f.out(" group %lu", (unsigned long)group);
    if (mask & 8)
        f.out(" mode %lo", (unsigned long)(mode & 07777));
    if (mask & 16)
        f.out(" segsize %lu", (unsigned long)segsize);
    if (mask & 0x400)
        f.label(" fsync");
    return true;
}

// An ACL carried as a counted byte string.
bool acl_text(rx_fields &f)
{
    uint32_t n;
    if (!f.word(&n) || !ctx_readable(f.ctx, f.pos, n))
        return false;
    size_t copied = n < 1024 ? n : 1024;
    char buf[1025];
    packet_reader r = reader_of_captured(f.ctx, f.pos);
    rd_copy_at(&r, 0, buf, copied);
    buf[copied] = '\0';
    acl_print(f.ctx, buf, sizeof buf, buf + copied);
    f.pos += n;
    return true;
}

bool fs_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 130:
        return f.fid() && f.label(" offset") && f.ulong() && f.label(" length") && f.ulong();
    case 131:
    case 132:
    case 143:
    case 144:
    case 145:
    case 156:
    case 157:
    case 158:
        return f.fid();
    case 133:
        return f.fid() && store_status(f) && f.label(" offset") && f.ulong() &&
               f.label(" length") && f.ulong() && f.label(" flen") && f.ulong();
    case 134:
        return f.fid() && acl_text(f);
    case 135:
        return f.fid() && store_status(f);
    case 136:
    case 142:
        return f.fid() && f.string(256);
    case 137:
    case 141:
        return f.fid() && f.string(256) && store_status(f);
    case 138:
        return f.label(" old") && f.fid() && f.string(256) && f.label(" new") && f.fid() &&
               f.string(256);
    case 139:
        return f.fid() && f.string(256) && f.label(" link to") && f.string(256);
    case 140:
        return f.fid() && f.string(256) && f.label(" link to") && f.fid();
    case 148:
        return f.string(256);
    case 149:
    case 150:
        return f.label(" volid") && f.ulong();
    case 154:
        return f.label(" volname") && f.string(256);
    case 155:
    case 65536:
        return counted_list(f, ",", [&] { return f.fid(); });
    case 65537:
        return f.fid() && f.label(" offset") && f.u64() && f.label(" length") && f.u64();
    case 65538:
        return f.fid() && store_status(f) && f.label(" offset") && f.u64() &&
               f.label(" length") && f.u64() && f.label(" flen") && f.u64();
    case 65541:
        return f.label(" addr") && f.ulong();
    default:
        return true;
    }
}

bool cb_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 204: {
        if (!counted_list(f, ",", [&] { return f.fid(); }))
            return false;
        uint32_t k;
        if (!f.word(&k))
            return false;
        if (k != 0)
            f.label(";");
        for (uint32_t i = 0; i < k; i++) {
            if (!(f.label(" ver") && f.int32() && f.label(" expires") && f.date() &&
                  f.skip_words(1)))
                return false;
        }
        return true;
    }
    case 214:
        return f.label(" afsuuid") && f.uuid();
    default:
        return true;
    }
}

bool principal(rx_fields &f)
{
    return f.string(64) && f.string(64);
}

bool pt_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 500:
        return f.string(64) && f.label(" id") && f.int32() && f.label(" oldid") && f.int32();
    case 501:
    case 506:
    case 508:
    case 512:
    case 514:
    case 517:
    case 518:
    case 519:
    case 530:
        return f.label(" id") && f.int32();
    case 502:
        return f.label(" pos") && f.int32();
    case 503:
    case 507:
    case 515:
        return f.label(" uid") && f.int32() && f.label(" gid") && f.int32();
    case 504:
        return counted_list(f, "", [&] { return f.char_vector(64); });
    case 505:
        return f.label(" ids:") && counted_list(f, "", [&] { return f.int32(); });
    case 509:
        return f.string(64) && f.label(" flag") && f.int32() && f.label(" oid") && f.int32();
    case 511:
        return f.label(" id") && f.int32() && f.label(" gflag") && f.int32();
    case 513:
        return f.label(" id") && f.int32() && f.string(64) && f.label(" oldid") && f.int32() &&
               f.label(" newid") && f.int32();
    case 520:
        return f.label(" id") && f.int32() && f.string(64);
    default:
        return true;
    }
}

bool kauth_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 8:
    case 14:
    case 15:
    case 21:
    case 22:
        return f.label(" principal") && principal(f);
    case 3:
    case 23: {
        if (!(f.label(" kvno") && f.int32() && f.label(" domain") && f.string(64)))
            return false;
        // The ticket: skipped by its length as it stands, not rounded up.
        uint32_t len;
        if (!f.word(&len) || (int32_t)len < 0 || !ctx_readable(f.ctx, f.pos, len))
            return false;
        f.pos += len;
        return f.label(" principal") && principal(f);
    }
    case 4:
        return f.label(" principal") && principal(f) && f.label(" kvno") && f.int32();
    case 12:
        return f.label(" name") && f.string(64);
    default:
        return true;
    }
}

bool bos_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 80:
        return f.label(" type") && f.string(256) && f.label(" instance") && f.string(256);
    case 81:
    case 83:
    case 85:
    case 87:
    case 88:
    case 93:
    case 96:
    case 97:
    case 104:
    case 106:
    case 108:
    case 112:
    case 114:
        return f.string(256);
    case 82:
    case 98:
        return f.string(256) && f.label(" status") && f.int32();
    case 84:
    case 89:
    case 90:
    case 91:
    case 92:
    case 95:
        return f.int32();
    case 86:
        return f.string(256) && f.label(" num") && f.int32();
    case 105:
        return f.string(256) && f.label(" size") && f.int32() && f.label(" flags") && f.int32() &&
               f.label(" date") && f.int32();
    default:
        return true;
    }
}

bool ubik_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 10000: {
        uint32_t sync;
        if (!f.word(&sync))
            return false;
        f.out(" syncsite %s", sync ? "yes" : "no");
        return f.label(" votestart") && f.date() && f.label(" dbversion") && f.ubik_version() &&
               f.label(" tid") && f.ubik_version();
    }
    case 10003:
        return f.label(" site") && f.ulong();
    case 20000:
    case 20001:
    case 20007:
    case 20008:
    case 20010:
        return f.label(" tid") && f.ubik_version();
    case 20002:
        return f.label(" tid") && f.ubik_version() && f.label(" file") && f.int32() &&
               f.label(" pos") && f.int32() && f.label(" length") && f.int32() && f.skip_words(1);
    case 20003:
        return f.label(" tid") && f.ubik_version() && f.label(" file") && f.int32() &&
               f.label(" pos") && f.int32();
    case 20005:
        return f.label(" file") && f.int32();
    case 20006:
        return f.label(" file") && f.int32() && f.label(" length") && f.int32() &&
               f.label(" dbversion") && f.ubik_version();
    case 20009:
        return f.label(" tid") && f.ubik_version() && f.label(" file") && f.int32() &&
               f.label(" length") && f.int32();
    case 20012:
        return f.label(" tid") && f.ubik_version() && f.label(" oldversion") &&
               f.ubik_version() && f.label(" newversion") && f.ubik_version();
    default:
        return true;
    }
}

// The volume type word: a name for 0 to 2, nothing otherwise.
bool volume_type(rx_fields &f)
{
    uint32_t t;
    if (!f.word(&t))
        return false;
    if (t <= 2)
        f.out(" type %s", vldb_volume_type_names[t]);
    return true;
}

bool vldb_call_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 501:
    case 517:
        return f.char_vector(65);
    case 502:
    case 503:
    case 507:
    case 508:
    case 509:
    case 518:
        return f.label(" volid") && f.int32() && volume_type(f);
    case 504:
    case 519:
    case 524:
    case 527:
        return f.string(65);
    case 505:
        return f.label(" bump") && f.int32();
    case 506:
    case 520:
        return f.label(" volid") && f.int32() && volume_type(f) && f.char_vector(65);
    case 510:
    case 521:
        return f.label(" index") && f.int32();
    default:
        return true;
    }
}

bool server_triple(rx_fields &f)
{
    uint32_t a, b, c;
    if (!f.word(&a) || !f.word(&b) || !f.word(&c))
        return false;
    f.out(" server %d:%d:%d", (int)a, (int)b, (int)c);
    return true;
}

bool vol_call_fields(rx_fields &f, uint32_t op)
{
    auto lu = [&](const char *label) { return f.label(label) && f.ulong(); };
    switch (op) {
    case 100:
        return lu(" partition") && f.label(" name") && f.string(256) && lu(" type") &&
               lu(" parent");
    case 101:
    case 104:
    case 107:
        return lu(" trans");
    case 102:
        return lu(" totrans") && lu(" flags");
    case 103:
        return lu(" fromtrans") && f.label(" fromdate") && f.date() && server_triple(f) &&
               f.label(" desttrans") && f.int32();
    case 105:
        return lu(" trans") && lu(" purgevol") && lu(" newtype") && f.label(" newname") &&
               f.string(256);
    case 106:
        return lu(" trans") && lu(" flags");
    case 108:
        return lu(" vol") && lu(" partition") && lu(" flags");
    case 109:
    case 655537: // kept as found in the field: not 65537
        return lu(" fromtrans") && f.label(" fromdate") && f.date();
    case 110:
        return lu(" index");
    case 111:
        return lu(" tid") && lu(" newsite");
    case 112:
    case 113:
        return f.label(" tid");
    case 114:
        return f.label(" name") && f.string(256) && lu(" type") && lu(" pid") && lu(" cloneid");
    case 116:
        return lu(" partition") && lu(" flags");
    case 117:
        return lu(" tid") && f.label(" name") && f.string(256) && lu(" type") && lu(" pid") &&
               lu(" clone") && lu(" backup");
    case 119:
        return f.label(" name") && f.string(256);
    case 120:
    case 126:
        return lu(" tid");
    case 121:
    case 122:
    case 124:
    case 125:
    case 65536:
        return lu(" partid") && lu(" volid");
    case 123:
        return lu(" tid") && f.label(" date") && f.date();
    case 128:
        return lu(" fromtrans") && f.label(" fromdate") && f.date() &&
               counted_list(f, ",", [&] { return server_triple(f); });
    case 65538:
        return lu(" fromtrans") && f.label(" fromdate") && f.date() && lu(" flags");
    default:
        return true;
    }
}

// The three layouts of a volume-location entry.
enum vldb_layout {
    VLDB_ENTRY,   // 8 servers as addresses, with the volume type word
    VLDB_N_ENTRY, // 13 servers as addresses
    VLDB_U_ENTRY, // 13 servers as uuids
};

bool vldb_entry(rx_fields &f, vldb_layout layout)
{
    const size_t slots = layout == VLDB_ENTRY ? 8 : 13;
    uint32_t k;
    if (!f.char_vector(65))
        return false;
    if (layout == VLDB_ENTRY && !f.skip_words(1))
        return false;
    if (!f.label(" numservers") || !f.word(&k))
        return false;
    f.out(" %lu", (unsigned long)k);
    f.label(" servers");
    for (size_t i = 0; i < slots; i++) {
        if (layout == VLDB_U_ENTRY) {
            if (i < k) {
                if (!f.label(" afsuuid") || !f.uuid())
                    return false;
            } else if (!f.skip_words(11)) {
                return false;
            }
            continue;
        }
        uint32_t addr;
        if (!f.word(&addr))
            return false;
        if (i < k)
            f.out(" %u.%u.%u.%u", addr >> 24, (addr >> 16) & 0xff, (addr >> 8) & 0xff, addr & 0xff);
    }
    if (layout == VLDB_U_ENTRY && !f.skip_words(slots))
        return false;
    f.label(" partitions");
    for (size_t i = 0; i < slots; i++) {
        uint32_t part;
        if (!f.word(&part))
            return false;
        if (i < k) {
            if (part <= 25)
                f.out(" %c", 'a' + (int)part);
            else
                f.out(" %lu", (unsigned long)part);
        }
    }
    return f.skip_words(slots) && f.label(" rwvol") && f.ulong() && f.label(" rovol") &&
           f.ulong() && f.label(" backup") && f.ulong();
}

bool vldb_reply_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 503:
    case 504:
        return vldb_entry(f, VLDB_ENTRY);
    case 505:
        return f.label(" newvol") && f.ulong();
    case 510:
        return f.label(" count") && f.int32() && f.label(" nextindex") && f.int32() &&
               vldb_entry(f, VLDB_ENTRY);
    case 518:
    case 519:
        return vldb_entry(f, VLDB_N_ENTRY);
    case 521:
    case 529: // list-entry-u replies come in the N-entry layout
        return f.label(" count") && f.int32() && f.label(" nextindex") && f.int32() &&
               vldb_entry(f, VLDB_N_ENTRY);
    case 526:
    case 527:
        return vldb_entry(f, VLDB_U_ENTRY);
    default:
        return true;
    }
}

bool vol_reply_fields(rx_fields &f, uint32_t op)
{
    auto lu = [&](const char *label) { return f.label(label) && f.ulong(); };
    auto ld = [&](const char *label) { return f.label(label) && f.date(); };
    switch (op) {
    case 100:
        return lu(" volid") && lu(" trans");
    case 104:
    case 107:
        return f.ulong();
    case 105:
        return lu(" newvol");
    case 108:
        return lu(" trans");
    case 110:
        return lu(" volume") && lu(" partition");
    case 112:
        return f.string(256);
    case 113:
        return lu(" volid") && lu(" nextuniq") && lu(" type") && lu(" parentid") && lu(" clone") &&
               lu(" backup") && lu(" restore") && lu(" maxquota") && lu(" minquota") &&
               lu(" owner") && ld(" create") && ld(" access") && ld(" update") && ld(" expire") &&
               ld(" backup") && ld(" copy");
    case 116:
    case 121:
        return counted_list(f, ",", [&] {
            if (!(f.label(" name") && f.char_vector(32) && f.label(" volid")))
                return false;
            const uint8_t *volid = f.pos;
            if (!f.ulong())
                return false;
            f.label(" type");
            f.pos = volid + 88;
            return true;
        });
    default:
        return true;
    }
}

bool abort_code(rx_fields &f)
{
    return f.label(" errcode") && f.int32();
}

// Names of opcodes by service.
const char *fs_op(uint32_t op) { return value_to_name(fs_opcode_names, "op#%d", op); }
const char *cb_op(uint32_t op) { return value_to_name(cb_opcode_names, "op#%d", op); }
const char *pt_op(uint32_t op) { return value_to_name(pt_opcode_names, "op#%d", op); }
const char *kauth_op(uint32_t op) { return value_to_name(kauth_opcode_names, "op#%d", op); }
const char *ubik_op(uint32_t op) { return value_to_name(ubik_opcode_names, "op#%d", op); }
const char *vol_op(uint32_t op) { return value_to_name(vol_opcode_names, "op#%d", op); }
const char *bos_op(uint32_t op)
{
    return list_name(bos_opcode_list, sizeof bos_opcode_list / sizeof *bos_opcode_list, 80, op);
}
const char *vldb_op(uint32_t op)
{
    return list_name(vldb_opcode_list, sizeof vldb_opcode_list / sizeof *vldb_opcode_list, 501, op);
}

bool fs_abort(rx_fields &f, uint32_t)
{
    uint32_t code;
    if (!f.word(&code))
        return false;
    f.out(" error %s", value_to_name(fs_error_names, "#%d", code));
    return true;
}

bool errcode_abort(rx_fields &f, uint32_t)
{
    return abort_code(f);
}

bool ubik_abort(rx_fields &f, uint32_t op)
{
    if (op == 10000)
        return f.label(" vote yes until") && f.date();
    return abort_code(f);
}

bool no_fields(rx_fields &, uint32_t)
{
    return true;
}

bool fs_reply_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 131:
        return acl_text(f);
    case 137:
    case 141:
        return f.label(" new") && f.fid();
    case 151:
        return f.label(" root volume") && f.string(256);
    case 153:
        return f.date();
    default:
        return true;
    }
}

bool cb_reply_fields(rx_fields &f, uint32_t op)
{
    return op != 213 || f.uuid();
}

bool ubik_reply_fields(rx_fields &f, uint32_t op)
{
    if (op == 10000)
        return f.label(" vote no");
    if (op == 20004)
        return f.label(" dbversion") && f.ubik_version();
    return true;
}

bool pt_reply_fields(rx_fields &f, uint32_t op)
{
    switch (op) {
    case 504:
        return f.label(" ids:") && counted_list(f, "", [&] { return f.int32(); });
    case 505:
        return counted_list(f, "", [&] { return f.char_vector(64); });
    case 508:
    case 514:
    case 517:
    case 518:
    case 519:
        return counted_list(f, "", [&] { return f.int32(); });
    case 510:
        return f.label(" maxuid") && f.int32() && f.label(" maxgid") && f.int32();
    default:
        return true;
    }
}

// How one service prints its calls and its replies.
struct rx_service_printer {
    const char *call_name;     // printer names
    const char *reply_name;
    const char *marker;        // printed when a field is missing
    const char *lead;          // printed first (then ubik opcodes go to ubik), or null
    const char *call_format;   // the call's name
    const char *reply_format;  // the reply's name
    bool reply_at_28;          // a reply of exactly 28 bytes still prints
    const char *(*op_name)(uint32_t op);
    bool (*call_fields)(rx_fields &f, uint32_t op);
    bool (*reply_fields)(rx_fields &f, uint32_t op);
    bool (*abort_fields)(rx_fields &f, uint32_t op);
};

const rx_service_printer FS = {"fs_print", "fs_reply_print", " [|fs]", nullptr, " fs call %s",
                               " fs reply %s", false, fs_op, fs_call_fields, fs_reply_fields,
                               fs_abort};
const rx_service_printer CB = {"cb_print", "cb_reply_print", " [|cb]", nullptr, " cb call %s",
                               " cb reply %s", false, cb_op, cb_call_fields, cb_reply_fields,
                               errcode_abort};
const rx_service_printer PT = {"prot_print", "prot_reply_print", " [|pt]", " pt", " call %s",
                               " reply %s", true, pt_op, pt_call_fields, pt_reply_fields,
                               errcode_abort};
const rx_service_printer KAUTH = {"kauth_print", "kauth_reply_print", " [|kauth]", " kauth",
                                  " call %s", " reply %s", false, kauth_op, kauth_call_fields,
                                  no_fields, errcode_abort};
const rx_service_printer BOS = {"bos_print", "bos_reply_print", " [|bos]", nullptr,
                                " bos call %s", " bos reply %s", false, bos_op, bos_call_fields,
                                no_fields, errcode_abort};
const rx_service_printer VLDB = {"vldb_print", "vldb_reply_print", " [|vldb]", " vldb",
                                 " call %s", " reply %s", true, vldb_op, vldb_call_fields,
                                 vldb_reply_fields, errcode_abort};
const rx_service_printer VOL = {"vol_print", "vol_reply_print", " [|vol]", nullptr,
                                " vol call %s", " vol reply %s", false, vol_op, vol_call_fields,
                                vol_reply_fields, errcode_abort};
const rx_service_printer UBIK = {"ubik_print", "ubik_reply_print", " [|ubik]", nullptr,
                                 " ubik call %s", " ubik reply %s", true, ubik_op,
                                 ubik_call_fields, ubik_reply_fields, ubik_abort};

void print_call(print_context *ctx, const uint8_t *data, uint32_t length,
                const rx_service_printer &s)
{
    printer_out out{ctx, s.call_name};
    if (&s != &UBIK) {
        if (length <= RX_HEADER)
            return;
        if (!ctx_readable(ctx, data, RX_HEADER + 4)) {
            out("%s", s.marker);
            return;
        }
    }
    uint32_t op = rx_opcode(ctx, data);
    if (s.lead != nullptr) {
        out("%s", s.lead);
        if (is_ubik_opcode(op)) {
            ubik_print(ctx, data);
            return;
        }
    }
    out(s.call_format, s.op_name(op));
    rx_fields f{ctx, out, data + RX_HEADER + 4};
    if (!s.call_fields(f, op))
        out("%s", s.marker);
}

void print_reply(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t op,
                 const rx_service_printer &s)
{
    printer_out out{ctx, s.reply_name};
    if (length < RX_HEADER || (length == RX_HEADER && !s.reply_at_28))
        return;
    if (s.lead != nullptr) {
        out("%s", s.lead);
        if (is_ubik_opcode(op)) {
            ubik_reply_print(ctx, data, length, op);
            return;
        }
    }
    out(s.reply_format, s.op_name(op));
    rx_fields f{ctx, out, data + RX_HEADER};
    uint8_t type = rx_packet_type(ctx, data);
    bool ok = true;
    if (type == RX_PACKET_DATA)
        ok = s.reply_fields(f, op);
    else if (type == RX_PACKET_ABORT)
        ok = s.abort_fields(f, op);
    if (!ok)
        out("%s", s.marker);
}

} // namespace

bool is_ubik_opcode(uint32_t opcode)
{
    return (opcode >= 10000 && opcode <= 10007) || (opcode >= 20000 && opcode <= 20013);
}

void acl_print(print_context *ctx, const char *text, size_t maximum, const char *end)
{
    printer_out out{ctx, "acl_print"};
    if (maximum < 2)
        return;
    std::vector<char> user(maximum);
    int pos = 0, neg = 0, n = 0;
    if (sscanf(text, "%d %d\n%n", &pos, &neg, &n) != 2 || text + n > end)
        return;
    const char *s = text + n;
    char fmt[64];
    snprintf(fmt, sizeof fmt, "%%%zus %%d\n%%n", maximum - 1);
    for (int sign = 0; sign < 2; sign++) {
        int count = sign == 0 ? pos : neg;
        for (int i = 0; i < count; i++) {
            int rights = 0;
            n = 0;
            if (sscanf(s, fmt, user.data(), &rights, &n) != 2)
                return;
            s += n;
            out("%s", sign == 0 ? " +{" : " -{");
            fn_print(ctx, (const uint8_t *)user.data(), nullptr);
            out(" ");
            out("%s%s%s%s%s%s%s", rights & 1 ? "r" : "", rights & 8 ? "l" : "", rights & 4 ? "i" : "",
                rights & 16 ? "d" : "", rights & 2 ? "w" : "", rights & 32 ? "k" : "",
                rights & 64 ? "a" : "");
            out("}");
            if (s > end)
                return;
        }
    }
}

void fs_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, FS);
}

void cb_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, CB);
}

void prot_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, PT);
}

void kauth_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, KAUTH);
}

void bos_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, BOS);
}

void vldb_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, VLDB);
}

void vol_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    print_call(ctx, data, length, VOL);
}

void ubik_print(print_context *ctx, const uint8_t *data)
{
    print_call(ctx, data, 0, UBIK);
}

void fs_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, FS);
}

void cb_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, CB);
}

void prot_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, PT);
}

void kauth_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, KAUTH);
}

void bos_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, BOS);
}

void vldb_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, VLDB);
}

void vol_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, VOL);
}

void ubik_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode)
{
    print_reply(ctx, data, length, opcode, UBIK);
}
