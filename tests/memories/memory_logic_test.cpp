// The slots' values as typed and shown, the working copy with undo and redo, CSV text,
// both memory files and the window's copy and paste, without a window.
#include <cstring>
#include <gtest/gtest.h>

#include "core/eemem_ini.h"
#include "memories/memory_csv.h"
#include "memories/memory_table.h"
#include "memories/memory_values.h"

using namespace tarvik;

namespace {

// Gives the values the ini reader falls back on, which are valid slot contents. A
// value-initialised structure is all zeros instead, and the tests below use that difference.
EememIniData_type defaults()
{
    EememIniData_type d;
    ReadEememIniText("", d);
    return d;
}

// Gives the import and paste functions the current slot values, from which they fill in whatever
// the text leaves out. It holds a reference, so the data must outlive the callback, and later
// changes to it are seen.
CurrentSlot from(const EememIniData_type& d)
{
    return [&d](int i) { return fmSlot(d, i); };
}

int slot(const char* id) { return findFmSlot(id); }

}  // namespace

TEST(MemoryValues, FrequencyAsTyped)
{
    // The limits are whole hertz and a signed 32-bit value. 7.0740000 passes because its seventh
    // decimal is zero, while 7.0740001 would be a tenth of a hertz; 2147.483647 is the largest
    // that fits, and one hertz more is refused.
    const struct {
        const char* text;
        int32_t hz;  // -1: refused
        // Says whether a comma may be the decimal mark. 7,074 stands in the table both ways, since
        // without this permission it could as well mean seven thousand and must not be guessed.
        bool comma = false;
    } cases[] = {
        {"7.074", 7074000},      {"14.074000", 14074000}, {" 7 ", 7000000},        {"7074 kHz", 7074000},
        {"7074000 Hz", 7074000}, {"7.074MHz", 7074000},   {"7.0740000", 7074000},  {".5", 500000},
        {"2147.483647", 2147483647},
        {"7.0740001", -1},       {"7,074", -1},           {"7,074", 7074000, true}, {"abc", -1},
        {"", -1},                {"-7", -1},              {"2147.483648", -1},     {"1e6", -1},
        {"7.0.1", -1},           {"7074.5 Hz", -1},       {"kHz", -1},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto v = parseFrequency(c.text, &why, c.comma);
        if (c.hz < 0) {
            EXPECT_FALSE(v) << c.text;
            // A refusal has to bring a reason, because the window shows that text to the user.
            EXPECT_FALSE(why.empty()) << c.text;
        } else {
            ASSERT_TRUE(v) << c.text << ": " << why;
            EXPECT_EQ(*v, c.hz) << c.text;
        }
    }
    EXPECT_EQ(mhzText(7074000), "7.074000");
    EXPECT_EQ(mhzText(14074000), "14.074000");
    // The whole-megahertz part is 0 here, so dividing alone would lose the minus sign. A negative
    // value cannot be typed, but it can still be shown.
    EXPECT_EQ(mhzText(-500), "-0.000500");
}

