// The word processor no one here wrote (LibreOffice, headless; scripts/install-deps.sh
// installs it) as the other side of the RTF layer: what Tarvik saves, it reads with the
// same content and look, and what it writes back, Tarvik reads with the same look.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include "reports/rtf_document.h"
#include "reports/rtf_qt.h"
#include "tests/reports/summary_fixture.h"

using namespace tarvik;

namespace {

// Sends documents through a headless soffice process and checks what comes back. The fixture finds
// the program in SetUp, write puts bytes into a temporary folder, and convert runs one process for
// one file and returns the path of its output. The first test loads and saves the summary, then
// compares the table in the exported plain text number by number. The second builds a document
// with a cursor, has it saved again as RTF, and compares what rtf::read makes of the result.
// Inputs, outputs, the profile and HOME share the fixture's temporary folder, which is new for
// each test and removed with it.
class WordProcessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        soffice = QStandardPaths::findExecutable("soffice");
        // A fatal failure in SetUp keeps the test body from running, so convert does not start a
        // process with an empty program name.
        ASSERT_FALSE(soffice.isEmpty()) << "soffice is missing: run scripts/install-deps.sh";
    }

    // Converts one file in a profile of the test's own; returns the converted file.
    QString convert(const QString& file, const QString& target, const QString& extension)
    {
        QProcess p;
        // The copy of the system environment keeps PATH and the rest; HOME alone is replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", temp.path());
        p.setProcessEnvironment(env);
        // With a profile of its own the process neither reads the user's settings nor hands the
        // file to an office instance that is already open. The separate out folder matters when
        // RTF is converted to RTF: the output has the same name as the input.
        p.start(soffice, {"--headless", "--norestore", "-env:UserInstallation=file://" + temp.path() + "/profile",
                          "--convert-to", target, "--outdir", temp.path() + "/out", file});
        // The limit is 240000 ms, four minutes. The checks here are EXPECT because a fatal ASSERT
        // cannot be used in a function that returns a value; after a timeout the existence check
        // below still runs and prints the error output.
        EXPECT_TRUE(p.waitForFinished(240000)) << "the word processor did not finish";
        // The converter picks the output name itself: "summary.rtf" with extension "txt" becomes
        // out/summary.txt. The extension passed in must therefore fit the target filter.
        const QString out = temp.path() + "/out/" + QFileInfo(file).completeBaseName() + "." + extension;
        EXPECT_TRUE(QFile::exists(out)) << p.readAllStandardError().toStdString();
        return out;
    }

    // The file object closes on return, so the bytes are flushed before a caller gives the path to
    // another process.
    QString write(const QString& name, const std::string& bytes)
    {
        const QString path = temp.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }

    QString soffice;
    QTemporaryDir temp;
};

// Joins the runs in UTF-16 and converts to UTF-8 once, so a surrogate pair split between two runs
// still becomes one character.
std::string paragraphText(const rtf::Paragraph& p)
{
    std::u16string s;
    for (const rtf::Run& r : p.runs) s += r.text;
    return QString::fromStdU16String(s).toStdString();
}

}  // namespace

