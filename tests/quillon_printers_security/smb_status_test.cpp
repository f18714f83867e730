// The SMB and NT status texts. Times print in UTC.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "printer_support/packet.h"
#include "printers/security/smb-status.h"

TEST(SmbStatus, Texts)
{
    EXPECT_STREQ(smb_ntstatus_text(0xC0000022), "STATUS_ACCESS_DENIED");
    EXPECT_STREQ(smb_ntstatus_text(0), "STATUS_SUCCESS");
    EXPECT_STREQ(smb_ntstatus_text(0x80), "STATUS_ABANDONED");
    EXPECT_STREQ(smb_ntstatus_text(0x400200AF), "RPC_NT_SEND_INCOMPLETE");
    EXPECT_STREQ(smb_ntstatus_text(0xC0001234), "0xc0001234");
    EXPECT_STREQ(smb_dos_error_text(1, 2), "ERRDOS - ERRbadfile (File not found.)");
    EXPECT_STREQ(smb_dos_error_text(4, 7), "ERRXOS - 7");
    EXPECT_STREQ(smb_dos_error_text(1, 99), "ERRDOS - 99");
    EXPECT_STREQ(smb_dos_error_text(9, 3), "ERROR: Unknown error (9,3)");
    const char *long_text = smb_dos_error_text(2, 4);
    EXPECT_EQ(strlen(long_text), 127u);
    EXPECT_EQ(std::string(long_text).rfind("ERRSRV - ERRaccess (The requester does not", 0), 0u);
}