TEST(MemoryValues, CellsTheControllerCanHold)
{
    const FmGroup band = FmGroup::Bandssb, mem = FmGroup::Mem67, vfo = FmGroup::Vfo;
    // A level of Ok or Marked comes with a value and Refused comes without one. Both ends of the
    // range are included: 1.8 and 54 pass, and 1.799999, one hertz lower, does not. Names are
    // matched without regard to case, CW means code 3 and CWR code 2, and a bare number is taken
    // if it fits one byte, so 7 is marked but 256 is refused.
    const struct {
        FmGroup group;
        SlotField field;
        const char* text;
        ValueCheck::Level level;
        int32_t value;
        const char* reason;  // a part of the reason
    } cases[] = {
        {band, SlotField::Freq, "14.2", ValueCheck::Ok, 14200000, ""},
        {band, SlotField::Freq, "1.8", ValueCheck::Ok, 1800000, ""},
        {mem, SlotField::Freq, "54", ValueCheck::Ok, 54000000, ""},
        {band, SlotField::Freq, "1.799999", ValueCheck::Refused, 0, "outside 1.8 to 54 MHz"},
        {mem, SlotField::Freq, "70.2", ValueCheck::Refused, 0, "70.200000 MHz is outside 1.8 to 54 MHz"},
        {mem, SlotField::Freq, "seven", ValueCheck::Refused, 0, "\"seven\" is not a frequency in MHz"},
        // VFO memories and power-on hold what the controller stored; outside the
        // receiver's range is marked, not refused.
        {vfo, SlotField::Freq, "0.5", ValueCheck::Marked, 500000, "receiver's range"},
        {vfo, SlotField::Mode, "cwh", ValueCheck::Ok, 3, ""},
        {mem, SlotField::Mode, "CW", ValueCheck::Ok, 3, ""},
        {mem, SlotField::Mode, "cwr", ValueCheck::Ok, 2, ""},
        {mem, SlotField::Mode, "1", ValueCheck::Ok, 1, ""},
        {mem, SlotField::Mode, "7", ValueCheck::Marked, 7, "mode 7 is not one the program knows"},
        {mem, SlotField::Mode, "256", ValueCheck::Refused, 0, "one byte: 0 to 255"},
        {mem, SlotField::Mode, "-1", ValueCheck::Refused, 0, "one byte"},
        {mem, SlotField::Mode, "FM", ValueCheck::Refused, 0, "LSB 0, USB 1, CWL 2, CWH 3"},
        {mem, SlotField::Filter, "n", ValueCheck::Ok, 1, ""},
        {mem, SlotField::Filter, "Wide", ValueCheck::Ok, 0, ""},
        {mem, SlotField::Filter, "2", ValueCheck::Marked, 2, "filter 2"},
        {mem, SlotField::IP3, "best nf", ValueCheck::Ok, 0, ""},
        {mem, SlotField::IP3, "IP3", ValueCheck::Ok, 1, ""},
        {mem, SlotField::Colour, "Red", ValueCheck::Ok, 3, ""},
        {mem, SlotField::Colour, "0", ValueCheck::Marked, 0, "colour 0"},
        {mem, SlotField::Colour, "", ValueCheck::Refused, 0, "no colour given"},
    };
    for (const auto& c : cases) {
        const CellInput in = parseCell(c.group, c.field, c.text);
        EXPECT_EQ(in.check.level, c.level) << c.text << ": " << in.check.reason;
        // The reason is searched for as a part of the message, so the wording around it can change
        // without breaking the row.
        EXPECT_NE(in.check.reason.find(c.reason), std::string::npos) << c.text << ": " << in.check.reason;
        // If a value is missing, -99 takes its place. No row expects it, so the check fails
        // cleanly and an empty optional is not read.
        if (c.level == ValueCheck::Refused) EXPECT_FALSE(in.value) << c.text;
        else EXPECT_EQ(in.value.value_or(-99), c.value) << c.text;
    }
    EXPECT_EQ(fieldText(SlotField::Mode, 2), "CWL");
    // A code without a name is shown as its number, the form in which such a code can also be
    // typed.
    EXPECT_EQ(fieldText(SlotField::Mode, 9), "9");
    EXPECT_EQ(fieldText(SlotField::IP3, 1), "Best IP3");
    EXPECT_EQ(fieldText(SlotField::Colour, 2), "Yellow");
}

