/*
 * Checks the debug monitor's data handling without a device, from the bytes of a reply to the text
 * and colour of a cell. Replies are split into numbered rows with an outcome, and integers are
 * read from the value texts. Outcomes are counted until a warning is due, and rows are turned into
 * drawn cells and width-limited table rows. Most tests walk a table of cases and name the failing
 * case in the message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/debug_reply.h"
#include "debug/debug_value.h"

using namespace tarvik;

namespace {

// The length is passed along with the bytes, so the parser needs no terminating zero.
DebugReply parse(const std::string& s)
{
    return parseDebugReply(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Rows as "name|value|type|showas", one string each.
std::vector<std::string> rowsOf(const DebugReply& r)
{
    std::vector<std::string> v;
    for (const TVarDataObj& o : r.Rows) {
        // Ids count from 1 in the order of the rows. The check comes before the push, while v
        // holds only the earlier rows.
        EXPECT_EQ(o.ID, int32_t(v.size() + 1));
        v.push_back(o.Name + "|" + o.Value + "|" + o.VarType + "|" + o.ShowAs);
    }
    return v;
}

}  // namespace

TEST(DebugReply, RecordsAsTheControllerSendsThem)
{
    struct Case {
        const char* name;
        std::string reply;
        DebugOutcome outcome;
        std::vector<std::string> rows;
    };
    const std::string forty(40, 'x');
    // Commas step through name, value, type and show-as, and CR LF closes the record. A comma
    // after the fourth field closes it too, so "A,1,B,D,Extra" makes two rows and agrees with
    // END,2. The END count is compared with the number of rows made, not with the number of lines.
    const std::vector<Case> cases = {
        {"END line alone (7 bytes) empties the list", "END,0\r\n", DebugOutcome::Complete, {}},
        {"six bytes are a short reply", "END,0\r", DebugOutcome::ShortReply, {}},
        {"four fields", "Flags,18,B,H\r\nEND,1\r\n", DebugOutcome::Complete, {"Flags|18|B|H"}},
        {"two fields leave type and show-as empty", "Adc,512\r\nEND,1\r\n", DebugOutcome::Complete,
         {"Adc|512||"}},
        {"a fifth field begins the next record", "A,1,B,D,Extra\r\nEND,2\r\n",
         DebugOutcome::Complete, {"A|1|B|D", "Extra|||"}},
        {"three rows counted as two", "A,1,B,D\r\nB,2,B,D\r\nC,3,B,D\r\nEND,2\r\n",
         DebugOutcome::CountMismatch, {"A|1|B|D", "B|2|B|D", "C|3|B|D"}},
        {"no END line: the rows and one empty row", "A,1,B,D\r\nB,2,W,H\r\n",
         DebugOutcome::Unterminated, {"A|1|B|D", "B|2|W|H", "|||"}},
        {"CR without LF stops with the fields read", "A,1,B,D\r\nB,2,W\r\rH\r\nEND,2\r\n",
         DebugOutcome::Unterminated, {"A|1|B|D", "B|2|W|"}},
        {"a comma as the last byte has nothing after it", "A,1,B,D\r\nB,", DebugOutcome::Unterminated,
         {"A|1|B|D", "|||"}},
        {"an END count that is not a number", "A,1,B,D\r\nEND,one\r\n", DebugOutcome::CountMismatch,
         {"A|1|B|D"}},
        {"what follows END is ignored", "END,0\r\nA,1,B,D\r\n", DebugOutcome::Complete, {}},
        {"empty fields", ",,,\r\nEND,1\r\n", DebugOutcome::Complete, {"|||"}},
        {"a field keeps 40 characters", "N" + forty + "yz,1\r\nEND,1\r\n", DebugOutcome::Complete,
         {"N" + forty.substr(0, 39) + "|1||"}},
    };
    for (const Case& c : cases) {
        const DebugReply r = parse(c.reply);
        EXPECT_EQ(r.Outcome, c.outcome) << c.name;
        EXPECT_EQ(rowsOf(r), c.rows) << c.name;
        // Received counts the whole reply, including bytes after the END line or after the place
        // where parsing stopped.
        EXPECT_EQ(r.Received, c.reply.size()) << c.name;
        EXPECT_FALSE(r.Cut) << c.name;
    }
}

TEST(DebugReply, LongerThanTheBufferIsReadUpToItsLastCompleteLineWithin)
{
    // The reply is built at least 200 bytes longer than the buffer with a correct END count at its
    // end. That line lies beyond the buffer, so the outcome must be Unterminated and not Complete.
    std::string reply;
    int n = 0;
    while (reply.size() < DebugBufferSize + 200) reply += "Fill" + std::to_string(n++) + ",7,W,D\r\n";
    reply += "END," + std::to_string(n) + "\r\n";
    const DebugReply r = parse(reply);
    EXPECT_TRUE(r.Cut);
    EXPECT_EQ(r.Outcome, DebugOutcome::Unterminated);
    // One whole row and the empty closing one are the least that make the loop below check
    // anything.
    ASSERT_GE(r.Rows.size(), 2u);
    // Every row but the closing empty one is whole, and all of them lay in the buffer.
    size_t used = 0;
    for (size_t i = 0; i + 1 < r.Rows.size(); ++i) {
        EXPECT_EQ(r.Rows[i].Name, "Fill" + std::to_string(i));
        EXPECT_EQ(r.Rows[i].Value, "7");
        used += r.Rows[i].Name.size() + 8;  // ",7,W,D" CR LF
    }
    EXPECT_LE(used, DebugBufferSize);
    // The rows have to fill the buffer up to its last partial line. With a four-digit number a
    // line takes 4 + 4 + 8 = 16 bytes, so a gap of 20 or more would mean a whole line was lost.
    EXPECT_GT(used + 20, DebugBufferSize);
    EXPECT_EQ(r.Rows.back().Name, "");
}

TEST(DebugReply, IntegersAsTheMonitorReadsThem)
{
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // The accepted range joins signed and unsigned 32-bit numbers, from -2147483648 to 4294967295,
    // and one step beyond either end is refused. Blanks around the number are allowed, while hex
    // notation and trailing letters are not.
    const Case cases[] = {
        {"165", true, 165},          {"-1", true, -1},          {" 42 ", true, 42},
        {"+7", true, 7},             {"4294967295", true, 4294967295LL},
        {"-2147483648", true, -2147483648LL},
        {"4294967296", false, 0},    {"-2147483649", false, 0}, {"", false, 0},
        {"-", false, 0},             {"12a", false, 0},         {"0x10", false, 0},
        {"99999999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(parseDebugInteger(c.text, v), c.ok) << c.text;
        // After a refusal only the return value counts, and what is left in v is not checked.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(DebugReply, FailureWarningsComeOnEverySixthOfTheirKind)
{
    // The record call returns the warning to show, or an empty text while there is nothing to say.
    // Five failures of a kind stay silent, and the sixth gives the text and sets that count back
    // to zero.
    DebugFailureCounters c;
    // Mismatches: correct replies in between do not clear the count.
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(c.record(DebugOutcome::CountMismatch), "") << i;
        EXPECT_EQ(c.record(DebugOutcome::Complete), "");
    }
    EXPECT_EQ(c.record(DebugOutcome::CountMismatch),
              "Debug data requested from Quelta.\r\nCount of received items doesn't match checksum.");
    EXPECT_EQ(c.CountMismatchCount, 0u);

    // Empty queues: a reply in between starts the count again.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.record(DebugOutcome::EmptyQueue), "");
    EXPECT_EQ(c.record(DebugOutcome::Unterminated), "");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.record(DebugOutcome::EmptyQueue), "");
    EXPECT_EQ(c.record(DebugOutcome::EmptyQueue),
              "Debug data requested from Quelta.\r\nInput queue remains empty after 4 seconds.");

    // A short reply has had a byte: it clears the empty-queue count.
    for (int i = 0; i < 5; ++i) c.record(DebugOutcome::EmptyQueue);
    c.record(DebugOutcome::ShortReply);
    EXPECT_EQ(c.EmptyQueueCount, 0u);
    // One short reply was recorded above, so these four make five and the next is the sixth.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.record(DebugOutcome::ShortReply), "");
    EXPECT_EQ(c.record(DebugOutcome::ShortReply),
              "Debug data requested from Quelta.\r\nLess than 10 chars received.");
    // A wait ended by closing the window is no failure and gives no warning.
    EXPECT_EQ(c.record(DebugOutcome::Closed), "");
}

TEST(DebugValue, EachTypeAndShowAsDrawsItsOwnForm)
{
    struct Case {
        const char *type, *showAs, *value, *text;
        DebugValueCell::Kind kind;
        uint32_t colour;
    };
    using K = DebugValueCell::Kind;
    // Hex is padded by type to two digits for B, four for W and eight for L, and a wider value is
    // not cut: 300 as a B gives 12C. Binary keeps to the type's width, so -1 as a W shows eight
    // hex digits beside sixteen bits. Type S prints as a string whatever its show-as, and a text
    // that is no number is drawn as it came.
    const Case cases[] = {
        {"B", "B", "165", "hex  A5  bin  1010 0101", K::Labelled, DebugColour::Navy},
        {"W", "D", "-1", "dec  4294967295", K::Labelled, DebugColour::Black},
        {"B", "H", "5", "hex  05", K::Labelled, DebugColour::Navy},
        {"B", "H", "300", "hex  12C", K::Labelled, DebugColour::Navy},
        {"W", "H", "37", "hex  0025", K::Labelled, DebugColour::Navy},
        {"L", "H", "1219789", "hex  00129CCD", K::Labelled, DebugColour::Navy},
        {"X", "H", "3", "hex  3", K::Labelled, DebugColour::Navy},
        {"", "H", "0", "hex  0", K::Labelled, DebugColour::Navy},
        {"W", "B", "49317", "hex  C0A5  bin  1100 0000 1010 0101", K::Labelled, DebugColour::Navy},
        {"W", "B", "-1", "hex  FFFFFFFF  bin  1111 1111 1111 1111", K::Labelled, DebugColour::Navy},
        {"L", "B", "4711", "", K::Blank, DebugColour::Black},
        {"Z", "B", "1", "", K::Blank, DebugColour::Black},
        {"S", "S", "2.07", "str   2.07", K::Labelled, DebugColour::Black},
        {"S", "D", "20m", "str   20m", K::Labelled, DebugColour::Black},
        {"S", "", "", "str   ", K::Labelled, DebugColour::Black},
        {"W", "T", "49152", "49152", K::Plain, DebugColour::Black},
        {"W", "", "12", "12", K::Plain, DebugColour::Black},
        {"B", "S", "7", "7", K::Plain, DebugColour::Green},
        {"W", "D", "n/a", "n/a", K::Plain, DebugColour::Black},
        {"B", "B", "0xA5", "0xA5", K::Plain, DebugColour::Black},
        {"Long", "Dec", "12", "dec  12", K::Labelled, DebugColour::Black},
    };
    for (const Case& c : cases) {
        const DebugValueCell cell = debugValueCell(c.type, c.showAs, c.value);
        const std::string where = std::string(c.type) + "/" + c.showAs + " " + c.value;
        EXPECT_EQ(debugCellText(cell), c.text) << where;
        EXPECT_EQ(cell.kind, c.kind) << where;
        EXPECT_EQ(cell.Colour, c.colour) << where;
    }
    // The binary text is filled with zeros to the asked width and split into groups of four.
    EXPECT_EQ(binaryGroups(0x5, 8), "0000 0101");
    EXPECT_EQ(debugRowColour("S"), DebugColour::Green);
    EXPECT_EQ(debugRowColour("H"), DebugColour::Black);
}

TEST(DebugReply, TableRowsAreCutToTheTablesWidths)
{
    // Each text here tests one width: 30 name characters are cut to 24, a value of 40 just fits,
    // and "Byte" loses its last letter.
    const std::vector<TVarDataObj> rows = {
        {1, std::string(30, 'n'), std::string(40, 'v'), "Byte", "Hex"}};
    const std::vector<DebugTableRow> t = debugTableRows(rows);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].VARNAME, std::string(24, 'n'));
    EXPECT_EQ(t[0].VARVALUE, std::string(40, 'v'));
    EXPECT_EQ(t[0].VARTYPE, "Byt");
    EXPECT_EQ(t[0].SHOWAS, "Hex");
}
