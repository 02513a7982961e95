// QueltaEemem.ini: the defaults, every key's round trip, the reading rules and the
// user's own lines kept through a write.
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

#include "common/ini_file.h"
#include "common/runtime.h"
#include "core/eemem_ini.h"

using namespace tarvik;

namespace {

// The keys of an INI text in file order, with their section.
std::vector<std::pair<std::string, std::string>> keysOf(const std::string& text)
{
    // Each entry pairs "section/key" with its value, so equal key names in different sections stay
    // apart. A vector and not a map, because callers compare the order and count the entries.
    std::vector<std::pair<std::string, std::string>> out;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        // getline splits at \n only, so the \r of a CRLF line end would otherwise stay on the
        // value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // For "[rfconfig]" the bracket is found at 9, so 8 characters from position 1 give
            // "rfconfig".
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        // The first '=' divides the line, so a value may itself contain one. Lines without '=' are
        // skipped.
        const size_t eq = line.find('=');
        if (eq != std::string::npos) out.push_back({section + "/" + line.substr(0, eq), line.substr(eq + 1)});
    }
    return out;
}

// Reads in binary so that line ends reach the checks byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The stream is a temporary, closed at the end of the statement, so the
// text is on disk before the next call reads it.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Each test gets a new temporary directory with no INI file in it. The order of members matters:
// rt is built from clock and messages, vale from dir, and path from vale.
class EememIni : public ::testing::Test {
protected:
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string vale = dir.path().toStdString();
    std::string path = eememIniPath(vale);
};

}  // namespace

// A missing file is an ordinary start, not a failure: the read fills in the defaults and leaves
// the disk alone.
TEST_F(EememIni, MissingFileGivesTheDefaultsAndCreatesNothing)
{
    EememIniData_type d;
    ReadEememIni(vale, d);
    EXPECT_FALSE(std::filesystem::exists(path));

    EXPECT_EQ(d.ddsclock, 175000000);
    EXPECT_EQ(d.lsboffset, 10751000);
    EXPECT_EQ(d.usboffset, 10753700);
    EXPECT_EQ(d.cwoffset, 10752350);
    EXPECT_EQ(d.cwoffsetenable, 0);
    // Gathered into one vector so that a failure prints the whole row and not a single field.
    const int32_t encoders[] = {d.encoder1, d.encoder2, d.encoder3, d.encoder4, d.encoder5,
                                d.encoder6, d.encoder7, d.encoder8, d.potA,     d.potB};
    EXPECT_EQ(std::vector<int32_t>(std::begin(encoders), std::end(encoders)),
              (std::vector<int32_t>{22, 11, 61, 62, 81, 91, 82, 51, 72, 77}));
    const int32_t options[] = {d.CWmode44,       d.SoftwareFlywheel, d.Autodim,
                               d.ParamResetMode, d.DisplayBright,    d.DisplayDimmed,
                               d.AutoDimSeconds, d.DisplayKeyValue,  d.DSPDDSKeysDisplay,
                               d.MenuTimeout,    d.MoxTimeout,       d.TouchCalLeft,
                               d.TouchCalRight,  d.TouchCalTop,      d.TouchCalBottom};
    EXPECT_EQ(std::vector<int32_t>(std::begin(options), std::end(options)),
              (std::vector<int32_t>{2, 0, 1, 1, 255, 80, 30, 0, 0, 0, 5, 200, 840, 168, 915}));
    // 25 and 14 are the last places of arrays with 26 and 15 entries.
    EXPECT_EQ(d.rxbuttonassign[25], 0);
    EXPECT_EQ(d.txtouchpadassign[14], 0);

    // Freq / Mode / Filter / IP3 / Colour, a row from each group.
    EXPECT_EQ(d.bandlast[0], (FmSlot{1850000, 0, 0, 1, 1}));
    EXPECT_EQ(d.bandlast[9], (FmSlot{50150000, 1, 0, 0, 1}));
    EXPECT_EQ(d.bandssb[6], (FmSlot{21295000, 1, 0, 0, 1}));
    EXPECT_EQ(d.bandcw[3], (FmSlot{10100000, 2, 0, 1, 1}));
    EXPECT_EQ(d.mem67[3], (FmSlot{14996000, 1, 0, 0, 1}));
    EXPECT_EQ(d.mem68[4], (FmSlot{14060000, 2, 0, 1, 1}));
    EXPECT_EQ(d.mem69[5], (FmSlot{17550000, 1, 0, 1, 1}));
    // Two 60 m slots share one default, so equal neighbours here are not a copying mistake.
    EXPECT_EQ(d.mem60[5], d.mem60[2]);
    EXPECT_EQ(d.mem60[5].Freq, 5288500);
    EXPECT_EQ(d.poweron, (FmSlot{3272700, 0, 0, 1, 1}));
    for (const FmSlot& v : d.vfo) EXPECT_EQ(v, (FmSlot{3272000, 0, 0, 1, 1}));

    for (const IniPCAtask_type& t : d.PCA9555tasks)
        EXPECT_EQ(t, (IniPCAtask_type{0, 1, 0, 0, "PCA-9555"}));
    EXPECT_EQ(d.PCA9555BpfType, 0);
    EXPECT_EQ(d.PCA9555BpfAddress, 1);
    EXPECT_EQ(d.EnablePCA9555, 1);
    EXPECT_EQ(d.RooferAddress, 1);
    EXPECT_EQ(d.SquarerAddress, 1);
    EXPECT_EQ(d.MixerAddress, 1);
    EXPECT_EQ(d.MixerEnable, 0);
    EXPECT_EQ(d.RooferSwitchEnable, 0);
    EXPECT_EQ(d.MixerDAC, 0);
    EXPECT_EQ(d.SquarerDAC, 0);
    EXPECT_EQ(d.LocalTimeOffset, "0");
}