TEST(MemoryTable, UndoRedoAndWhatDiffersFromTheFile)
{
    EememIniData_type file = defaults();
    MemoryTable t(file);
    const int a = slot("mem67.1"), b = slot("vfo.2");
    FmSlot s = t.slot(a);
    s.Freq = 7074000;
    // apply compares the new value with the present one and returns false when they agree, so a
    // cell that is opened and closed unchanged leaves no empty undo step.
    EXPECT_FALSE(t.apply("no change", {{a, t.slot(a)}})) << "nothing changed, nothing recorded";
    EXPECT_FALSE(t.canUndo());
    ASSERT_TRUE(t.apply("Frequency", {{a, s}}));
    FmSlot v = t.slot(b);
    v.Mode = 3;
    // Slot a is part of this paste but keeps its value. The step records only real changes, which
    // is why the undo below reports b alone.
    ASSERT_TRUE(t.apply("Paste", {{a, t.slot(a)}, {b, v}}));  // a unchanged within the paste
    // This list is measured against the file, not against the last step: a is in it because of the
    // earlier frequency change.
    EXPECT_EQ(t.modifiedSlots(), (std::vector<int>{a, b}));
    EXPECT_EQ(t.undoLabel(), "Paste");

    EXPECT_EQ(t.undo(), std::vector<int>{b});
    EXPECT_EQ(t.slot(b), fmSlot(file, b));
    EXPECT_EQ(t.redoLabel(), "Paste");
    EXPECT_EQ(t.undo(), std::vector<int>{a});
    // Being modified depends on the values, not on the history. With both steps undone the table
    // equals the file again, although two steps can still be redone.
    EXPECT_FALSE(t.modified());
    // With nothing left to undo the answer is an empty list, not an error.
    EXPECT_TRUE(t.undo().empty());
    EXPECT_EQ(t.redo(), std::vector<int>{a});
    EXPECT_EQ(t.slot(a).Freq, 7074000);

    // A new action ends what could be redone.
    s.Freq = 3573000;
    // Only the frequency step was redone, so the paste was still waiting to be redone. Its values
    // belong to a state that this edit leaves behind, so it is dropped.
    ASSERT_TRUE(t.apply("Frequency", {{a, s}}));
    EXPECT_FALSE(t.canRedo());

    // Saved: the file is the new baseline; a slot left alone here shows the file's
    // hand edit, the edited one keeps the table's value.
    file.mem67[0].Freq = 3573000;
    const int c = slot("bandcw.40m");
    file.bandcw[2].Freq = 7001000;
    // rebase reports the slots whose shown value changes. Slot a already holds 3573000, as the
    // file now does, so only the hand-edited c is listed.
    EXPECT_EQ(t.rebase(file), std::vector<int>{c});
    EXPECT_FALSE(t.modified());
    EXPECT_EQ(t.slot(c).Freq, 7001000);
    EXPECT_TRUE(t.canUndo()) << "an undo after saving is still an undo";
    t.undo();
    // The undo puts a back to 7074000 while the new baseline has 3573000, so a counts as modified
    // once more and the next save would write it.
    EXPECT_EQ(t.modifiedSlots(), std::vector<int>{a});
    EememIniData_type out = file;
    // Copies only the slots that differ from the baseline, so everything else in the target stays
    // as it was. This is what lets a save keep edits made in the file meanwhile.
    t.applyModifiedTo(out);
    EXPECT_EQ(out.mem67[0].Freq, 7074000);
    EXPECT_EQ(out.bandcw[2].Freq, 7001000);
}