// A summary loaded and saved by Tarvik, as text in the word processor: every number of
// the table, each row in its order.
TEST_F(WordProcessor, SummarySavedByTarvikKeepsEveryNumberOfTheTable)
{
    const test::SummaryValues v;
    QTextDocument doc;
    ASSERT_TRUE(rtf::loadRtf(test::summaryRtf(v), doc).ok);
    const QString saved = write("summary.rtf", rtf::saveRtf(doc));

    QFile f(convert(saved, "txt:Text", "txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QChar(0xFEFF));
    // The text export keeps runs of blanks by putting six-per-em spaces between them.
    text.remove(QChar(0x2006));
    EXPECT_TRUE(text.contains("Quelta SWR calibration summary"));
    EXPECT_TRUE(text.contains("Forward full scale watts  =  150.00"));
    EXPECT_TRUE(text.contains("Reflected full scale watts  =  30.00"));
    EXPECT_TRUE(text.contains("Reflected mismatch seconds  =  6.0"));

    const QStringList lines = text.split(QRegularExpression("\r?\n"));
    // Takes a decimal fraction as part of its number: "12.5" is one match, not two.
    const QRegularExpression number("[0-9]+(\\.[0-9]+)?");
    for (int i = 0; i < 32; ++i) {
        const std::vector<std::string> want = {
            std::to_string(v.fwdAdc[i]), test::fixed(v.fwdWatts[i], 1), std::to_string(v.refAdc[i]),
            test::fixed(v.refWatts[i], 1), std::to_string(32 * i), test::fixed(v.fwdNorm[i], 1),
            test::fixed(v.refNorm[i], 1)};
        const QString* row = nullptr;
        // The blank after the first number keeps "12" from matching a line that starts with "120".
        // There is no break, so the last matching line is the one compared.
        for (const QString& l : lines)
            if (l.startsWith(QString::fromStdString(want[0]) + " ")) row = &l;
        ASSERT_NE(row, nullptr) << "row " << i + 1;
        std::vector<std::string> got;
        for (auto m = number.globalMatch(*row); m.hasNext();) got.push_back(m.next().captured().toStdString());
        // Comparing whole vectors checks count and order too: a lost, extra or swapped column
        // fails even if the other values are right.
        EXPECT_EQ(got, want) << "row " << i + 1 << ": " << row->toStdString();
    }
}

// A document with every attribute, written by Tarvik, saved again by the word processor
// as RTF, and read by Tarvik: the same look both ways.
TEST_F(WordProcessor, AttributesSurviveTheWordProcessorBothWays)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({"Liberation Sans"});
    plain.setFontPointSize(11);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // A new document already holds one empty block. Formatting that block, rather than inserting
    // another, keeps an empty paragraph from standing before the title.
    c.setBlockFormat(centred);
    QTextCharFormat title = plain;
    title.setFontFamilies({"Liberation Serif"});
    title.setFontPointSize(16);
    title.setFontWeight(QFont::Bold);
    c.insertText("Centred title", title);

    // The explicit empty block format ends the centring; insertBlock without arguments would carry
    // it on.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextCharFormat italic = plain, underline = plain, coloured = plain;
    italic.setFontItalic(true);
    underline.setFontUnderline(true);
    coloured.setForeground(QColor(0, 128, 64));
    c.insertText("one ", plain);
    c.insertText("slanted", italic);
    c.insertText(" two ", plain);
    c.insertText("lined", underline);
    c.insertText(" three ", plain);
    c.insertText("green", coloured);

    QTextBlockFormat indented;
    indented.setLeftMargin(96);  // one inch: 1440 twips
    // A pixel is 1/96 inch here, which is 15 twips, so the tab at 192 is expected back as 2880.
    indented.setTabPositions({QTextOption::Tab(192, QTextOption::LeftTab)});
    c.insertBlock(indented, plain);
    c.insertText(QString::fromUtf8("Ünïcödé Ω ж €\tafter tab"), plain);

    c.insertBlock(QTextBlockFormat(), plain);
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    c.createList(lf);
    c.insertText("first item", plain);
    // Without a format argument the new block inherits the list, so both items belong to one list.
    // The fresh block format two lines on is what leaves it.
    c.insertBlock();
    c.insertText("second item", plain);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText("after the list", plain);

    const QString mine = write("attributes.rtf", rtf::saveRtf(doc));
    QFile f(convert(mine, "rtf:Rich Text Format", "rtf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const rtf::ReadResult r = rtf::read(f.readAll().toStdString());
    ASSERT_FALSE(r.unbalanced);
    const rtf::Document& d = r.doc;
    // Matches the start of a paragraph, not any place in it, and returns a pointer into r.doc,
    // good as long as r lives.
    auto find = [&d](const char* start) -> const rtf::Paragraph* {
        for (const rtf::Paragraph& p : d.paragraphs)
            if (paragraphText(p).rfind(start, 0) == 0) return &p;
        return nullptr;
    };
    auto runOf = [](const rtf::Paragraph& p, const char* text) -> const rtf::Run* {
        for (const rtf::Run& run : p.runs)
            if (QString::fromStdU16String(run.text).contains(QString::fromUtf8(text))) return &run;
        return nullptr;
    };

    const rtf::Paragraph* t = find("Centred title");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format.align, rtf::Align::Center);
    EXPECT_TRUE(t->runs[0].format.bold);
    // RTF counts font sizes in half points: 16 pt is 32 here, and the 11 pt body text below is 22.
    EXPECT_EQ(t->runs[0].format.halfPoints, 32);
    // Runs hold a font number, not a name. The word processor may number its font table
    // differently, so the comparison goes through the document's table; colours are looked up in
    // the same way.
    EXPECT_EQ(d.font(t->runs[0].format.font)->name, "Liberation Serif");

    const rtf::Paragraph* styles = find("one slanted");
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(paragraphText(*styles), "one slanted two lined three green");
    ASSERT_NE(runOf(*styles, "slanted"), nullptr);
    EXPECT_TRUE(runOf(*styles, "slanted")->format.italic);
    EXPECT_TRUE(runOf(*styles, "lined")->format.underline);
    EXPECT_FALSE(runOf(*styles, "one")->format.italic);
    EXPECT_EQ(d.colour(runOf(*styles, "green")->format.colour), (rtf::Colour{0, 128, 64}));
    EXPECT_EQ(runOf(*styles, "one")->format.halfPoints, 22);
    EXPECT_EQ(d.font(runOf(*styles, "one")->format.font)->name, "Liberation Sans");

    const rtf::Paragraph* unicode = find("Ünïcödé");
    ASSERT_NE(unicode, nullptr);
    EXPECT_EQ(paragraphText(*unicode), "Ünïcödé Ω ж €\tafter tab");
    EXPECT_EQ(unicode->format.leftTw, 1440);
    ASSERT_FALSE(unicode->format.tabs.empty());
    EXPECT_EQ(unicode->format.tabs[0].twips, 2880);

    const rtf::Paragraph* first = find("first item");
    const rtf::Paragraph* second = find("second item");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->format.list, rtf::ListKind::Bullet);
    EXPECT_EQ(second->format.list, rtf::ListKind::Bullet);
    EXPECT_EQ(find("after the list")->format.list, rtf::ListKind::None);

    // And into a QTextDocument as the window shows it: one list of two items.
    QTextDocument shown;
    rtf::toQTextDocument(d, shown);
    // Positions in the plain text equal document positions in this document, so the index found
    // can go straight to findBlock.
    const QTextBlock item = shown.findBlock(shown.toPlainText().indexOf("first item"));
    ASSERT_NE(item.textList(), nullptr);
    EXPECT_EQ(item.textList()->count(), 2);
}
