// tarvik-cli memories: list, export and import over a Vale folder's QueltaEemem.ini,
// with the user's own lines kept and nothing written from a file that is refused.
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "app/cli.h"
#include "common/runtime.h"
#include "core/eemem_ini.h"
#include "memories/memory_csv.h"

using namespace tarvik;

namespace {

// Each test gets its own temporary directory as the Vale folder and calls runCli in-process, so
// exit status, output and error text can all be checked without a separate program.
class MemoriesCli : public ::testing::Test {
protected:
    // Both strings are cleared first, so out and err only ever hold the text of the latest
    // command. Check them before calling run again.
    int run(std::vector<std::string> args)
    {
        out.clear();
        err.clear();
        return runCli(args, out, err);
    }
    static std::string readFile(const std::string& path)
    {
        // Binary mode on both sides keeps \r\n and \n as they are, so comparisons are byte for
        // byte.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void writeFile(const std::string& path, const std::string& text)
    {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next command reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }

    VirtualClock clock;
    RecordingMessages messages;
    // Members are built in declaration order: rt needs clock and messages before it, just as vale
    // needs dir, and ini needs vale.
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    std::string vale = dir.path().toStdString();
    std::string ini = eememIniPath(vale);
    std::string out, err;
};

// A file as a user keeps it: a comment, a key of their own, slots edited by hand.
const char* const HandEdited =
    "; my rig\r\n"
    "[rfconfig]\r\nddsclock=180000000\r\nmynote=keep me\r\n"
    "[vfo]\r\nVFO3Freq=3573000\r\nVFO3Mode=7\r\n";

}  // namespace

TEST_F(MemoriesCli, ListShowsEverySlotWithItsMarks)
{
    writeFile(ini, HandEdited);
    ASSERT_EQ(run({"memories", "list", "--vale", vale}), 0) << err;
    std::istringstream lines(out);
    std::string line;
    int n = 0;
    std::string vfo3;
    while (std::getline(lines, line)) {
        ++n;
        // The trailing space ends the slot id, and rfind from position 0 matches only at the start
        // of the line.
        if (line.rfind("vfo.3 ", 0) == 0) vfo3 = line;
    }
    // One heading line, then one line per slot.
    EXPECT_EQ(n, 1 + 62);
    EXPECT_NE(vfo3.find("3.573000  7"), std::string::npos) << vfo3;
    EXPECT_NE(vfo3.find("? mode 7 is not one the program knows"), std::string::npos) << vfo3;
    // HandEdited says nothing about mem67, so this row shows defaults.
    EXPECT_NE(out.find("mem67.1        M67-1        5.000000  USB  Wide   Best IP3 Green\n"), std::string::npos) << out;
}

TEST_F(MemoriesCli, ExportThenImportElsewhereKeepsTheUsersLines)
{
    writeFile(ini, HandEdited);
    const std::string csv = path("mem.csv");
    ASSERT_EQ(run({"memories", "export", "--csv", csv, "--chirp", "--vale", vale}), 0) << err;
    EXPECT_EQ(out, "62 slots written to " + csv + " in CHIRP's CSV layout\n");
    EememIniData_type d;
    ReadEememIni(vale, d);
    EXPECT_EQ(readFile(csv), exportMemoriesCsv(d, MemoryCsvFormat::Chirp));

    QTemporaryDir other;
    const std::string vale2 = other.path().toStdString();
    // Mem6761Freq must be overwritten by the import, while the [Dravel] and [own] entries must
    // survive it. With no ddsclock here, the default of 175000000 is expected below, not the
    // 180000000 of the first folder.
    const std::string theirs = "[mem67]\nMem6761Freq=7000000\n[Dravel]\nIniDravel_MixerDAC=1234\n[own]\nx=1\n";
    writeFile(eememIniPath(vale2), theirs);
    ASSERT_EQ(run({"memories", "import", csv, "--vale", vale2}), 0) << err;
    EXPECT_EQ(out.substr(0, out.find('\n')), "62 slots from " + csv + " written to " + eememIniPath(vale2));
    EXPECT_NE(out.find("line 59: Comment mode: mode 7 is not one the program knows"), std::string::npos) << out;
    EememIniData_type e;
    ReadEememIni(vale2, e);
    for (int i = 0; i < FmSlotCount; ++i) EXPECT_EQ(fmSlot(e, i), fmSlot(d, i)) << fmSlots()[size_t(i)].id;
    EXPECT_EQ(e.MixerDAC, 1234) << "keys other than the slots keep the file's values";
    EXPECT_EQ(e.ddsclock, 175000000) << "the first folder's clock did not travel";
    const std::string text = readFile(eememIniPath(vale2));
    // The foreign section also keeps its bare \n line endings.
    EXPECT_NE(text.find("[own]\nx=1\n"), std::string::npos) << text;

    ASSERT_EQ(run({"memories", "export", "--csv", csv, "--vale", vale2}), 0) << err;
    EXPECT_EQ(readFile(csv), exportMemoriesCsv(e, MemoryCsvFormat::Plain));
}

TEST_F(MemoriesCli, ARefusedFileWritesNothing)
{
    writeFile(ini, HandEdited);
    const std::string before = readFile(ini);
    const std::string bad = path("bad.csv");
    writeFile(bad, "Slot;Frequency (MHz);Mode\r\nmem67.1;7,074;USB\r\nmem67.2;70;USB\r\nmem67.1;7;LSB\r\n");
    EXPECT_EQ(run({"memories", "import", bad, "--vale", vale}), 1);
    EXPECT_EQ(err, bad + ": nothing was written to QueltaEemem.ini\n"
                         "line 3: Frequency (MHz): 70.000000 MHz is outside 1.8 to 54 MHz\n"
                         "line 4: M67-1 is already given on line 2\n");
    EXPECT_EQ(readFile(ini), before);

    // Ten megabytes is no memory list: refused before it is read.
    const std::string big = path("big.csv");
    {
        // The inner block closes the stream before the import. Its 18-byte rows add up to about 10
        // MiB, ten times the limit.
        std::ofstream f(big, std::ios::binary);
        const std::string row = "mem67.1,7.074,USB\n";
        f << "Slot,Frequency,Mode\n";
        for (size_t n = 0; n < 10 * 1024 * 1024 / row.size(); ++n) f << row;
    }
    EXPECT_EQ(run({"memories", "import", big, "--vale", vale}), 1);
    EXPECT_NE(err.find("it is larger than 1048576 bytes"), std::string::npos) << err;
    EXPECT_EQ(readFile(ini), before);
}

TEST_F(MemoriesCli, AnIniThatCannotBeReadIsNeverReplaced)
{
    // A folder where the file should be: it cannot be read, and no defaults stand in.
    std::filesystem::create_directory(ini);
    const std::string csv = path("one.csv");
    // The CSV is valid, so only the unreadable ini can make the import fail.
    writeFile(csv, "Slot,Frequency (MHz)\nmem67.1,7.074\n");
    EXPECT_EQ(run({"memories", "import", csv, "--vale", vale}), 1);
    EXPECT_EQ(err, "Cannot read " + ini + ": it is not a file\nNothing was written.\n");
    EXPECT_TRUE(std::filesystem::is_directory(ini));
    EXPECT_EQ(run({"memories", "list", "--vale", vale}), 1);
    EXPECT_EQ(run({"memories", "export", "--csv", csv, "--vale", vale}), 1);
    // The failed export left the existing CSV untouched instead of truncating it.
    EXPECT_EQ(readFile(csv), "Slot,Frequency (MHz)\nmem67.1,7.074\n");

    // Status 2 marks a bad command line, such as a missing file name or folder; status 1 above
    // marks a command that could not be carried out.
    EXPECT_EQ(run({"memories", "import", "--vale", vale}), 2);
    EXPECT_EQ(run({"memories", "list", "--vale", path("nowhere")}), 2);
    EXPECT_EQ(err, "Cannot find your Vale folder :  " + path("nowhere") + "\n");
}

TEST_F(MemoriesCli, TuneWithTheDdsPanelsCommands)
{
    writeFile(ini, HandEdited);
    // The tune and the later dds status are separate runs; this state file is what lets the second
    // see the frequency set by the first.
    const std::string state = path("board.json");
    const std::vector<std::string> sim = {"--simulate", "--sim-state", state};
    // args is a copy, and the simulator options go in front of the command word.
    auto with = [&sim](std::vector<std::string> args) {
        args.insert(args.begin(), sim.begin(), sim.end());
        return args;
    };
#ifdef TARVIK_HAVE_TRXPANEL
    ASSERT_EQ(run(with({"memories", "tune", "mem69", "6", "--vale", vale})), 0) << err;
    EXPECT_EQ(out, "M69-6: VFO A  17.550.000  USB\n");
    ASSERT_EQ(run(with({"dds", "status"})), 0) << err;
    // Only the first line is searched, and the frequency must start at column 7.
    EXPECT_EQ(out.substr(0, out.find('\n')).find("17.550.000  USB"), 7u) << out;

    // For bandcw the slot is picked by its band, 40, not by a running number as in mem69.
    ASSERT_EQ(run(with({"memories", "tune", "bandcw", "40", "--vale", vale})), 0) << err;
    EXPECT_EQ(out, "CW 40m: VFO A  7.020.000  CWL\n");
#else
    // A build without the transceiver panel has nothing to tune with, and says so.
    EXPECT_EQ(run(with({"memories", "tune", "mem69", "6", "--vale", vale})), 1);
    EXPECT_EQ(err, "This build has no transceiver panel to tune with.\n");
#endif

    // VFO 3 holds a mode without a name: nothing is sent.
    EXPECT_EQ(run(with({"memories", "tune", "vfo", "3", "--vale", vale})), 1);
    // The frequency is in range, so mode 7 alone causes the refusal. This check stands outside the
    // #ifdef: the slot is judged before a missing panel is reported.
    EXPECT_EQ(err, "VFO 3 holds 3.573000 MHz 7: only 1.8 to 54 MHz in LSB, USB, CWL or CWH can be tuned. "
                   "Nothing was sent.\n");
    // A slot argument that cannot be resolved gives 2, unlike the existing but untunable VFO 3,
    // which gives 1.
    EXPECT_EQ(run(with({"memories", "tune", "mem61", "1", "--vale", vale})), 2);
    EXPECT_EQ(run(with({"memories", "tune", "vfo", "--vale", vale})), 2);
}