TEST(CsvText, LineEndsQuotesDelimitersAndMarks)
{
    // The text mixes CR LF, CR and LF line ends. The blank second line and the last line, which
    // has only delimiters, give no record. The literal is split after the byte-order mark because
    // the hex escape would otherwise take the letter a as another digit.
    const CsvText a = readCsv("\xEF\xBB\xBF" "a;b;\"c;d\"\r\n\r\n1;\"two\r\nlines\";\"say \"\"hi\"\"\"\r3;;\n;;\n");
    EXPECT_EQ(a.errorLine, 0) << a.error;
    EXPECT_EQ(a.delimiter, ';');
    ASSERT_EQ(a.records.size(), 3u);
    EXPECT_EQ(a.records[0].fields, (std::vector<std::string>{"a", "b", "c;d"}));
    EXPECT_EQ(a.records[1].line, 3);
    EXPECT_EQ(a.records[1].fields, (std::vector<std::string>{"1", "two\r\nlines", "say \"hi\""}));
    EXPECT_EQ(a.records[2].line, 5) << "a line break inside quotes counts as a line";
    EXPECT_EQ(a.records[2].fields, (std::vector<std::string>{"3", "", ""}));

    EXPECT_EQ(readCsv("x\ty\tz\n").delimiter, '\t');
    // With one comma and one semicolon the comma is chosen.
    EXPECT_EQ(readCsv("x,y;z\n").delimiter, ',');

    const struct {
        const char* text;
        // Zero means the text ends at its first null byte. The last two texts contain null bytes,
        // so their lengths are given, 6 and 9; strlen would cut them short and the fault would go
        // unseen.
        size_t size;
        int line;
        const char* error;
    } bad[] = {
        {"a,b\n1,\"open\n2,3\n", 0, 2, "not closed"},
        {"a,b\n\"x\"y,1\n", 0, 2, "doubled"},
        {"\xFF\xFE" "a\0,\0", 6, 1, "UTF-16"},
        {"a,b\n1\0,2\n", 9, 1, "binary"},
    };
    for (const auto& c : bad) {
        const CsvText r = readCsv(std::string_view(c.text, c.size ? c.size : strlen(c.text)));
        EXPECT_EQ(r.errorLine, c.line) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_TRUE(r.records.empty());
    }
    // Only fields that contain a delimiter or a quote are quoted, and inner quotes are doubled.
    // The empty last field leaves the closing comma, so the number of columns is kept.
    EXPECT_EQ(csvLine({"a", "b,c", "say \"hi\"", ""}), "a,\"b,c\",\"say \"\"hi\"\"\",");
}

TEST(MemoryCsv, BothLayoutsGiveBackEverySlot)
{
    // Values that test the comment: a mode, filter and colour without a name, front
    // ends both ways, a VFO memory outside the receiver's range.
    EememIniData_type d = defaults();
    // This one slot has four values to be marked: 0.5 MHz, mode 7, filter 2 and colour 0. They are
    // the four notes expected after each import.
    d.vfo[2] = {500000, 7, 2, 0, 0};
    d.mem68[1] = {3560000, 2, 1, 1, 3};
    d.bandcw[9] = {50090000, 3, 0, 1, 2};
    // The import falls back on zeros here, not on d. A field that the exported text failed to
    // carry would come back as 0 and show up in the comparison, instead of being filled in from
    // the original.
    const EememIniData_type empty{};
    for (const MemoryCsvFormat f : {MemoryCsvFormat::Chirp, MemoryCsvFormat::Plain}) {
        const std::string text = exportMemoriesCsv(d, f);
        const MemoryImport imp = importMemoriesCsv(text, from(empty));
        ASSERT_TRUE(imp.ok()) << problemText(imp.errors);
        // The layout is recognised from the column titles; the caller does not say which one it
        // is.
        EXPECT_EQ(imp.format, f);
        ASSERT_EQ(imp.changes.size(), size_t(FmSlotCount));
        EememIniData_type back{};
        for (const SlotChange& c : imp.changes) fmSlot(back, c.index) = c.value;
        for (int i = 0; i < FmSlotCount; ++i)
            EXPECT_EQ(fmSlot(back, i), fmSlot(d, i)) << fmSlots()[size_t(i)].id;
        // Marked values are taken and said.
        EXPECT_EQ(imp.notes.size(), 4u) << problemText(imp.notes);
    }
    const std::string chirp = exportMemoriesCsv(d, MemoryCsvFormat::Chirp);
    EXPECT_EQ(chirp.substr(0, chirp.find("\r\n")),
              "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,"
              "Skip,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE");
    EXPECT_NE(chirp.find("\r\n1,M67-1,5.000000,,0.000000,,88.5,88.5,023,NN,USB,5.00,,filter=0 ip3=1 colour=1,,,,\r\n"),
              std::string::npos);
    // VFO 1 is location 56, so VFO 3 is 58. Mode 7 has no name in this layout, so the Mode column
    // says Auto and the comment carries the number. The import needs both: Auto without a mode in
    // the comment is refused.
    EXPECT_NE(chirp.find("\r\n58,VFO 3,0.500000,,0.000000,,88.5,88.5,023,NN,Auto,5.00,,filter=2 ip3=0 colour=0 mode=7,"),
              std::string::npos);
    const std::string plain = exportMemoriesCsv(d, MemoryCsvFormat::Plain);
    EXPECT_NE(plain.find("\r\nmem68.2,M68-2,3.560000,CWL,Narrow,Best IP3,Red\r\n"), std::string::npos);
}

