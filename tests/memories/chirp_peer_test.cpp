// Our CHIRP CSV against CHIRP itself: Debian's chirp package carries its generic CSV
// driver (chirp.drivers.generic_csv.CSVRadio), which runs without a display under
// Debian's /usr/bin/python3. CHIRP reads our export, CHIRP's rewrite of it comes back
// unchanged, and a file CHIRP wrote from its own memories imports.
//
// Without the peer the tests are skipped with the reason; scripts/install-deps.sh
// installs it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "core/eemem_ini.h"
#include "memories/memory_csv.h"

using namespace tarvik;

namespace {

const char* const Python = "/usr/bin/python3";

// Debian 12's driver opens files with mode "rU", which Python 3.11 refuses: the mode
// is mended around the driver (the peer's fault, not the file's).
const char* const Script = R"PY(
import builtins, json, sys
_open = builtins.open
builtins.open = lambda f, mode="r", *a, **k: _open(f, mode.replace("U", ""), *a, **k)
from chirp import chirp_common
from chirp.drivers import generic_csv

cmd = sys.argv[1]
if cmd == "probe":
    print("ok")
elif cmd == "read":
    r = generic_csv.CSVRadio(sys.argv[2])
    mems = [[m.number, m.name, m.freq, m.mode, m.duplex, m.comment]
            for m in r.get_memories() if not m.empty]
    print(json.dumps({"errors": r.errors, "memories": mems}))
elif cmd == "resave":
    generic_csv.CSVRadio(sys.argv[2]).save(sys.argv[3])
elif cmd == "write":
    r = generic_csv.CSVRadio(None)
    r.erase_memory(0)  # a new CSV radio starts with one memory of its own
    for number, freq, mode, name, comment in json.loads(sys.argv[3]):
        m = chirp_common.Memory()
        m.number, m.freq, m.mode, m.name, m.comment = number, freq, mode, name, comment
        r.set_memory(m)
    r.save(sys.argv[2])
)PY";

class ChirpPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(Python))
            GTEST_SKIP() << "CHIRP peer missing: " << Python
                         << " is not installed (scripts/install-deps.sh installs chirp)";
        std::ofstream(script) << Script;
        std::string output;
        if (!chirp({"probe"}, output) || output != "ok\n")
            GTEST_SKIP() << "CHIRP peer missing: " << Python
                         << " cannot import chirp.drivers.generic_csv (Debian's chirp package; "
                            "scripts/install-deps.sh installs it): "
                         << output;
    }
    bool chirp(const QStringList& args, std::string& output)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Python, QStringList{QString::fromStdString(script)} + args);
        const bool done = p.waitForFinished(60000);
        output = p.readAll().toStdString();
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    static std::string readFile(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    QTemporaryDir dir;
    std::string script = dir.filePath("peer.py").toStdString();
};

EememIniData_type sample()
{
    EememIniData_type d;
    ReadEememIniText("", d);
    d.mem67[0] = {7074000, 1, 1, 0, 2};
    d.mem69[5] = {10136000, 3, 0, 1, 3};
    d.vfo[2] = {500000, 7, 2, 0, 0};  // codes without a name, outside the receiver's range
    return d;
}

}  // namespace

TEST_F(ChirpPeer, ReadsOurExportAndGivesItBackUnchanged)
{
    const EememIniData_type d = sample();
    const std::string ours = path("tarvik.csv");
    std::ofstream(ours, std::ios::binary) << exportMemoriesCsv(d, MemoryCsvFormat::Chirp);

    std::string output;
    ASSERT_TRUE(chirp({"read", QString::fromStdString(ours)}, output)) << output;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
    EXPECT_TRUE(o["errors"].toArray().isEmpty()) << output;
    const QJsonArray mems = o["memories"].toArray();
    ASSERT_EQ(mems.size(), FmSlotCount) << output;
    for (const QJsonValue& v : mems) {
        const QJsonArray m = v.toArray();
        const int location = m[0].toInt();
        const int i = slotOfChirpLocation(location);
        ASSERT_GE(i, 0) << location;
        const FmSlot& s = fmSlot(d, i);
        SCOPED_TRACE(fmSlots()[size_t(i)].id);
        EXPECT_EQ(m[1].toString().toStdString(), fmSlots()[size_t(i)].label);
        EXPECT_EQ(m[2].toInteger(), s.Freq);
        const char* mode = chirpModeName(s.Mode);
        EXPECT_EQ(m[3].toString().toStdString(), mode ? mode : "Auto");
        EXPECT_EQ(m[4].toString().toStdString(), "");
        EXPECT_NE(m[5].toString().toStdString().find("ip3=" + std::to_string(s.IP3)), std::string::npos);
    }
    // Spot checks of the mapping: channel 1 is M67-1, CWH is CHIRP's CW.
    EXPECT_EQ(mems[0].toArray()[2].toInteger(), 7074000);
    EXPECT_EQ(mems[17].toArray()[3].toString(), "CW");
    EXPECT_EQ(mems[57].toArray()[5].toString(), "filter=2 ip3=0 colour=0 mode=7");

    // CHIRP's own rewrite of our file imports to the same 62 slots.
    const std::string rewritten = path("rewritten.csv");
    ASSERT_TRUE(chirp({"resave", QString::fromStdString(ours), QString::fromStdString(rewritten)}, output)) << output;
    const EememIniData_type empty{};
    const MemoryImport imp = importMemoriesCsv(readFile(rewritten), [&empty](int i) { return fmSlot(empty, i); });
    ASSERT_TRUE(imp.ok()) << problemText(imp.errors);
    ASSERT_EQ(imp.changes.size(), size_t(FmSlotCount));
    for (const SlotChange& c : imp.changes) EXPECT_EQ(c.value, fmSlot(d, c.index)) << fmSlots()[size_t(c.index)].id;
}

TEST_F(ChirpPeer, ImportsAFileChirpWrote)
{
    // Memories made in CHIRP itself: no comment for some, a filter in another's.
    const std::string theirs = path("chirp.csv");
    std::string output;
    ASSERT_TRUE(chirp({"write", QString::fromStdString(theirs),
                       R"([[1, 7074000, "USB", "FT8", ""], [24, 5403500, "CWR", "60m", "filter=1"],
                          [60, 3573000, "LSB", "", "my note"]])"},
                      output))
        << output;
    const EememIniData_type d = sample();
    const MemoryImport imp = importMemoriesCsv(readFile(theirs), [&d](int i) { return fmSlot(d, i); });
    ASSERT_TRUE(imp.ok()) << problemText(imp.errors);
    ASSERT_EQ(imp.changes.size(), 3u);
    EXPECT_EQ(imp.changes[0].index, findFmSlot("mem67.1"));
    EXPECT_EQ(imp.changes[0].value, (FmSlot{7074000, 1, d.mem67[0].Filter, d.mem67[0].IP3, d.mem67[0].Colour}));
    EXPECT_EQ(imp.changes[1].index, findFmSlot("mem60.6"));
    EXPECT_EQ(imp.changes[1].value, (FmSlot{5403500, 2, 1, d.mem60[5].IP3, d.mem60[5].Colour}));
    EXPECT_EQ(imp.changes[2].index, findFmSlot("vfo.5"));
    EXPECT_EQ(imp.changes[2].value.Freq, 3573000);
    EXPECT_EQ(imp.changes[2].value.Mode, 0);
    EXPECT_EQ(imp.lines, (std::vector<int>{2, 3, 4}));
}
