/*
 * Checks the parameter table in its three forms: the text files on disk, the table in memory, and
 * the 1048-byte image exchanged with the controller. The first tests cover single lines,
 * multipliers, loading and saving, including files that must be refused. The later ones send the
 * image to a simulated controller and upload the presets back into the files. A second TParams on
 * the same folder is used there to change or reread the files without touching the table under
 * test. Commands go out before the transfer they announce, because the controller acts on them
 * first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/params.h"
#include "sim/sim_eeprom.h"
#include "tests/dspload/dspload_support.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {
// The two heading lines that the test files here start with; parameter lines follow directly after
// them.
const std::string Head = std::string(ParamFileHeader) + "\r\n" + ParamFileUnderline + "\r\n";

// Each test gets its own copy of the demo folder and a TParams that has not loaded it yet, so a
// test that needs the table filled must call LoadParams first.
class Params : public SimFixture {
protected:
    void SetUp() override
    {
        vale = copyDemoVale(temp.path().toStdString());
        params = std::make_unique<TParams>(vale, "DemoUser.kvx");
    }
    // A user file of the given lines and an empty extra-parameter file.
    void files(const std::string& userLines)
    {
        writeFile(params->UserParamPath, Head + userLines);
        // The extra file is valid but holds no parameters, so a failed load comes from the lines
        // given for the user file.
        writeFile(params->XparamsPath, Head + "END FILE\r\n");
    }
    std::string vale;
    std::unique_ptr<TParams> params;
};
}  // namespace

TEST_F(Params, WrittenLineForParameter20)
{
    params->ParamNames[20] = "AGC gain";
    params->UserNo[20] = 5;
    // Six different presets show the column order: green, yellow and red for SSB, then the same
    // colours for CW. Two columns swapped by mistake would change the line.
    params->PresetValues[20][ColourGreen][ModeSsb] = 10;
    params->PresetValues[20][ColourYellow][ModeSsb] = 20;
    params->PresetValues[20][ColourRed][ModeSsb] = 30;
    params->PresetValues[20][ColourGreen][ModeCw] = 40;
    params->PresetValues[20][ColourYellow][ModeCw] = 50;
    params->PresetValues[20][ColourRed][ModeCw] = 60;
    params->MinValue[20] = 0;
    params->MaxValue[20] = 63;
    params->Multiplier[20] = 50;
    params->Page[20] = 2;
    // After the name come the user number, the parameter number, six presets, minimum, maximum,
    // multiplier and page: 13 fields with 12 commas, the number a line needs to be read back. The
    // multiplier is kept in hundredths, so 50 is written as .50.
    EXPECT_EQ(params->ParamLine(20),
              "AGC gain,                5 ,\t 20 ,\t 10 ,\t 20 ,\t 30 ,\t 40 ,\t 50 ,\t 60 ,\t 0 ,\t "
              "63 ,\t .50 ,\t 2");
    // A name of 25 characters or more gets no padding.
    params->ParamNames[20] = std::string(24, 'n');
    // 24 letters and the comma take 25 characters, then one space and the digit make 27. The space
    // before the number stays even when there is no padding.
    EXPECT_EQ(params->ParamLine(20).substr(0, 27), std::string(24, 'n') + ", 5");
}

TEST(ParamMultiplier, ReadAndWrittenForms)
{
    // The stored value is the number times 100, rounded and kept in one byte. 0.125 gives 12.5 and
    // rounds to 12, while 3 gives 300 and wraps to 300 - 256 = 44.
    struct Case {
        const char* text;
        bool ok;
        int stored;
    } cases[] = {
        {"0.125", true, 12},  // halves to even
        {"1", true, 100},     {".50", true, 50},  {"1.50", true, 150}, {" 0.5\t", true, 50},
        {"0.375", true, 38},  // 37.5 -> 38 (even)
        {"3", true, 44},      // 300 modulo 256
        {"abc", false, 0},    {"", false, 0},     {"1e400", false, 0},
    };
    for (const Case& c : cases) {
        uint8_t m = 0;
        int err = 0;
        const bool ok = parseMultiplier(c.text, m, err);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The stored byte is compared just for accepted texts; a refused one has no value to
        // check.
        if (c.ok) {
            EXPECT_EQ(m, c.stored) << c.text;
        }
    }
    int err = 0;
    uint8_t m = 0;
    // The error number tells the two failures apart: 6 for text that is not a number, 8 for 1e300,
    // which is a valid double but far too large to convert. 1e400 in the table above is beyond the
    // range of a double altogether.
    EXPECT_FALSE(parseMultiplier("x1", m, err));
    EXPECT_EQ(err, 6);
    EXPECT_FALSE(parseMultiplier("1e300", m, err));
    EXPECT_EQ(err, 8);
    // Whole numbers are written without decimals, others with two, and a zero before the point is
    // dropped. 150 therefore becomes 1.50, not 1.5.
    EXPECT_EQ(formatMultiplier(50), ".50");
    EXPECT_EQ(formatMultiplier(100), "1");
    EXPECT_EQ(formatMultiplier(0), "0");
    EXPECT_EQ(formatMultiplier(150), "1.50");
    EXPECT_EQ(formatMultiplier(5), ".05");
}

TEST_F(Params, SampleFilesRoundTripByteForByte)
{
    // Both files are read before the load, so the comparison below is with the sample's own bytes
    // and catches any change of spacing or line ends.
    const std::string user = readFile(params->UserParamPath);
    const std::string extra = readFile(params->XparamsPath);
    ASSERT_TRUE(params->LoadParams()) << params->lastError();
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_TRUE(params->SaveParams(false));
    EXPECT_EQ(readFile(params->UserParamPath), user);
    EXPECT_EQ(readFile(params->XparamsPath), extra);
    // Nothing is left beside the files.
    std::set<std::string> entries;
    // The iterator does not go down into Filters, so this finds temporary or backup files left in
    // the top folder.
    for (const auto& e : std::filesystem::directory_iterator(vale)) entries.insert(e.path().filename().string());
    const std::set<std::string> sample{"kvx.ini", "TARDEMO.kvx", "DemoUser.kvx", "QueltaEemem.ini", "Filters"};
    EXPECT_EQ(entries, sample);
    const std::string dat = readFile(params->XparamsDatPath);
    // 64 lines of six hex digits and a line break, 8 bytes each, so line k starts at byte k x 8.
    ASSERT_EQ(dat.size(), 64u * 8);
    EXPECT_EQ(dat.substr(0, 8), "000000\r\n");
    char first[8];
    // A line holds the parameter number and two presets, two hex digits each. Parameter 86 is 56
    // in hex, and the buffer of 8 has room for the six digits and the final zero.
    std::snprintf(first, sizeof first, "56%02X%02X", params->preset(86, 1, 1),
                  params->preset(86, 1, 2));
    EXPECT_EQ(dat.substr(52 * 8, 6), first);
    EXPECT_EQ(dat.substr(63 * 8, 2), "0F");
}

TEST_F(Params, ExtraParameterInUserFileMovesToExtraFileAndAbsentOnesAreLeftOut)
{
    // Parameter 15 belongs in the extra file and parameter 8 in the user file, though both are
    // read from the user file here.
    files("Line 15,  1 , 15 , 1 , 2 , 3 , 4 , 5 , 6 , 0 , 9 , 0.125 , 3\r\n"
          "Line 8,  1 , 8 , 7 , 7 , 7 , 7 , 7 , 7 , 0 , 9 , 1 , 1\r\n"
          "END FILE\r\n");
    ASSERT_TRUE(params->LoadParams());
    EXPECT_EQ(params->ParamNames[15], "Line 15");
    EXPECT_EQ(params->Multiplier[15], 12);
    // The highest page among the loaded lines, here 3 from parameter 15 against 1 from parameter
    // 8.
    EXPECT_EQ(params->MaxPage, 3);
    // Absent: no name, 0.01, presets not set.
    EXPECT_EQ(params->ParamNames[40], "");
    EXPECT_EQ(params->Multiplier[40], 1);
    EXPECT_EQ(params->preset(40, ColourRed, ModeCw), PresetNotSet);

    ASSERT_TRUE(params->SaveParams(false));
    const std::string user = readFile(params->UserParamPath);
    const std::string extra = readFile(params->XparamsPath);
    EXPECT_EQ(user.find("Line 15"), std::string::npos);
    // The multiplier was read as 0.125 but is held as 12 hundredths, so it is written back as .12.
    // Loading and saving a file can lose digits beyond the second.
    EXPECT_NE(extra.find("Line 15,                 1 ,\t 15 ,\t 1 ,\t 2 ,\t 3 ,\t 4 ,\t 5 ,\t 6 ,\t 0 ,\t 9 ,\t .12 ,\t 3\r\n"),
              std::string::npos);
    // Writing zeroes the green presets of parameters 1 to 9, in the table too.
    EXPECT_NE(user.find("Line 8,                  1 ,\t 8 ,\t 0 ,\t 7 ,\t 7 ,\t 0 ,\t 7 ,\t 7 ,\t 0 ,\t 9 ,\t 1 ,\t 1\r\n"),
              std::string::npos);
    // Saving changes the table as well as the file: the green preset loaded as 7 is now 0, while
    // yellow keeps its 7.
    EXPECT_EQ(params->preset(8, ColourGreen, ModeSsb), 0);
    EXPECT_EQ(params->preset(8, ColourYellow, ModeSsb), 7);
    EXPECT_TRUE(user.ends_with("END FILE\r\n"));
}

TEST_F(Params, FieldErrorsAreLoggedAndKeepThePreviousLinesValue)
{
    files("\r\n\r\nA,  1 , 10 , 5 , 6 , 7 , 8 , 9 , 10 , 0 , 9 , .5 , 2\r\n\r\n"
          "B,  2 , 11 , zz , 6 , 7 , 8 , 9 , 10 , 0 , 9 , ?? , $3\r\n"
          "END FILE\r\n");
    // A bad field does not fail the load, so a true result does not mean that each value came from
    // its own line; the log tells which did not.
    ASSERT_TRUE(params->LoadParams());
    EXPECT_EQ(params->preset(11, ColourGreen, ModeSsb), 5);  // from line A
    EXPECT_EQ(params->Multiplier[11], 50);
    EXPECT_EQ(params->Page[11], 3);  // hexadecimal after "$"
    // One entry for each bad field, in the order of the line. The multiplier reports 6, the same
    // number parseMultiplier gives for text that is not a number.
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_NE(messages.shown()[0].text.find("error no 9 "), std::string::npos);
    EXPECT_NE(messages.shown()[0].text.find("a=4  b=10"), std::string::npos);
    EXPECT_NE(messages.shown()[1].text.find("error no 6 "), std::string::npos);
}

TEST_F(Params, FilesOutsideTheFormatAreRefused)
{
    // Parameter numbers run from 1 to 99, so 0 and 100 are the nearest values outside. The other
    // cases break the line length, the file size, the number of fields or the ending.
    struct Case {
        const char* name;
        std::string body;
        bool message;  // a short line fails silently
    } cases[] = {
        {"fewer than 12 commas", "A, 1, 10, 1\r\nEND FILE\r\n", false},
        {"number 0", "A,1,0,1,1,1,1,1,1,0,9,1,1\r\nEND FILE\r\n", true},
        {"number 100", "A,1,100,1,1,1,1,1,1,0,9,1,1\r\nEND FILE\r\n", true},
        {"long line", "A" + std::string(220, ' ') + ",1,10,1,1,1,1,1,1,0,9,1,1\r\nEND FILE\r\n", true},
        {"no END FILE", "A,1,10,1,1,1,1,1,1,0,9,1,1\r\n", true},
        {"too large", std::string(40000, '\n'), true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, or the message of an earlier one would hide a refusal that was
        // silent.
        messages.clear();
        files(c.body);
        EXPECT_FALSE(params->LoadParams()) << c.name;
        EXPECT_EQ(!messages.shown().empty(), c.message) << c.name;
    }
    // Parameter 99 ends the file even without END FILE.
    files("A,1,99,1,1,1,1,1,1,0,9,1,1\r\n");
    EXPECT_TRUE(params->LoadParams());
}

TEST_F(Params, MissingFileWarnsAndKeepsTheTable)
{
    // The table must be filled first; otherwise the last check could not tell a kept table from
    // one that was never loaded.
    ASSERT_TRUE(params->LoadParams());
    std::filesystem::remove(params->XparamsPath);
    EXPECT_FALSE(params->LoadParams());
    EXPECT_EQ(messages.lastText(), "Cannot find your parameter file:  " + params->XparamsPath);
    EXPECT_FALSE(params->ParamNames[1].empty());
}

TEST_F(Params, ImageSectionsAndTrailer)
{
    ASSERT_TRUE(params->LoadParams());
    // Parameter 65 is derived from 63: 200 x 75 / 100 + 45 = 195, which still fits in a byte.
    params->PresetValues[63][ColourGreen][ModeSsb] = 200;
    params->DeriveParam65(ColourGreen);
    EXPECT_EQ(params->preset(65, ColourGreen, ModeSsb), 195);
    const std::vector<uint8_t> img = params->BuildParamImage();
    // Ten sections of 104 bytes and 8 closing bytes make 1048. A section is a 14-byte heading and
    // 90 values, for parameters 10 to 99.
    ASSERT_EQ(img.size(), 1048u);
    // Sections count from 1 and parameters from 10. Parameter 47 in section 3 is at 2 x 104 + 14 +
    // 37 = 259, and parameter 99 is the last byte of its section.
    auto at = [&](int section, int n) { return img[size_t((section - 1) * 104 + 14 + (n - 10))]; };
    for (int s = 1; s <= 10; ++s) {
        for (int k = 0; k < 13; ++k) EXPECT_EQ(img[size_t((s - 1) * 104 + k)], '#');
        EXPECT_EQ(img[size_t((s - 1) * 104 + 13)], 0x0D);
    }
    // The first, a middle and the last parameter of a section, so a shift by one byte shows at
    // either end.
    for (int n : {10, 47, 99}) {
        EXPECT_EQ(at(1, n), params->preset(n, ColourGreen, ModeSsb));
        EXPECT_EQ(at(3, n), params->preset(n, ColourRed, ModeSsb));
        EXPECT_EQ(at(4, n), params->MaxValue[n]);
        EXPECT_EQ(at(5, n), params->MinValue[n]);
        EXPECT_EQ(at(7, n), params->preset(n, ColourYellow, ModeCw));
        // Just the last digit of the user number travels in the image.
        EXPECT_EQ(at(9, n), params->UserNo[n] % 10);
        EXPECT_EQ(at(10, n), params->Multiplier[n]);
    }
    EXPECT_EQ(at(1, 65), 195);
    EXPECT_EQ(std::string(img.end() - 8, img.end()), "########");
}

TEST_F(Params, Ad603TableFromCharactersThreeAndFour)
{
    ASSERT_TRUE(params->LoadAd603Table());
    EXPECT_EQ(params->Ad603Table[0], 0);
    // Index 41 is the last entry, so a full table needs 42 lines.
    EXPECT_EQ(params->Ad603Table[41], 63);
    std::string text;
    for (int i = 0; i < 41; ++i) text += "xx1A\r\n";
    EXPECT_FALSE(params->ParseAd603Text(text));  // 41 lines
    EXPECT_NE(messages.lastText().find("error no 12 "), std::string::npos);
    // Lines are stored as they are read: the refused text has already replaced entries 0 to 40
    // with 0x1A. After a failure the table is a mix, not the one loaded before.
    EXPECT_EQ(params->Ad603Table[40], 0x1A);
}

// ---- Against the simulated controller ----

class ParamsOnBoard : public Params {
protected:
    void SetUp() override
    {
        // The base part must run first, as it makes the demo folder and params; this override
        // would otherwise replace it.
        Params::SetUp();
        board = &addStandardBoard();
        eeprom = &ensureSimEeprom(*board);
        ASSERT_TRUE(usb.CheckConnection());
    }
    SimBoard* board = nullptr;
    SimEeprom* eeprom = nullptr;
};

TEST_F(ParamsOnBoard, SendThenUploadBringsThePresetsBack)
{
    ASSERT_TRUE(usb.SendCommand("$$$DSP_P"));
    // Taken after the command, so the time measured is that of the image alone: 17 pieces at 20 ms
    // each, 340 ms on the virtual clock.
    const int64_t t0 = clock.nowMs();
    ASSERT_TRUE(params->SendParamsUsb(usb));
    EXPECT_EQ(clock.nowMs() - t0, 17 * 20);  // 16 pieces of 64 and one of 24
    // Built after the send, from the table as the send left it.
    const std::vector<uint8_t> expected = params->BuildParamImage();
    EXPECT_EQ(eeprom->paramImage(), expected);
    EXPECT_EQ(eeprom->storedPreset(65, ColourGreen, ModeSsb),
              (params->preset(63, ColourGreen, ModeSsb) * 75 / 100 + 45) & 0xFF);

    // Change a file, then upload: the controller's presets come back into the files.
    const uint8_t sent = params->preset(30, ColourRed, ModeCw);
    // A separate object changes the file while params keeps the value that was sent. Adding 1
    // makes the two differ even at 255, where the byte wraps to 0.
    TParams other(vale, "DemoUser.kvx");
    ASSERT_TRUE(other.LoadParams());
    other.PresetValues[30][ColourRed][ModeCw] = uint8_t(sent + 1);
    ASSERT_TRUE(other.SaveParams(false));
    ASSERT_TRUE(usb.SendCommand("$$$DSP_S"));
    ASSERT_TRUE(params->UploadParams(usb));
    // A fresh object reads from disk, so this proves the upload reached the file and not just the
    // table of params.
    TParams reread(vale, "DemoUser.kvx");
    ASSERT_TRUE(reread.LoadParams());
    EXPECT_EQ(reread.preset(30, ColourRed, ModeCw), sent);
}

TEST_F(ParamsOnBoard, UploadFailingAtTheFourthBlockWritesNothing)
{
    ASSERT_TRUE(usb.SendCommand("$$$DSP_P"));
    ASSERT_TRUE(params->SendParamsUsb(usb));
    // The board's own values are the reference. Red SSB comes in block 3 and green CW in block 4,
    // on either side of the failure.
    const uint8_t redSsb = eeprom->storedPreset(50, ColourRed, ModeSsb);
    const uint8_t greenCw = eeprom->storedPreset(50, ColourGreen, ModeCw);
    // The files now differ from the board in a block before and a block after the bad one.
    TParams edit(vale, "DemoUser.kvx");
    ASSERT_TRUE(edit.LoadParams());
    edit.PresetValues[50][ColourRed][ModeSsb] = uint8_t(redSsb + 1);
    edit.PresetValues[50][ColourGreen][ModeCw] = uint8_t(greenCw + 1);
    ASSERT_TRUE(edit.SaveParams(false));
    // Read after the edit was saved, so an upload that wrote anything back would show as a
    // difference.
    const std::string before = readFile(params->UserParamPath);

    eeprom->badUploadBlock = 4;
    ASSERT_TRUE(usb.SendCommand("$$$DSP_S"));
    EXPECT_FALSE(params->UploadParams(usb));
    EXPECT_EQ(readFile(params->UserParamPath), before);
    // The table does change on a failed upload: blocks before the bad one are stored, and the rest
    // holds what the files say. Green CW shows the edited value, not the one sent earlier, so the
    // upload had read the files again before receiving.
    EXPECT_EQ(params->preset(50, ColourRed, ModeSsb), redSsb);                // block 3 stored
    EXPECT_EQ(params->preset(50, ColourGreen, ModeCw), uint8_t(greenCw + 1));  // block 4 not
}

TEST_F(ParamsOnBoard, UploadWithAMissingFileReceivesButWritesNothing)
{
    std::filesystem::remove(params->UserParamPath);
    const std::string extra = readFile(params->XparamsPath);
    ASSERT_TRUE(usb.SendCommand("$$$DSP_S"));
    EXPECT_FALSE(params->UploadParams(usb));
    // The upload does not create the missing file anew, and the extra file beside it stays as it
    // was.
    EXPECT_FALSE(std::filesystem::exists(params->UserParamPath));
    EXPECT_EQ(readFile(params->XparamsPath), extra);
    EXPECT_NE(params->lastError().find("not saved"), std::string::npos);
}

TEST_F(ParamsOnBoard, UploadThatCannotWriteEveryFileChangesNone)
{
    ASSERT_TRUE(usb.SendCommand("$$$DSP_P"));
    ASSERT_TRUE(params->SendParamsUsb(usb));
    // The files now differ from the board, so the upload would change both.
    TParams edit(vale, "DemoUser.kvx");
    ASSERT_TRUE(edit.LoadParams());
    // Parameter 50 is kept in the user file and 86 in the extra file, so one edit to each makes
    // both differ from the board.
    edit.PresetValues[50][ColourRed][ModeSsb]++;
    edit.PresetValues[86][ColourGreen][ModeSsb]++;
    ASSERT_TRUE(edit.SaveParams(false));
    const std::string user = readFile(params->UserParamPath);
    const std::string extra = readFile(params->XparamsPath);
    // xparams.dat cannot be replaced: a folder stands in its place (as root, a
    // read-only Filters folder would not stop the writes).
    std::filesystem::remove(params->XparamsDatPath);
    // The folder is put there after edit has saved its files, so that the upload is the one to
    // meet it.
    std::filesystem::create_directory(params->XparamsDatPath);

    ASSERT_TRUE(usb.SendCommand("$$$DSP_S"));
    EXPECT_FALSE(params->UploadParams(usb));
    // The files are changed together or not at all: one that cannot be replaced must leave the
    // other two with their old contents, or presets from two different states would be mixed on
    // disk.
    EXPECT_EQ(readFile(params->UserParamPath), user);
    EXPECT_EQ(readFile(params->XparamsPath), extra);
    // The error names the file that stood in the way, so the user can tell which one to look at.
    EXPECT_NE(params->lastError().find(params->XparamsDatPath), std::string::npos) << params->lastError();
}