TEST(MemoryCsv, ASpreadsheetsOwnFile)
{
    // A semicolon file with decimal commas, a byte-order mark, CR LF, columns in another
    // order and some left out; empty cells keep the slot's values.
    const EememIniData_type d = defaults();
    // With the semicolon as delimiter a comma can be the decimal mark, so 7,074 is 7.074 MHz. The
    // slot id is matched without regard to case, as the second row shows.
    const std::string text = "\xEF\xBB\xBFSlot;Colour;Frequency (MHz);Mode\r\n"
                             "mem67.2;Red;7,074;USB\r\n"
                             "BANDSSB.20m;;14,2;\r\n";
    const MemoryImport imp = importMemoriesCsv(text, from(d));
    ASSERT_TRUE(imp.ok()) << problemText(imp.errors);
    ASSERT_EQ(imp.changes.size(), 2u);
    EXPECT_EQ(imp.changes[0].index, slot("mem67.2"));
    // There are no Filter and IP3 columns, so those two values come from the current slot. USB is
    // code 1 and Red is 3.
    EXPECT_EQ(imp.changes[0].value, (FmSlot{7074000, 1, d.mem67[1].Filter, d.mem67[1].IP3, 3}));
    EXPECT_EQ(imp.lines, (std::vector<int>{2, 3}));
    FmSlot ssb = d.bandssb[4];
    ssb.Freq = 14200000;
    EXPECT_EQ(imp.changes[1].value, ssb);

    // CHIRP's own columns only: filter, front end and colour stay as they were.
    const MemoryImport c = importMemoriesCsv("Location,Name,Frequency,Mode\n2,,7.1,LSB\n", from(d));
    ASSERT_TRUE(c.ok()) << problemText(c.errors);
    ASSERT_EQ(c.changes.size(), 1u);
    // Location 2 is mem67.2. No comment column is present to carry the other three values, so the
    // slot's own are kept.
    EXPECT_EQ(c.changes[0].value, (FmSlot{7100000, 0, d.mem67[1].Filter, d.mem67[1].IP3, d.mem67[1].Colour}));
}

TEST(MemoryCsv, ABadRowIsNamedAndNothingIsTaken)
{
    const EememIniData_type d = defaults();
    const std::string head = "Location,Name,Frequency,Duplex,Mode,Comment\n";
    const struct {
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {head + "1,,7.074,,USB,\n2,,seven,,USB,\n", 3, "Frequency: \"seven\" is not a frequency in MHz"},
        {head + "1,,70.2,,USB,\n", 2, "Frequency: 70.200000 MHz is outside 1.8 to 54 MHz"},
        {head + "1,,7.074,,USB,\n3,,7.1,,LSB,\n1,,7.2,,LSB,\n", 4, "M67-1 is already given on line 2"},
        {head + "63,,7.074,,USB,\n", 2, "Location 63 is not a slot"},
        {head + "x,,7.074,,USB,\n", 2, "Location \"x\" is not a number"},
        {head + "1,,145.5,,FM,\n", 2, "Mode FM: the transceiver has LSB, USB, CW and CWR"},
        {head + "1,,7.074,+,USB,\n", 2, "Duplex \"+\""},
        {head + "1,,7.074,,USB,filter=wide ip3=9999\n", 2, "Comment ip3: the IP3/NF is one byte"},
        {head + "56,,0.5,,Auto,\n", 2, "Mode Auto"},
        {"Slot,Frequency (MHz)\nmem67.1,7.074\nmem99.1,7\n", 3, "Slot \"mem99.1\" is not one of the controller's slots"},
        {"Slot,Frequency (MHz),Mode\nvfo.1,,USB\n", 2, "no frequency given"},
        {"Slot,Mode\nvfo.1,USB\n", 1, "there is no Frequency column"},
        {"Channel,Frequency\n1,7.074\n", 1, "does not name the columns of a memory list"},
        {head, 1, "holds no memories"},
        {"", 1, "the file is empty"},
    };
    for (const auto& c : cases) {
        const MemoryImport imp = importMemoriesCsv(c.text, from(d));
        ASSERT_FALSE(imp.ok()) << c.text;
        EXPECT_TRUE(imp.changes.empty()) << c.text;
        // The first error is the one checked. In the row with 145.5 and FM the frequency is out of
        // range too, yet the mode is what gets named first.
        EXPECT_EQ(imp.errors[0].line, c.line) << c.text;
        EXPECT_NE(imp.errors[0].reason.find(c.reason), std::string::npos) << imp.errors[0].reason;
    }
    // Every bad row is named, not only the first.
    const MemoryImport many = importMemoriesCsv(head + "1,,x,,USB,\n2,,7,,FM,\n3,,7.1,,USB,\n", from(d));
    ASSERT_EQ(many.errors.size(), 2u);
    // The limit of 1 prints one of the two errors and counts the rest, so a long list of bad rows
    // still fits a message box.
    EXPECT_EQ(problemText(many.errors, 1), "line 2: Frequency: \"x\" is not a frequency in MHz\n... and 1 more\n");
}