// Pins the layout of a newly created file. Renaming or moving a key breaks this test, and would
// also leave values in users' existing files unread.
TEST_F(EememIni, FirstWriteCreatesEveryKeyInSectionAndKeyOrder)
{
    EememIniData_type d;
    ReadEememIni(vale, d);
    ASSERT_TRUE(WriteEememIni(vale, d));
    const std::string text = readFile(path);

    std::vector<std::string> sections;
    std::istringstream in(text);
    // Cutting at the closing bracket also drops the \r that getline leaves.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '[') sections.push_back(line.substr(0, line.find(']') + 1));
    EXPECT_EQ(sections, (std::vector<std::string>{
                            "[rfconfig]", "[encoderparams]", "[rxbuttonassign]", "[txbuttonassign]",
                            "[rxtouchpadassign]", "[txtouchpadassign]", "[ddsparams]",
                            "[touchpanel]", "[bandlast]", "[bandssb]", "[bandcw]", "[mem67]",
                            "[mem68]", "[mem69]", "[mem60]", "[poweron]", "[vfo]",
                            "[PCA9555tasks]", "[I2CBPF]", "[Dravel]", "[RTC]"}));
    // 5 + 10 + 26 + 26 + 15 + 15 + 11 + 4 keys, 62 slots of five, 8 tasks of five, 3 + 7 + 1.
    EXPECT_EQ(keysOf(text).size(), 473u);
    // A file made from nothing gets CRLF line ends.
    EXPECT_NE(text.find("[rfconfig]\r\nddsclock=175000000\r\nlsboffset=10751000\r\n"
                        "usboffset=10753700\r\ncwoffset=10752350\r\ncwoffsetenable=0\r\n"),
              std::string::npos);
    // The key begins with a digit, which a C++ name cannot, so its field is called CWmode44.
    EXPECT_NE(text.find("[ddsparams]\r\n44CWmode=2\r\n"), std::string::npos);
    EXPECT_NE(text.find("Last6mFreq=50150000\r\nLast6mMode=1\r\nLast6mFilter=0\r\nLast6mIP3=0\r\n"
                        "Last6mColour=1\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("Mem6061Freq=5258500"), std::string::npos);
    EXPECT_NE(text.find("[poweron]\r\nPowerOnFreq=3272700"), std::string::npos);
    // Task numbers in the keys start at 1 while the array starts at 0, so Task1 is
    // PCA9555tasks[0]. The operation is stored as a number but written by name, 0 being
    // "no_action".
    EXPECT_NE(text.find("PCA9555_Task1_Operation=no_action\r\nPCA9555_Task1_Address=1\r\n"
                        "PCA9555_Task1_Group=0\r\nPCA9555_Task1_Dataword=0\r\n"
                        "PCA9555_Task1_Label=PCA-9555\r\nPCA9555_Task2_Operation="),
              std::string::npos);
    EXPECT_NE(text.find("[I2CBPF]\r\nPCA9555BpfType=0\r\nPCA9555BpfAddress=1\r\nEnablePCA9555=1"),
              std::string::npos);
    EXPECT_NE(text.find("IniDravel_SquarerDAC=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("[RTC]\r\nLocalTimeOffset=0\r\n"), std::string::npos);
}

// Every key given a value of its own, read and written again: each comes back under its
// own key (the 6 m slots included), and the image read back is the same.
TEST_F(EememIni, EveryKeyRoundTrips)
{
    EememIniData_type defaults;
    // Empty text yields the defaults, and writing those into empty text yields every key. The key
    // list thus comes from the writer, and a key added there is covered here without further work.
    ReadEememIniText("", defaults);
    const auto keys = keysOf(WriteEememIniText("", defaults));
    std::string text;
    std::string section;
    std::vector<std::pair<std::string, std::string>> given;
    int n = 0;
    for (const auto& [key, value] : keys) {
        const std::string s = key.substr(0, key.find('/')), k = key.substr(key.find('/') + 1);
        // Starts a new header when the section changes, and remembers it in the same expression.
        if (s != section) text += "[" + (section = s) + "]\r\n";
        std::string v;
        ++n;
        // The values must survive the reader's own limits, or the comparison would fail for the
        // wrong reason. An operation has to be a known name, and n % 15 stays within 0 to 14. The
        // first label is key 427, giving "Label-427-of-twenty", 19 characters. Addresses keep 8
        // bits, so key 424 gives 168. Data words keep 16 bits, and the largest, 461 * 131 = 60391,
        // still fits. The remaining numbers differ from key to key, so two swapped keys would
        // show.
        if (k.find("_Operation") != std::string::npos) v = PcaOperationNames[size_t(n % 15)];
        else if (k.find("_Label") != std::string::npos) v = "Label-" + std::to_string(n) + "-of-twenty";
        else if (k.find("_Address") != std::string::npos || k.find("_Group") != std::string::npos)
            v = std::to_string(n % 256);
        else if (k.find("_Dataword") != std::string::npos) v = std::to_string(n * 131);
        else if (k == "LocalTimeOffset") v = "-3.5";
        else v = std::to_string(n % 2 ? n * 100003 : -n);  // negatives as well
        given.push_back({key, v});
        text += k + "=" + v + "\r\n";
    }

    EememIniData_type d;
    ReadEememIniText(text, d);
    const std::string written = WriteEememIniText("", d);
    // Compares order as well as values, so a key written under another's name or in another place
    // fails.
    EXPECT_EQ(keysOf(written), given);
    EememIniData_type again;
    ReadEememIniText(written, again);
    // Comparing the images is a second check, made on the fields themselves instead of on the
    // text.
    EXPECT_EQ(again, d);
    EXPECT_NE(d.bandcw[9], defaults.bandcw[9]);  // the 6 m slot came from the file

    // Through the file as well.
    ASSERT_TRUE(WriteEememIni(vale, d));
    EememIniData_type fromFile;
    ReadEememIni(vale, fromFile);
    EXPECT_EQ(fromFile, d);
}

TEST_F(EememIni, ReadingRules)
{
    // The check is a predicate because the cases look at different fields.
    struct Case {
        const char* name;
        std::string line;  // one line in its section
        std::function<bool(const EememIniData_type&)> check;
    };
    // Where a case expects a default, the value in the file was refused: 2147483648 is one more
    // than an int32_t holds, so cwoffset stays 10752350. Narrow fields wrap instead of falling
    // back: address 260 becomes 260 - 256 = 4, and data word 70000 becomes 70000 - 65536 = 4464.
    // Hexadecimal may fill all 32 bits, so 0xFFFFFFFF reads as -1. An empty number means the
    // default, but an empty label is kept as empty.
    const std::vector<Case> cases = {
        {"hexadecimal", "[rfconfig]\r\nddsclock=0x0A6E49C0", [](auto& d) { return d.ddsclock == 175000000; }},
        {"hex as a 32-bit pattern", "[rfconfig]\r\nlsboffset=0xFFFFFFFF", [](auto& d) { return d.lsboffset == -1; }},
        {"negative", "[rfconfig]\r\nlsboffset=-1500", [](auto& d) { return d.lsboffset == -1500; }},
        {"empty value", "[rfconfig]\r\nddsclock=", [](auto& d) { return d.ddsclock == 175000000; }},
        {"not a number", "[rfconfig]\r\nusboffset=abc", [](auto& d) { return d.usboffset == 10753700; }},
        {"trailing letters", "[rfconfig]\r\nusboffset=12abc", [](auto& d) { return d.usboffset == 10753700; }},
        {"too large", "[rfconfig]\r\ncwoffset=2147483648", [](auto& d) { return d.cwoffset == 10752350; }},
        {"bare 0x", "[rfconfig]\r\ncwoffset=0x", [](auto& d) { return d.cwoffset == 10752350; }},
        {"key names ignore case", "[RFCONFIG]\r\nDDSCLOCK=5000000", [](auto& d) { return d.ddsclock == 5000000; }},
        {"address keeps 8 bits", "[PCA9555tasks]\r\nPCA9555_Task3_Address=260",
         [](auto& d) { return d.PCA9555tasks[2].Address == 4; }},
        {"data word keeps 16 bits", "[PCA9555tasks]\r\nPCA9555_Task1_Dataword=70000",
         [](auto& d) { return d.PCA9555tasks[0].Dataword == 4464; }},
        {"operation by name", "[PCA9555tasks]\r\nPCA9555_Task2_Operation=toggle_bits_Rx_only",
         [](auto& d) { return d.PCA9555tasks[1].Operation == 14; }},
        {"operation in the wrong case", "[PCA9555tasks]\r\nPCA9555_Task2_Operation=Set_Bits",
         [](auto& d) { return d.PCA9555tasks[1].Operation == 0; }},
        {"empty label is a label", "[PCA9555tasks]\r\nPCA9555_Task4_Label=",
         [](auto& d) { return d.PCA9555tasks[3].Label.empty() && d.PCA9555tasks[4].Label == "PCA-9555"; }},
        {"time offset as text", "[RTC]\r\nLocalTimeOffset=five", [](auto& d) { return d.LocalTimeOffset == "five"; }},
    };
    for (const Case& c : cases) {
        // A new image for each case, so nothing read by the one before can satisfy a check.
        EememIniData_type d;
        ReadEememIniText(c.line + "\r\n", d);
        EXPECT_TRUE(c.check(d)) << c.name;
    }

    // An unknown operation name is written back as "no_action".
    EememIniData_type d;
    // Operation names are matched by exact case, unlike section and key names, so "Set_Bits" is
    // unknown and reads as 0.
    ReadEememIniText("[PCA9555tasks]\r\nPCA9555_Task2_Operation=Set_Bits\r\n", d);
    EXPECT_NE(WriteEememIniText("", d).find("PCA9555_Task2_Operation=no_action"), std::string::npos);
    // A 20-character label stays whole in the image and the file.
    d.PCA9555tasks[0].Label = "ABCDEFGHIJKLMNOPQRST";
    EememIniData_type back;
    ReadEememIniText(WriteEememIniText("", d), back);
    EXPECT_EQ(back.PCA9555tasks[0].Label, "ABCDEFGHIJKLMNOPQRST");
}

// Labels are free text, and the writer has to store them so that the reader gets back one value,
// with its outer spaces and quotes intact.
TEST_F(EememIni, TextsThatWouldBreakTheFileComeBackWhole)
{
    EememIniData_type d;
    ReadEememIniText("", d);
    d.PCA9555tasks[0].Label = "A\r\nddsclock=1";  // a line break must not make a key
    d.PCA9555tasks[1].Label = "  padded ";
    d.PCA9555tasks[2].Label = "\"quoted\"";
    EememIniData_type back;
    ReadEememIniText(WriteEememIniText("", d), back);
    EXPECT_EQ(back.ddsclock, 175000000);
    // The \r and the \n each become a space, hence two spaces after the A. This is the one text
    // here that does not come back unchanged.
    EXPECT_EQ(back.PCA9555tasks[0].Label, "A  ddsclock=1");
    EXPECT_EQ(back.PCA9555tasks[1].Label, "  padded ");
    EXPECT_EQ(back.PCA9555tasks[2].Label, "\"quoted\"");
}

TEST_F(EememIni, HandEditsAreKept)
{
    // This file differs from what the writer would produce: LF line ends, keys in another order, a
    // comment, and a key and a section the program does not know.
    const std::string hand =
        "; my radio, edited by hand\n"
        "[rfconfig]\n"
        "usboffset=10753000\n"
        "myNote=keep me\n"
        "ddsclock=180000000\n"
        "\n"
        "[MyOwnSection]\n"
        "x=1\n";
    writeFile(path, hand);
    EememIniData_type d;
    ReadEememIni(vale, d);
    EXPECT_EQ(d.ddsclock, 180000000);
    // A small change to one known key, so that the rest of the text can be compared as it was.
    d.ddsclock = 180000123;
    ASSERT_TRUE(WriteEememIni(vale, d));
    const std::string text = readFile(path);
    // An existing file keeps its own line ends; CRLF is for new ones.
    EXPECT_EQ(text.find('\r'), std::string::npos) << "line endings kept";
    // rfind with position 0 matches only at the very start, so 0 means that the text begins this
    // way. ddsclock is changed where it stood, after usboffset, and the absent lsboffset is added
    // behind the section's last line.
    EXPECT_EQ(text.rfind("; my radio, edited by hand\n[rfconfig]\nusboffset=10753000\n"
                         "myNote=keep me\nddsclock=180000123\nlsboffset=10751000\n",
                         0),
              0u)
        << text;
    // The blank line still stands directly before the user's section, so the added keys went in
    // above it.
    EXPECT_NE(text.find("\n\n[MyOwnSection]\nx=1\n"), std::string::npos) << text;
}

TEST_F(EememIni, AFileThatCannotBeWrittenSaysSoAndStaysAsItWas)
{
    EememIniData_type d;
    ReadEememIniText("", d);
    // The directory itself does not exist, and the writer must report that instead of creating it.
    const std::string missing = vale + "/not-there";
    EXPECT_FALSE(WriteEememIni(missing, d));
    // An assertion that ends the test, because the next line indexes the first message.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_EQ(messages.lastText(), "Unable to write to " + eememIniPath(missing));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A change through UpdateEememIni keeps what was edited in the file meanwhile.
    writeFile(path, "[rfconfig]\r\nlsboffset=10751111\r\n");
    // The change is given as a function so that it can be applied to what the file holds now, not
    // to the caller's older image.
    ASSERT_TRUE(UpdateEememIni(vale, d, [](EememIniData_type& x) { x.ddsclock = 176000000; }));
    EememIniData_type back;
    ReadEememIni(vale, back);
    EXPECT_EQ(back.lsboffset, 10751111);
    EXPECT_EQ(back.ddsclock, 176000000);
    // The caller's image ends up equal to the file, so d has taken over the edited lsboffset as
    // well as its own change.
    EXPECT_EQ(d, back);
}

// A file that is there but cannot be read is named with its reason: the image keeps
// what it had (no defaults in its place) and the writer does not replace the file.
TEST_F(EememIni, AFileThatCannotBeReadLeavesTheImageAndIsNotReplaced)
{
    // make runs inside the loop, once path has been cleared, because all cases use the same path.
    struct Case {
        const char* name;
        std::function<void()> make;  // puts it at path
        std::string reason;  // the system's words are in the user's language
    };
    // Opening a FIFO for reading normally waits for a writer, so a reader that did not look at the
    // kind of file first could hang here. The padded file starts with a valid ddsclock, which
    // shows that an oversized file is refused whole and not read up to the cap.
    std::vector<Case> cases = {
        {"a folder", [&] { std::filesystem::create_directory(path); }, "it is not a file"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "it is not a file"},
        {"a valid file padded past the cap",
         [&] {
             writeFile(path, "[rfconfig]\r\nddsclock=180000000\r\n" +
                                 std::string(IniFileMax, ';') + "\r\n");
         },
         "it is larger than 262144 bytes"},
        {"a symlink loop", [&] { std::filesystem::create_symlink(path, path); }, std::strerror(ELOOP)},
    };
    if (::geteuid() != 0)  // root reads whatever the permissions say
        cases.push_back({"no permission",
                         [&] {
                             writeFile(path, "[rfconfig]\r\nddsclock=180000000\r\n");
                             std::filesystem::permissions(path, std::filesystem::perms::none);
                         },
                         std::strerror(EACCES)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Clears away what the previous case left. The forms taking an error code are needed
        // because path may be missing or a looping link, where the throwing forms would end the
        // test.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path, ec);
        c.make();
        // Only a regular file is opened, as reading the FIFO would block. before stays empty for
        // the folder, the FIFO, the link and the file without permission, and the content check
        // below is then skipped.
        const std::string before = std::filesystem::is_regular_file(path, ec) ? readFile(path) : "";

        EememIniData_type d;
        // 123 is neither the default nor a value from the files, so its survival proves that the
        // image was left alone.
        d.ddsclock = 123;  // what the image held before
        const EememIniRead r = ReadEememIni(vale, d);
        // Being neither read nor missing is a third outcome. Treating it as missing would put
        // defaults in the image and let a later write destroy the user's settings.
        EXPECT_FALSE(r.read());
        EXPECT_FALSE(r.missing());
        EXPECT_EQ(d.ddsclock, 123);
        // The untouched field still has its initial 0; a default would be 10751000.
        EXPECT_EQ(d.lsboffset, 0);
        EXPECT_EQ(r.failureText(), "Cannot read " + path + ": " + c.reason);

        // Drops earlier messages so that lastText can only come from this write.
        messages.clear();
        EXPECT_FALSE(WriteEememIni(vale, d));
        // The writer's message carries the reader's full failure text on its second line, so the
        // user learns why the file was left.
        EXPECT_EQ(messages.lastText(), "Unable to write to " + path + "\r\nCannot read " + path + ": " +
                                           c.reason + ", so it was not replaced.");
        if (!before.empty()) {
            EXPECT_EQ(readFile(path), before);
        }
        // True for the folder case alone: the folder must still be there, and no other case may
        // have turned into one.
        EXPECT_EQ(std::filesystem::is_directory(path, ec), std::string(c.name) == "a folder");
    }
    std::error_code ec;
    // The loop clears up only before a case, so the last one's permissions are given back here,
    // before the temporary directory is removed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, ec);
}

// Values that do not parse keep falling back to their defaults, and are named: the key,
// what the file holds (control bytes shown escaped) and the default used. An empty
// value, like a missing key, is the default without remark.
TEST_F(EememIni, ValuesThatFellBackAreNamed)
{
    // The NUL is added as a string of length one, because a literal holding it would be cut short
    // there. 4294967295 is refused in decimal, although the same bits written as 0xFFFFFFFF would
    // read as -1.
    const std::string text = std::string("[rfconfig]\r\nddsclock=180000000,0\r\nlsboffset=180 000 000\r\n") +
                             "usboffset=1.8e8\r\ncwoffset=4294967295\r\ncwoffsetenable=\r\n" +
                             "[encoderparams]\r\nencoder1=18" + std::string(1, '\0') + "0\r\n" +
                             "[PCA9555tasks]\r\nPCA9555_Task2_Operation=Set_Bits\r\n" +
                             "PCA9555_Task3_Operation=no_action\r\nPCA9555_Task4_Address=0x\r\n";
    EememIniData_type d;
    const std::vector<EememFallback> f = ReadEememIniText(text, d);
    // Each entry holds section, key, the text found and the default used, in the order of the
    // file. The empty cwoffsetenable and the valid "no_action" are absent because neither is a
    // fallback. The NUL literal is split in two so that \0 and the following 0 are not read as one
    // octal escape, and its length of 4 is given to keep the NUL.
    const std::vector<EememFallback> expected = {
        {"rfconfig", "ddsclock", "180000000,0", "175000000"},
        {"rfconfig", "lsboffset", "180 000 000", "10751000"},
        {"rfconfig", "usboffset", "1.8e8", "10753700"},
        {"rfconfig", "cwoffset", "4294967295", "10752350"},
        {"encoderparams", "encoder1", std::string("18\0" "0", 4), "22"},
        {"PCA9555tasks", "PCA9555_Task2_Operation", "Set_Bits", "no_action"},
        {"PCA9555tasks", "PCA9555_Task4_Address", "0x", "1"},
    };
    EXPECT_EQ(f, expected);
    EXPECT_EQ(d.ddsclock, 175000000);
    EXPECT_EQ(d.cwoffsetenable, 0);
    // The NUL prints as \x00 and is followed by the ordinary 0 of the value, which gives 18\x000.
    // The second argument ends each line.
    EXPECT_EQ(eememFallbackLines({expected[0], expected[4]}, "\n"),
              "[rfconfig] ddsclock = \"180000000,0\" -> 175000000\n"
              "[encoderparams] encoder1 = \"18\\x000\" -> 22\n");
    // A long value is cut to its first 40 characters and marked with dots, so one bad line cannot
    // flood the message.
    EXPECT_EQ(eememFallbackLines({{"s", "k", std::string(50, '9'), "0"}}, ""),
              "[s] k = \"" + std::string(40, '9') + "...\" -> 0");

    // Through the file as well.
    writeFile(path, text);
    EememIniData_type fromFile;
    const EememIniRead r = ReadEememIni(vale, fromFile);
    // Fallbacks do not make the read a failure: the file counts as read and the list travels with
    // the result.
    EXPECT_TRUE(r.read());
    EXPECT_EQ(r.fallbacks, expected);
}

// A byte-order mark before the first section header and CR-only line ends no longer
// lose the section, or the whole file, to the defaults.
TEST_F(EememIni, AByteOrderMarkAndCrOnlyLinesAreRead)
{
    // The first text has the mark and CRLF, the second has no \n at all, so splitting at \n would
    // see it as a single line.
    for (const std::string& text : {std::string("\xEF\xBB\xBF[rfconfig]\r\nddsclock=180000000\r\n"),
                                    std::string("[rfconfig]\rddsclock=180000000\r[RTC]\rLocalTimeOffset=5.5\r")}) {
        writeFile(path, text);
        EememIniData_type d;
        const EememIniRead r = ReadEememIni(vale, d);
        // An unrecognised header or line would not necessarily be named as a fallback, so the
        // value itself is checked too.
        EXPECT_TRUE(r.fallbacks.empty());
        EXPECT_EQ(d.ddsclock, 180000000) << text;
        ASSERT_TRUE(WriteEememIni(vale, d));
        // Twenty bytes reach past the first line end in both texts: the mark, header and CRLF take
        // 15, and the header and CR take 11.
        EXPECT_EQ(readFile(path).substr(0, 20), text.substr(0, 20));  // the mark, the line ends kept
        EememIniData_type back;
        ReadEememIni(vale, back);
        EXPECT_EQ(back, d);
    }
}

// Tests the number parser alone, at the edges that the file tests rely on.
TEST(EememIniNumbers, ParseIniInt)
{
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Both ends of the int32_t range are accepted. A sign may precede a decimal number but "-0x10"
    // is refused, and 0x123456789 has nine digits where 32 bits hold eight. The whole text must be
    // a number, so "1.5" fails instead of giving 1.
    const Case cases[] = {{"0", true, 0},           {"-2147483648", true, INT32_MIN},
                          {"2147483647", true, INT32_MAX}, {"+7", true, 7},
                          {"0x7fffffff", true, INT32_MAX}, {"0X10", true, 16},
                          {"0x123456789", false, 0}, {"-0x10", false, 0},
                          {"", false, 0},            {"-", false, 0},
                          {"1.5", false, 0},         {"0xG", false, 0}};
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(parseIniInt(c.text, v), c.ok) << c.text;
        // After a refusal only the result is checked; the test sets no rule for what v then holds.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}
