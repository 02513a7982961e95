/*
 * Checks the text side of the rigctl protocol with no socket or server: received bytes are cut
 * into lines, a line is parsed into a request, and an answer is formatted as that request asked.
 * The request's separator links the last two steps, since it decides between the plain reply and
 * the extended one. Further tests cover printable client text and the mapping between mode
 * numbers, Hamlib names and filters.
 */
#include <gtest/gtest.h>

#include "cat/cat_modes.h"
#include "cat/rigctl_protocol.h"

using namespace tarvik;

TEST(RigctlProtocol, ParsesShortLongAndExtendedForms)
{
    struct Row {
        const char* name;
        const char* line;
        char separator;
        bool longForm;
        const char* command;
        std::vector<std::string> args;
    };
    // A separator of 0 means the default reply form; a prefix character sets it, with '+' standing
    // for a newline.
    const Row rows[] = {
        {"short get", "f", 0, false, "f", {}},
        {"short set", "F 14074000", 0, false, "F", {"14074000"}},
        {"float frequency as Hamlib sends it", "F 14074000.000000", 0, false, "F", {"14074000.000000"}},
        {"argument right after the letter", "F14074000", 0, false, "F", {"14074000"}},
        {"long name", "\\set_mode USB 2400", 0, true, "set_mode", {"USB", "2400"}},
        {"plus: one record a line", "+f", '\n', false, "f", {}},
        {"semicolon separator, long name", ";\\get_mode", ';', true, "get_mode", {}},
        {"pipe separator", "|M LSB 1800", '|', false, "M", {"LSB", "1800"}},
        {"blanks, tabs and CR around", "  M\tUSB  2400 \r", 0, false, "M", {"USB", "2400"}},
        {"question mark is a command", "?", 0, false, "?", {}},
        {"a lone backslash names nothing", "\\", 0, true, "", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto req = parseRigctlLine(r.line);
        ASSERT_TRUE(req);
        EXPECT_EQ(req->separator, r.separator);
        EXPECT_EQ(req->longForm, r.longForm);
        EXPECT_EQ(req->command, r.command);
        EXPECT_EQ(req->args, r.args);
    }
    // Lines without a command give no request at all, even when a separator prefix was read.
    for (const char* nothing : {"", "   \r", "# a comment", "+", ";  "}) {
        SCOPED_TRACE(nothing);
        EXPECT_FALSE(parseRigctlLine(nothing));
    }
}

TEST(RigctlProtocol, LineReaderKeepsHalfLinesAndStopsAtOverlongOrBinaryInput)
{
    LineReader r;
    std::vector<std::string> lines;
    EXPECT_EQ(r.feed("f\nF 70", lines), LineReader::Fault::None);
    EXPECT_EQ(lines, (std::vector<std::string>{"f"}));
    // "F 70" is four bytes still waiting for their newline. The next feed completes it to "F
    // 7074000", drops the CR and appends to the same vector; the empty line is delivered too.
    EXPECT_EQ(r.partial(), 4u);
    EXPECT_EQ(r.feed("74000\r\n\n", lines), LineReader::Fault::None);
    EXPECT_EQ(lines, (std::vector<std::string>{"f", "F 7074000", ""}));

    LineReader longLine;
    lines.clear();
    // MaxLine counts the bytes before the newline, so exactly MaxLine passes. One more is a fault
    // at once, without waiting for a newline.
    EXPECT_EQ(longLine.feed(std::string(LineReader::MaxLine, 'x') + "\n", lines), LineReader::Fault::None);
    EXPECT_EQ(longLine.feed(std::string(LineReader::MaxLine + 1, 'x'), lines), LineReader::Fault::Overlong);
    EXPECT_EQ(longLine.feed("f\n", lines), LineReader::Fault::Overlong);  // nothing more is taken
    EXPECT_EQ(lines.size(), 1u);

    // The explicit length keeps the NUL, which would otherwise end the literal. The "f" before it
    // must not come out as a line either.
    for (const std::string& bad : {std::string("f\0\n", 3), std::string("\xff\xfe"), std::string("\x1b[A")}) {
        LineReader b;
        std::vector<std::string> got;
        EXPECT_EQ(b.feed(bad, got), LineReader::Fault::Binary) << printableText(bad);
        EXPECT_TRUE(got.empty());
    }
}

TEST(RigctlProtocol, RepliesInTheDefaultAndExtendedForms)
{
    const auto req = [](const char* line) { return *parseRigctlLine(line); };
    const CatAnswer mode{0, {{"Mode", "USB"}, {"Passband", "2400"}}};
    const CatAnswer io = CatAnswer::fail(rigerr::Io);
    EXPECT_EQ(formatRigctlReply(req("m"), "get_mode", mode), "USB\n2400\n");
    EXPECT_EQ(formatRigctlReply(req("M USB 2400"), "set_mode", CatAnswer::ok()), "RPRT 0\n");
    EXPECT_EQ(formatRigctlReply(req("m"), "get_mode", io), "RPRT -6\n");
    // The extended form opens with the long name and the request's arguments, labels named values
    // and ends with RPRT. The separator stands between records, but the reply itself ends in a
    // newline.
    EXPECT_EQ(formatRigctlReply(req("+m"), "get_mode", mode), "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n");
    EXPECT_EQ(formatRigctlReply(req(";m"), "get_mode", mode), "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n");
    EXPECT_EQ(formatRigctlReply(req("|M USB 2400"), "set_mode", CatAnswer::ok()), "set_mode: USB 2400|RPRT 0\n");
    EXPECT_EQ(formatRigctlReply(req("+t"), "get_ptt", CatAnswer::fail(rigerr::NotAvailable)),
              "get_ptt:\nRPRT -11\n");
    EXPECT_EQ(formatRigctlReply(req("+l STRENGTH"), "get_level", CatAnswer{0, {{"", "-3"}}}),
              "get_level: STRENGTH\n-3\nRPRT 0\n");
    // The last argument adds RPRT to a default-form reply that would otherwise hold the values
    // alone.
    EXPECT_EQ(formatRigctlReply(req("\\get_lock_mode"), "get_lock_mode", CatAnswer{0, {{"Locked", "0"}}}, true),
              "0\nRPRT 0\n");
}

TEST(RigctlProtocol, ClientTextIsMadePrintableBeforeItIsShown)
{
    EXPECT_EQ(printableText("f"), "f");
    // A backslash is doubled so that it can't be mistaken for the start of an escape such as \x1B.
    EXPECT_EQ(printableText("\\get_freq"), "\\\\get_freq");
    EXPECT_EQ(printableText(std::string("a\0\x1b\xff", 4)), "a\\x00\\x1B\\xFF");
    EXPECT_EQ(printableText(std::string(50, 'x'), 8), "xxxxxxxx...");
}

TEST(RigctlProtocol, ModesMapBothWaysWithThePassbandOfTheFilter)
{
    struct Row {
        uint8_t mode;
        const char* name;
        int wide, narrow;
    };
    for (const Row& r : {Row{0, "LSB", 2400, 1800}, Row{1, "USB", 2400, 1800}, Row{2, "CWR", 500, 500},
                         Row{3, "CW", 500, 500}}) {
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(hamlibModeName(r.mode), r.name);
        EXPECT_EQ(modeFromHamlib(r.name), r.mode);
        EXPECT_EQ(passbandHz(r.mode, 0), r.wide);
        EXPECT_EQ(passbandHz(r.mode, 1), r.narrow);
    }
    EXPECT_EQ(hamlibModeName(4), nullptr);
    EXPECT_EQ(modeFromHamlib("pktusb"), uint8_t(1));  // no data mode of its own
    EXPECT_EQ(modeFromHamlib("PKTLSB"), uint8_t(0));
    EXPECT_FALSE(modeFromHamlib("FM"));
    // The passband a client asks for picks the nearer filter; CW and -1 keep it.
    EXPECT_EQ(filterForPassband(1, 0), uint8_t(0));
    EXPECT_EQ(filterForPassband(1, 3000), uint8_t(0));
    // For USB the filters are 2400 and 1800 Hz: 2200 is 200 from the wide one and 400 from the
    // narrow, 2000 the reverse. Zero, above, picks the wide filter though 1800 is nearer to it.
    EXPECT_EQ(filterForPassband(1, 2200), uint8_t(0));
    EXPECT_EQ(filterForPassband(1, 2000), uint8_t(1));
    EXPECT_EQ(filterForPassband(0, 500), uint8_t(1));
    EXPECT_FALSE(filterForPassband(1, -1));
    EXPECT_FALSE(filterForPassband(3, 2400));
}