TEST(MemoryPaste, RowsBetweenGridsAndFromASpreadsheet)
{
    EememIniData_type d = defaults();
    const std::string copied = copyRowsText({d.mem68[0], d.mem68[1]});
    // A copy uses the names and megahertz that the cells show, with tabs between fields and a line
    // feed after each row, so it can be pasted into a spreadsheet and read back by pasteCells.
    EXPECT_EQ(copied, "1.836000\tCWL\tWide\tBest NF\tGreen\n3.560000\tCWL\tWide\tBest NF\tGreen\n");

    // Rows count from zero here, so 5 is VFO 6 and the second row goes to VFO 7.
    const PasteResult p = pasteCells(copied, FmGroup::Vfo, 5, SlotField::Freq, from(d));
    ASSERT_TRUE(p.error.empty()) << p.error;
    ASSERT_EQ(p.changes.size(), 2u);
    EXPECT_EQ(p.changes[0].index, slot("vfo.6"));
    EXPECT_EQ(p.changes[1].value, d.mem68[1]);

    // Two columns from a spreadsheet, with their titles, into the Mode and Filter cells.
    const PasteResult s = pasteCells("Mode\tFilter\r\nUSB\tNarrow\r\n", FmGroup::Mem60, 0, SlotField::Mode, from(d));
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.changes.size(), 1u);
    // The title row is recognised and skipped, so one change results. Only the two columns from
    // Mode on are written, and the frequency, front end and colour stay as they were.
    EXPECT_EQ(s.changes[0].value, (FmSlot{d.mem60[0].Freq, 1, 1, d.mem60[0].IP3, d.mem60[0].Colour}));

    // Each paste must fit as a whole. Power-on has a single row, so two are too many; from Filter
    // on there are only filter, front end and colour, so four columns do not fit. In the third
    // case the valid 7.0 is dropped along with the 99.
    const struct {
        const char* text;
        FmGroup group;
        int row;
        SlotField field;
        const char* error;
    } bad[] = {
        {"7.0\n7.1\n", FmGroup::Poweron, 0, SlotField::Freq, "2 rows do not fit from row 1 of Power-on"},
        {"7\tUSB\tWide\tGreen\n", FmGroup::Vfo, 0, SlotField::Filter, "from Filter on there are 3 columns"},
        {"7.0\n99\n", FmGroup::Mem67, 0, SlotField::Freq, "M67-2, Frequency (MHz): 99.000000 MHz is outside"},
        {"\n\n", FmGroup::Mem67, 0, SlotField::Freq, "nothing to paste"},
    };
    for (const auto& c : bad) {
        const PasteResult r = pasteCells(c.text, c.group, c.row, c.field, from(d));
        EXPECT_TRUE(r.changes.empty()) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
}
