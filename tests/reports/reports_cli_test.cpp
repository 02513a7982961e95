// tarvik-cli rtf-text: the text of a document as the report window's reader sees it.
#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/cli.h"
#include "common/runtime.h"
#include "tests/reports/summary_fixture.h"

using namespace tarvik;

// Runs the command in-process with separate output and error strings, so the exit code, the text
// and the exact message are all checked.
TEST(ReportsCli, RtfTextPrintsOneParagraphALineAndRefusesOtherFiles)
{
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt{clock, messages};
    QTemporaryDir dir;
    const std::string rtf = dir.filePath("summary.rtf").toStdString();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before runCli opens it.
    std::ofstream(rtf, std::ios::binary) << test::summaryRtf(test::SummaryValues());
    std::string out, err;
    EXPECT_EQ(runCli({"--simulate", "rtf-text", rtf}, out, err), 0) << err;
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test.
    EXPECT_EQ(out.rfind("Quelta SWR calibration summary     23/12/2004\n\n", 0), 0u) << out;
    EXPECT_NE(out.find("\n17    \t\t0.3    \t\t11    \t\t0.1    \t\t0    \t\t0.2    \t\t0.1\n"), std::string::npos);
    EXPECT_TRUE(err.empty());

    const std::string text = dir.filePath("notes.txt").toStdString();
    std::ofstream(text) << "plain words";
    out.clear();
    EXPECT_EQ(runCli({"--simulate", "rtf-text", text}, out, err), 1);
    EXPECT_EQ(err, text + " is not a rich-text (RTF) document.\n");
    // Only the exit code is checked: err was not cleared after the previous refusal.
    EXPECT_EQ(runCli({"--simulate", "rtf-text", dir.filePath("missing.rtf").toStdString()}, out, err), 1);

    // What the report window refuses unread is refused here too: a FIFO would never end.
    const std::string fifo = dir.filePath("pipe.rtf").toStdString();
    // Opening a FIFO for reading normally blocks until a writer appears, so a lost check would
    // hang here, not fail.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    err.clear();
    EXPECT_EQ(runCli({"--simulate", "rtf-text", fifo}, out, err), 1);
    EXPECT_EQ(err, "Cannot read " + fifo + ": it is not a file\n");
}
