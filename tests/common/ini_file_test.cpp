/*
 * Checks that INI text can be edited without disturbing what the edit does not touch. Text enters
 * through setText or load, is changed by setValue and leaves through text or save. Where layout
 * matters the test compares the complete text, so a lost comment, blank line or line end shows up.
 */
#include <gtest/gtest.h>

#include "common/ini_file.h"

using tarvik::IniFile;

TEST(IniFile, KeepsUntouchedLinesAndReplacesValuesInPlace)
{
    IniFile ini;
    ini.setText("; hand-written notes\r\n[Directory]\r\npath=C:\\Quelta\r\n\r\n[DSP file]\r\n"
                "file = VALE2b1x.kvx\r\nextra=keep me\r\n[Mine]\r\nx=1\r\n");
    EXPECT_EQ(ini.value("dsp FILE", "FILE"), "VALE2b1x.kvx");  // names ignore case
    // The key is found although its line has spaces around the equals sign; the rewritten line
    // comes out without them.
    ini.setValue("DSP file", "file", "OTHER.kvx");
    ini.setValue("Params", "file", "User2B2.KVX");
    EXPECT_EQ(ini.text(),
              "; hand-written notes\r\n[Directory]\r\npath=C:\\Quelta\r\n\r\n[DSP file]\r\n"
              "file=OTHER.kvx\r\nextra=keep me\r\n[Mine]\r\nx=1\r\n[Params]\r\nfile=User2B2.KVX\r\n");
}

TEST(IniFile, NewKeyJoinsItsSectionBeforeTheBlankLine)
{
    IniFile ini;
    ini.setText("[A]\nx=1\n\n[B]\ny=2\n");
    ini.setValue("a", "z", "3");
    EXPECT_EQ(ini.text(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n");
    EXPECT_EQ(ini.value("B", "missing", "dflt"), "dflt");
}

TEST(IniFile, SaveReplacesTheFileAndMissingFileLoadsEmpty)
{
    const std::string path = testing::TempDir() + "/tarvik_ini_test.ini";
    // A file left by an earlier run would make the first load succeed.
    std::remove(path.c_str());
    IniFile ini;
    EXPECT_FALSE(ini.load(path));
    ini.setValue("Params", "file", "a.kvx");
    ASSERT_TRUE(ini.save(path));
    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.value("Params", "file"), "a.kvx");
    EXPECT_FALSE(IniFile().save("/nonexistent-folder/x.ini"));
}

// A byte-order mark before the first section header (an edit in some Windows editors)
// and CR-only line ends are read as the file means them, and written back as they came.
TEST(IniFile, AByteOrderMarkAndCrOnlyLineEndsReadAndComeBack)
{
    struct Case {
        const char* name;
        std::string text;
        std::string afterAdding;  // the text once [b] y=2 is set
    };
    const Case cases[] = {
        {"BOM, CR LF", "\xEF\xBB\xBF[a]\r\nx=1\r\n", "\xEF\xBB\xBF[a]\r\nx=1\r\n[b]\r\ny=2\r\n"},
        {"CR only", "[a]\rx=1\r", "[a]\rx=1\r[b]\ry=2\r"},
        {"BOM, CR only, no final end", "\xEF\xBB\xBF[a]\rx=1", "\xEF\xBB\xBF[a]\rx=1\r[b]\ry=2\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini;
        ini.setText(c.text);
        EXPECT_EQ(ini.value("a", "x"), "1");
        EXPECT_EQ(ini.text(), c.text);
        // The third text has no final line end, so x=1 must first get a CR, the end its other line
        // uses, before [b] can start a line of its own.
        ini.setValue("b", "y", "2");
        EXPECT_EQ(ini.text(), c.afterAdding);
        IniFile again;
        again.setText(ini.text());
        EXPECT_EQ(again.value("a", "x"), "1");
        EXPECT_EQ(again.value("b", "y"), "2");
    }
}
