// The report window on a frame of the tests' own: the building sequence, the file
// commands, dropping files, printing a selection, keeping the page layout, handing the
// report to another program, the ruler and the formatting controls.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QThread>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>

#include "core/settings.h"
#include "reports/print_settings.h"
#include "reports/report_editor.h"
#include "reports/report_window.h"
#include "reports/rtf_qt.h"
#include "reports/ruler_widget.h"
#include "tests/reports/summary_fixture.h"
#include "tests/support/controls.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/fake_frame.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;

namespace {

// Drives the report window through its commands and checks the document, the files, the message
// boxes and the settings store. The fixture's SetUp makes a fake frame and fills a ReportDialogs
// with functions that answer from the fixture's fields. A test makes a window, sets fields such as
// nextOpen, nextSave or exportChoice, queues button answers with messages.answerNext, and calls a
// command. loadSummary plays the report builder, and controls are reached by their object names.
// Printing and preview go to PDF files, which pdfText turns back into text.
RtfEditor* editor(const QObject& w) { return control<RtfEditor>(w, "Editor"); }

// A file that cannot be opened reads as empty. The wait for the copied export relies on this while
// the copy does not exist yet.
std::string readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// A failed ASSERT leaves this helper but not the calling test, which goes on with its next line.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Failures are not reported here: without a PDF the result is an empty string. A check that some
// text is absent would then pass, so it needs a check for present text beside it.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Replaces the window's dialogs with functions that read the fixture's fields at the moment they
// are called. A test can therefore change an answer between two commands on the same window.
class ReportWindow : public test::FrameFixture {
protected:
    void SetUp() override
    {
        QDir().mkpath(QString::fromStdString(places.programDataFolder));
        frame = std::make_unique<test::FakeFrame>(usb, *store, places);
        // The places and main settings go into the frame's RegIniData before a window is made,
        // because the window takes its position and size from there.
        ReadCalFormCoords(*store, frame->RegIniData, 1920, 1080);
        ReadMainSettings(*store, frame->RegIniData, places);
        dialogs.openFile = [this](QWidget*, const QString&, bool* readOnly) {
            *readOnly = openReadOnly;
            return nextOpen;
        };
        // Counts the calls, so a test can tell a save that asked for a name from one that went
        // straight to the file.
        dialogs.saveFile = [this](QWidget*, const QString&) {
            ++saveAsked;
            return nextSave;
        };
        // Turns the print into a PDF file and reports the dialog as accepted, so no real printer
        // is needed.
        dialogs.printDialog = [this](QWidget*, QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(dir("printed.pdf"));
            return true;
        };
        dialogs.preSetup = [this](QWidget*, const QString& caption) {
            preSetupCaption = caption;
            return true;
        };
        dialogs.preview = [this](QWidget*, QPrinter& p, ReportPageSetup& setup,
                                 const std::function<void(QPrinter*)>& paint) {
            // Plays the user's changes first, then paints, so the PDF is made with the changed
            // printer and setup. Without the call to paint there would be no preview.pdf to read.
            if (previewChange) previewChange(p, setup);
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(dir("preview.pdf"));
            paint(&p);
        };
        dialogs.fontDialog = [](QWidget*, QFont&) { return false; };
        dialogs.exportDialog = [this](QWidget*, Frame&, const QString&) { return exportChoice; };
        // The standard function is kept here, so the export test starts a real process.
        dialogs.launch = ReportDialogs::standard().launch;
        dialogs.openHelp = [this](const QString& page, int topic) {
            helpPage = page;
            helpTopic = topic;
        };
    }

    // The window has no parent, so the returned pointer alone owns it and it goes away at the end
    // of the test.
    std::unique_ptr<TfrmRtf> makeWindow()
    {
        return std::make_unique<TfrmRtf>(*frame, calSummaryConfig(), nullptr, dialogs);
    }

    // Makes a path inside the temporary folder; nothing is created there.
    QString dir(const QString& name) const { return temp.filePath(name); }

    // Builds the summary into the data file as the builder would.
    void loadSummary(TfrmRtf& w, bool colour = true)
    {
        const std::string dataFile = dir("DATA_101010101.RTF").toStdString();
        // The window supplies the column unit, which the table's indents are multiples of. The
        // builder writes the file and returns true, and the window then loads it.
        w.LoadReport(dataFile, [colour](const std::string& path, int unit, std::string&) {
            QFile f(QString::fromStdString(path));
            if (!f.open(QIODevice::WriteOnly)) return false;
            f.write(QByteArray::fromStdString(test::summaryRtf(test::SummaryValues(), colour, unit)));
            return true;
        });
    }

    std::unique_ptr<test::FakeFrame> frame;
    ReportDialogs dialogs;
    // An empty nextSave stands for a save dialog that was cancelled.
    QString nextOpen, nextSave;
    bool openReadOnly = false;
    int saveAsked = 0;
    QString preSetupCaption;
    std::function<void(QPrinter&, ReportPageSetup&)> previewChange;
    // No value stands for leaving the export dialog with Exit.
    std::optional<ExportLaunch> exportChoice;
    QString helpPage;
    int helpTopic = 0;
};

}  // namespace

TEST_F(ReportWindow, BuildsTheReportLoadsItAndDeletesTheDataFile)
{
    store->writeInt("coordinates", "summformleft", 120);
    store->writeInt("coordinates", "summformtop", 90);
    store->writeInt("coordinates", "summformwidth", 640);
    store->writeInt("coordinates", "summformheight", 700);
    // SetUp has already read the coordinates from the store, so the values just written need a
    // second read before the window is made.
    ReadCalFormCoords(*store, frame->RegIniData, 1920, 1080);
    auto w = makeWindow();
    const std::string dataFile = dir("DATA_101010101.RTF").toStdString();
    bool disabledWhileBuilding = false;
    int unitSeen = 0;
    w->LoadReport(dataFile, [&](const std::string& path, int unit, std::string&) {
        // The state is sampled inside the builder because the controls are disabled just for the
        // length of LoadReport; after it returns they are enabled again, as checked below.
        disabledWhileBuilding = !control<QToolBar>(*w, "ToolBar")->isEnabled()
                                && !control<Ruler>(*w, "ruler")->isEnabled()
                                && !control<QMenu>(*w, "Menu_File")->menuAction()->isEnabled()
                                && !control<QMenu>(*w, "Menu_Edit")->menuAction()->isEnabled();
        unitSeen = unit;
        EXPECT_EQ(path, dataFile);
        writeFile(QString::fromStdString(path), QByteArray::fromStdString(test::summaryRtf(test::SummaryValues())));
        return true;
    });
    EXPECT_TRUE(disabledWhileBuilding);
    EXPECT_EQ(unitSeen, w->columnUnit());
    EXPECT_GT(unitSeen, 20);
    // The data file is a means of handing over the report, so it is gone once loaded and the title
    // says Untitled instead of naming it.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dataFile)));
    EXPECT_TRUE(editor(*w)->toPlainText().startsWith("Quelta SWR calibration summary"));
    EXPECT_EQ(w->windowTitle(), " Quelta SWR - Calibration summary: [ Untitled ]");
    EXPECT_FALSE(editor(*w)->document()->isModified());
    EXPECT_EQ(control<QLabel>(*w, "StatusPane_Left")->text(), "");
    EXPECT_TRUE(control<QToolBar>(*w, "ToolBar")->isEnabled());
    EXPECT_TRUE(control<QMenu>(*w, "Menu_File")->menuAction()->isEnabled());
    EXPECT_EQ(w->pos(), QPoint(120, 90));
    EXPECT_EQ(w->size(), QSize(640, 700));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ReportWindow, BuildingAndLoadingFailuresAreReported)
{
    auto w = makeWindow();
    w->LoadReport(dir("DATA_1.RTF").toStdString(), [](const std::string&, int, std::string& error) {
        error = "disk full";
        return false;
    });
    ASSERT_EQ(messages.shown().size(), 1u);
    // The text is compared whole, so the builder's own "disk full" is not part of it.
    EXPECT_EQ(messages.lastText(), "Error creating RTF file");
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(editor(*w)->toPlainText().isEmpty());
    // The controls must come back after a failure too, or the window would stay unusable.
    EXPECT_TRUE(control<QToolBar>(*w, "ToolBar")->isEnabled());

    // A builder that says it wrote the file but left nothing: four attempts, a short
    // pause between them, then the warning.
    messages.clear();
    const std::string missing = dir("DATA_2.RTF").toStdString();
    // Four attempts have three pauses between them, 300 ms in all. The difference is taken because
    // the clock's total also holds earlier pauses.
    const int64_t before = clock.pausedTotalMs();
    w->LoadReport(missing, [](const std::string&, int, std::string&) { return true; });
    EXPECT_EQ(clock.pausedTotalMs() - before, 300);
    EXPECT_EQ(messages.lastText(), "Data display: Failed to load file " + missing);
}

TEST_F(ReportWindow, SavingAfterTheBuildAsksForANameAndOverwriteNeedsYes)
{
    auto w = makeWindow();
    loadSummary(*w);
    const QString target = dir("summary.rtf");
    // The loaded report has no file name yet, so a plain Save has to go through the save dialog.
    nextSave = target;
    w->FileSave();
    EXPECT_EQ(saveAsked, 1);
    EXPECT_EQ(w->fileName(), target);
    EXPECT_EQ(w->windowTitle(), " Quelta SWR - Calibration summary: [ summary.rtf ]");
    const std::string saved = readAll(target);
    EXPECT_NE(saved.find("Quelta SWR calibration summary"), std::string::npos);

    // Save As onto an existing file: No and Cancel write nothing and keep the name.
    const QString other = dir("other.rtf");
    writeFile(other, "old content");
    nextSave = other;
    // The cursor stands at the start of the document, so the text goes in front of the title and
    // the saved file later holds "changed Quelta".
    editor(*w)->insertPlainText("changed ");
    for (MsgButton answer : {BtnNo, BtnCancel}) {
        messages.answerNext(answer);
        w->FileSaveAs();
        EXPECT_EQ(messages.lastText(), "OK to overwrite " + other.toStdString());
        EXPECT_EQ(messages.shown().back().buttons, BtnYes | BtnNo | BtnCancel);
        EXPECT_EQ(readAll(other), "old content");
        // Refusing to overwrite must leave the window tied to the first file, otherwise the next
        // plain Save would write to the second one without asking.
        EXPECT_EQ(w->fileName(), target);
        EXPECT_EQ(control<QLabel>(*w, "StatusPane_Left")->text(), "Modified");
    }
    messages.answerNext(BtnYes);
    w->FileSaveAs();
    EXPECT_EQ(w->fileName(), other);
    EXPECT_NE(readAll(other).find("changed Quelta"), std::string::npos);
    EXPECT_EQ(control<QLabel>(*w, "StatusPane_Left")->text(), "");

    // Save now goes straight to the file.
    editor(*w)->insertPlainText("again ");
    w->FileSave();
    // The count is one for the first Save, two for the refused Save As, one for the accepted one,
    // and none for the last Save.
    EXPECT_EQ(saveAsked, 4);
    EXPECT_NE(readAll(other).find("changed again Quelta"), std::string::npos);
}

TEST_F(ReportWindow, DroppedFilesOpenOnlyTheFirstAndBadFilesChangeNothing)
{
    auto w = makeWindow();
    const QString a = dir("a.rtf"), b = dir("b.rtf");
    writeFile(a, R"({\rtf1 {\b first} file})");
    writeFile(b, R"({\rtf1 second file})");

    // Dropped on the editor: handed to the window, not pasted as text.
    QMimeData data;
    // Two files are dropped and the first in the list wins; the second drop below has them the
    // other way round.
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    w->show();
    // A text editor is a scroll area and gets its drag events on the viewport, so the events are
    // sent there and not to the editor itself.
    QDragEnterEvent enterEditor(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor(*w)->viewport(), &enterEditor);
    QDropEvent onEditor(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor(*w)->viewport(), &onEditor);
    EXPECT_EQ(editor(*w)->toPlainText(), "first file");
    EXPECT_EQ(w->fileName(), a);

    // Dropped on the window around the editor: the same.
    data.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(a)});
    QDragEnterEvent enterWindow(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &enterWindow);
    QDropEvent onWindow(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &onWindow);
    EXPECT_EQ(editor(*w)->toPlainText(), "second file");
    EXPECT_EQ(w->fileName(), b);

    // A file that is missing, or no text at all: an error, the document as it was (the
    // user said not to save the changes first).
    editor(*w)->insertPlainText("edit ");
    for (const QString& bad : {dir("missing.rtf"), dir("garbage.bin")}) {
        // The length is given because the data begins with a zero byte, where a plain C string
        // would end.
        if (bad.endsWith(".bin")) writeFile(bad, QByteArray("\x00\x01\x02\xff", 4));
        messages.clear();
        nextOpen = bad;
        messages.answerNext(BtnNo);
        w->FileOpen();
        // Two boxes are expected in this order: the question about unsaved changes, answered No,
        // then the error about the file.
        ASSERT_EQ(messages.shown().size(), 2u) << bad.toStdString();
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Question);
        EXPECT_EQ(messages.shown()[1].icon, MsgIcon::Error);
        EXPECT_NE(messages.lastText().find(bad.toStdString()), std::string::npos);
        EXPECT_EQ(w->fileName(), b);
        EXPECT_EQ(editor(*w)->toPlainText(), "edit second file");
        // Answering No gives up the changes only if the new file really opens. After a failure the
        // text is still there and still counts as unsaved.
        EXPECT_TRUE(editor(*w)->document()->isModified());
    }

    // Opened read-only when the box was ticked; a text file as text.
    const QString txt = dir("notes.txt");
    writeFile(txt, "plain notes\nline two");
    nextOpen = txt;
    openReadOnly = true;
    // The failed attempts left the document modified, so the question comes once more.
    messages.answerNext(BtnNo);
    w->FileOpen();
    EXPECT_EQ(editor(*w)->toPlainText(), "plain notes\nline two");
    EXPECT_TRUE(editor(*w)->isReadOnly());
    EXPECT_FALSE(editor(*w)->document()->isModified());
}

// What cannot be opened says why, and the editor keeps what it had.
TEST_F(ReportWindow, FilesThatCannotBeOpenedSayWhy)
{
    auto w = makeWindow();
    editor(*w)->setPlainText("kept");
    const QString big = dir("huge.rtf");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.write("{\\rtf1 x}") > 0);
        ASSERT_TRUE(f.resize(qint64(rtf::MaxFileBytes) + 1));  // sparse: nothing is written
    }
    ASSERT_TRUE(QDir(temp.path()).mkdir("folder"));
    // A FIFO with no writer would hold the window forever: it is refused unread.
    const QString fifo = dir("pipe.rtf");
    test::FifoGuard pipe(fifo.toStdString());
    ASSERT_TRUE(pipe.made());
    const struct {
        QString path;
        std::string why;
    } cases[] = {
        {dir("missing.rtf"), "No such file or directory"},
        {dir("folder"), "file to open is a directory"},
        {big, "the file is larger than 256 MB"},
        {fifo, "it is not a file"},
    };
    // OpenPath is called directly, so no dialog takes part. The reason stands after the path and a
    // colon, and the full stop is added by the message, not by the reason.
    for (const auto& c : cases) {
        messages.clear();
        EXPECT_FALSE(w->OpenPath(c.path));
        EXPECT_EQ(messages.lastText(), "Cannot open " + c.path.toStdString() + ": " + c.why + ".");
        EXPECT_EQ(editor(*w)->toPlainText(), "kept");
    }
    // Asked after the loop, when the pipe has had its turn: opening it must not have blocked.
    EXPECT_FALSE(pipe.hung());
}

TEST_F(ReportWindow, TextBeyondTheEditorsLimitOpensUntitledAndTypingStopsThere)
{
    auto w = makeWindow();
    const QString big = dir("big.rtf");
    QByteArray rtf("{\\rtf1 ");
    // The text is 5000 characters over the limit, and the surplus is cut off on loading.
    rtf += QByteArray(rtf::MaxDocumentChars + 5000, 'x');
    rtf += "}";
    writeFile(big, rtf);
    w->OpenPath(big);
    // A shortened document does not take the file's name. Save therefore asks for one instead of
    // writing the cut text over the complete file.
    EXPECT_EQ(w->fileName(), "Untitled");
    EXPECT_NE(messages.lastText().find("1,000,000"), std::string::npos);
    // characterCount includes the closing paragraph separator that a document has even when empty,
    // hence the minus one.
    EXPECT_EQ(editor(*w)->document()->characterCount() - 1, rtf::MaxDocumentChars);

    QTextCursor c = editor(*w)->textCursor();
    c.movePosition(QTextCursor::End);
    // Two characters are removed from a full document, so there is room for two again: of "abcdef"
    // just "ab" fits, after the remaining x characters.
    c.deletePreviousChar();
    c.deletePreviousChar();
    editor(*w)->setTextCursor(c);
    editor(*w)->insertPlainText("abcdef");
    EXPECT_EQ(editor(*w)->document()->characterCount() - 1, rtf::MaxDocumentChars);
    EXPECT_TRUE(editor(*w)->toPlainText().endsWith("xxab"));
}

TEST_F(ReportWindow, PrintingWithASelectionPrintsOnlyThatPart)
{
    auto w = makeWindow();
    editor(*w)->setPlainText("alpha line\nbravo line\ncharlie line");
    // Block numbers start at 0, so this is the second line; the anchor stays at its start while
    // the cursor moves to its end.
    QTextCursor c(editor(*w)->document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    editor(*w)->setTextCursor(c);
    w->FilePrint();
    const QString text = pdfText(dir("printed.pdf"));
    EXPECT_TRUE(text.contains("bravo line")) << text.toStdString();
    EXPECT_FALSE(text.contains("alpha"));
    EXPECT_FALSE(text.contains("charlie"));
    EXPECT_TRUE(text.contains("Printed by Tarvik"));
    // The page total counts the printed part, not the document it was taken from.
    EXPECT_TRUE(text.contains("Page 1 of 1"));

    // Without a selection, the whole document.
    c.clearSelection();
    editor(*w)->setTextCursor(c);
    w->FilePrint();
    const QString all = pdfText(dir("printed.pdf"));
    EXPECT_TRUE(all.contains("alpha line"));
    EXPECT_TRUE(all.contains("charlie line"));
}

TEST_F(ReportWindow, PrintSetupKeepsTheChangedLayoutOnlyWhenTheUserSaysYes)
{
    auto w = makeWindow();
    loadSummary(*w);
    // The changes land in two places, the margins in the printer's layout and the header switch in
    // the setup. Both have to reach the store.
    previewChange = [](QPrinter& p, ReportPageSetup& setup) {
        p.setPageMargins(QMarginsF(30, 25, 20, 15), QPageLayout::Millimeter);
        setup.showHeader = true;
    };
    messages.answerNext(BtnNo);
    w->FilePrintSetup();
    EXPECT_EQ(preSetupCaption, " Summary builder SUMMARY printing setup");
    EXPECT_EQ(messages.lastText(), "Do you want to save your changes as defaults for this workstation ?");
    // Saving writes the margin keys, so a missing MarginsLeft shows that No wrote nothing.
    EXPECT_FALSE(store->contains("DxSummaryPrinting", "MarginsLeft"));
    EXPECT_TRUE(pdfText(dir("preview.pdf")).contains("Page 1 of"));

    messages.answerNext(BtnYes);
    w->FilePrintSetup();
    PrintSettings_type kept;
    // Reads the store into a fresh record, so the check does not depend on what the window
    // remembers. Margins are kept in thousandths of a millimetre: 30 mm is 30000.
    LoadPrintSettings(*store, "DxSummaryPrinting", kept);
    EXPECT_EQ(kept.MarginsLeft, 30000);
    EXPECT_EQ(kept.MarginsTop, 25000);
    EXPECT_EQ(kept.MarginsRight, 20000);
    EXPECT_EQ(kept.MarginsBottom, 15000);
    EXPECT_TRUE(kept.ShowPageHeader);
    EXPECT_EQ(kept.DMPaper, 9);

    // The next print starts from the kept layout.
    w->PreparePrint();
    EXPECT_NEAR(w->printer().pageLayout().margins(QPageLayout::Millimeter).left(), 30.0, 1e-6);
    EXPECT_TRUE(w->pageSetup().showHeader);
}

// The export writes the report where the dialog said and starts the program without a
// shell: "cp" with paths holding blanks copies the file as it stands.
TEST_F(ReportWindow, OpenInAnotherProgramWritesTheFileAndStartsTheProgram)
{
    auto w = makeWindow();
    loadSummary(*w);
    QDir().mkpath(dir("out folder"));
    SummaryExportFields f;
    f.folder = dir("out folder").toStdString();
    f.file = "Summary.rtf";
    // The command line is the text before, the exported file and the text after, so cp gets the
    // file as its source and the copy as its target.
    f.before = "cp";
    // The quotes keep the path in one piece; its blanks would otherwise split it into several
    // arguments.
    f.after = "\"" + dir("copy of summary.rtf").toStdString() + "\"";
    exportChoice = exportLaunch(f);
    w->OpenInAnotherProgram();
    const QString exported = dir("out folder/Summary.rtf");
    EXPECT_NE(readAll(exported).find("Quelta SWR calibration summary"), std::string::npos);
    const QString copy = dir("copy of summary.rtf");
    // The program runs on its own after the command returns, so the test polls for up to 200 times
    // 25 ms, five seconds, until the copy is as long as the export.
    for (int i = 0; i < 200 && readAll(copy).size() < readAll(exported).size(); ++i) QThread::msleep(25);
    EXPECT_EQ(readAll(copy), readAll(exported));
    EXPECT_TRUE(messages.shown().empty());

    // A program that does not exist is reported.
    f.before = dir("no such program").toStdString();
    exportChoice = exportLaunch(f);
    w->OpenInAnotherProgram();
    EXPECT_NE(messages.lastText().find("Cannot start"), std::string::npos);

    // Leaving the dialog with Exit starts nothing and writes nothing.
    exportChoice.reset();
    // The earlier export is removed first; if the file exists afterwards, the command must have
    // written it.
    QFile::remove(exported);
    w->OpenInAnotherProgram();
    EXPECT_FALSE(QFileInfo::exists(exported));
}

// Dragging the markers sets the paragraph's indents by the ruler's arithmetic.
TEST_F(ReportWindow, DraggingRulerMarkersSetsTheParagraphsIndents)
{
    auto w = makeWindow();
    w->show();
    loadSummary(*w);
    QTextCursor c(editor(*w)->document()->findBlock(editor(*w)->toPlainText().indexOf("fwd adc")));
    editor(*w)->setTextCursor(c);
    // The table's \li 20u and \fi -18u (twips, u the column unit) in points.
    const int u = w->columnUnit();
    const rtf::ParaIndents before = rtf::paragraphIndents(c.block());
    ASSERT_NEAR(before.first, u * 0.1, 0.51);
    ASSERT_NEAR(before.left, u * 0.9, 0.51);
    ASSERT_EQ(before.right, 0);
    EXPECT_EQ(control<RulerMarker>(*w, "LeftInd")->x(), RulerGeometry::leftLeft(before));

    // Drags a marker as the mouse would. toX is in the ruler's coordinates and the events want the
    // marker's, hence mapFromParent. The move event is built by hand so that it carries the left
    // button as held down.
    auto drag = [&](QWidget* marker, int toX) {
        QTest::mousePress(marker, Qt::LeftButton, {}, QPoint(2, 5));
        QMouseEvent move(QEvent::MouseMove, QPointF(marker->mapFromParent(QPoint(toX, marker->y() + 5))),
                         marker->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(marker, &move);
        QTest::mouseRelease(marker, Qt::LeftButton, {}, marker->mapFromParent(QPoint(toX, marker->y() + 5)));
    };

    // Left indent: (left + 5 - 6) * 3/4 - first, with the marker centred under x = 100.
    drag(control<RulerMarker>(*w, "LeftInd"), 100);
    rtf::ParaIndents now = rtf::paragraphIndents(editor(*w)->textCursor().block());
    EXPECT_EQ(now, (rtf::ParaIndents{before.first, (95 + 5 - 6) * 3 / 4 - before.first, 0}));
    EXPECT_EQ(control<RulerMarker>(*w, "LeftInd")->x(), RulerGeometry::leftLeft(now));

    // First line: the other lines stay where the left-indent marker stands.
    const int leftMarker = control<RulerMarker>(*w, "LeftInd")->x();
    drag(control<RulerMarker>(*w, "FirstInd"), 40);
    now = rtf::paragraphIndents(editor(*w)->textCursor().block());
    // 34 * 3 / 4 gives 25 in whole numbers. The left indent counts from the first line, so it has
    // to change by the opposite amount for the other lines to stay in place.
    const int first = (35 + 5 - 6) * 3 / 4;
    EXPECT_EQ(now.first, first);
    EXPECT_EQ(now.left, (leftMarker + 5 - 6) * 3 / 4 - first);
    EXPECT_EQ(control<RulerMarker>(*w, "FirstInd")->x(), RulerGeometry::firstLeft(now));

    // Right indent from the right end.
    const int width = control<Ruler>(*w, "ruler")->width();
    drag(control<RulerMarker>(*w, "RightInd"), width - 60);
    now = rtf::paragraphIndents(editor(*w)->textCursor().block());
    // The ruler's width cancels out: 68 * 3 / 4 - 12 is 51 - 12, an indent of 39 points.
    EXPECT_EQ(now.right, (width + 5 - (width - 65) - 2) * 3 / 4 - 12);
    EXPECT_EQ(control<Ruler>(*w, "ruler")->baseLineWidth(), width - 8);
    EXPECT_TRUE(editor(*w)->document()->isModified());
}

TEST_F(ReportWindow, FormattingControlsFollowTheSelectionAndApplyToIt)
{
    auto w = makeWindow();
    loadSummary(*w);
    QTextCursor c(editor(*w)->document());
    // Selects the first word of the bold title, so the controls have a known format to show.
    c.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    editor(*w)->setTextCursor(c);
    EXPECT_TRUE(control<QAction>(*w, "BoldButton")->isChecked());
    EXPECT_EQ(control<QSpinBox>(*w, "FontSize")->value(), 13);
    EXPECT_FALSE(control<QAction>(*w, "BulletsButton")->isChecked());
    EXPECT_TRUE(control<QAction>(*w, "LeftAlign")->isChecked());
    // Loading a report must not leave an undo step, or Undo would take the report away again.
    EXPECT_FALSE(control<QAction>(*w, "UndoButton")->isEnabled());

    click(*w, "BoldButton");
    EXPECT_FALSE(editor(*w)->textCursor().charFormat().font().bold());
    EXPECT_TRUE(control<QAction>(*w, "UndoButton")->isEnabled());
    EXPECT_EQ(control<QLabel>(*w, "StatusPane_Left")->text(), "Modified");
    control<QSpinBox>(*w, "FontSize")->setValue(20);
    EXPECT_DOUBLE_EQ(editor(*w)->textCursor().charFormat().fontPointSize(), 20);
    click(*w, "CenterAlign");
    // The mask leaves the horizontal part of the alignment, so other flags cannot upset the
    // comparison.
    EXPECT_EQ(editor(*w)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    click(*w, "BulletsButton");
    EXPECT_NE(editor(*w)->textCursor().currentList(), nullptr);
    // The button is a switch: the second click takes the paragraph out of the list again.
    click(*w, "BulletsButton");
    EXPECT_EQ(editor(*w)->textCursor().currentList(), nullptr);

    // Moving into the table: plain, 9 pt, the table's indents on the ruler.
    QTextCursor row(editor(*w)->document()->findBlock(editor(*w)->toPlainText().indexOf("17    ")));
    editor(*w)->setTextCursor(row);
    EXPECT_FALSE(control<QAction>(*w, "BoldButton")->isChecked());
    EXPECT_EQ(control<QSpinBox>(*w, "FontSize")->value(), 9);
    const rtf::ParaIndents table = rtf::paragraphIndents(row.block());
    // The two parts, 0.1u and 0.9u points, add up to the unit itself: 20u twips at 20 to the
    // point. Both are rounded, so the sum may be off by one.
    EXPECT_NEAR(table.first + table.left, w->columnUnit(), 1);
    EXPECT_EQ(control<RulerMarker>(*w, "FirstInd")->x(), RulerGeometry::firstLeft(table));
    EXPECT_EQ(control<RulerMarker>(*w, "LeftInd")->x(), RulerGeometry::leftLeft(table));

    w->Help();
    EXPECT_EQ(helpTopic, 2700);
    EXPECT_EQ(helpPage, "report_window.html");
}

TEST_F(ReportWindow, ExitClosesOnlyThisWindowAndKeepsItsPlace)
{
    frame->frameWidget()->show();
    auto w = makeWindow();
    w->show();
    w->move(200, 150);
    w->resize(500, 600);
    w->FileExit();
    // Lets pending events run before the result is looked at.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(frame->frameWidget()->isVisible());  // the program (and the radio) go on
    // The fallback of 0 differs from all four expected values, so a key that was not written fails
    // the check.
    EXPECT_EQ(store->readInt("coordinates", "summformleft", 0), 200);
    EXPECT_EQ(store->readInt("coordinates", "summformtop", 0), 150);
    EXPECT_EQ(store->readInt("coordinates", "summformwidth", 0), 500);
    EXPECT_EQ(store->readInt("coordinates", "summformheight", 0), 600);
    EXPECT_TRUE(messages.shown().empty());  // nothing unsaved: nothing asked
}

TEST_F(ReportWindow, AModifiedDocumentIsMarkedAndAsksBeforeItIsClosedOrReplaced)
{
    auto w = makeWindow();
    w->show();
    const QString title = " Quelta SWR - Calibration summary: [ Untitled ]";
    EXPECT_EQ(w->windowTitle(), title);
    editor(*w)->insertPlainText("my note");
    EXPECT_EQ(w->windowTitle(), title + " *");

    // Cancel (also the close box) keeps the window and the text.
    messages.answerNext(BtnCancel);
    w->FileExit();
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText(), "Save the changes to Untitled?");
    EXPECT_EQ(messages.shown().back().buttons, BtnYes | BtnNo | BtnCancel);
    messages.answerNext(BtnCancel);
    w->close();
    EXPECT_TRUE(w->isVisible());
    messages.answerNext(BtnCancel);
    w->FileNew();
    EXPECT_TRUE(editor(*w)->toPlainText().contains("my note"));

    // Yes on an untitled document asks for a name; cancelled there, nothing closes.
    nextSave.clear();
    messages.answerNext(BtnYes);
    w->FileExit();
    EXPECT_TRUE(w->isVisible());
    // Yes with a name saves it, then closes.
    nextSave = dir("kept.rtf");
    messages.answerNext(BtnYes);
    w->FileExit();
    EXPECT_FALSE(w->isVisible());
    // The file is read back from disk, because a closed window alone does not show that the text
    // was saved.
    QFile kept(nextSave);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("my note"));

    // No closes without saving.
    auto other = makeWindow();
    other->show();
    editor(*other)->insertPlainText("thrown away");
    // The answer No is enough to close; no name is needed, since nothing is written.
    messages.answerNext(BtnNo);
    other->close();
    EXPECT_FALSE(other->isVisible());
}

// The word processor's own document (tests/reports/data) in the window, with its look.
TEST_F(ReportWindow, WordProcessorsDocumentOpensWithItsAttributes)
{
    auto w = makeWindow();
    const QString fixture = QStringLiteral(TARVIK_REPORTS_DATA "/libreoffice_fixture.rtf");
    ASSERT_TRUE(w->OpenPath(fixture));
    EXPECT_EQ(w->windowTitle(), " Quelta SWR - Calibration summary: [ libreoffice_fixture.rtf ]");
    EXPECT_TRUE(messages.shown().empty());
    const QTextDocument* d = editor(*w)->document();
    // charFormat describes the character before the cursor, so the position is one past the start
    // of the text found. The const_cast is needed because QTextCursor takes a non-const document;
    // the cursor only reads here.
    auto formatAt = [d](const QString& text) {
        QTextCursor c(const_cast<QTextDocument*>(d));
        c.setPosition(d->toPlainText().indexOf(text) + 1);
        return c.charFormat();
    };
    const QTextCharFormat title = formatAt("Bold title");
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.fontFamilies().toStringList().value(0), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 14);
    EXPECT_EQ(formatAt("Red words").foreground().color(), QColor(192, 0, 0));
    EXPECT_TRUE(formatAt("italic").fontItalic());
    EXPECT_TRUE(formatAt("underlined").fontUnderline());
    // The plain words between the two attributes show that italic ends where it should.
    EXPECT_FALSE(formatAt(" and ").fontItalic());

    const QTextBlock first = d->findBlock(d->toPlainText().indexOf("First bullet"));
    const QTextBlock second = d->findBlock(d->toPlainText().indexOf("Second bullet"));
    ASSERT_NE(first.textList(), nullptr);
    // The same list object for both blocks means one list of two items, not two lists of one.
    EXPECT_EQ(first.textList(), second.textList());
    EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDisc);

    const QString unicode = QString::fromUtf8("Indented paragraph with Ünïcödé: Ω ж €");
    const QTextBlock indented = d->findBlock(d->toPlainText().indexOf(unicode));
    EXPECT_EQ(indented.text(), unicode);
    // 96 pixels at 96 per inch are one inch, the 72 points the ruler is checked against below.
    EXPECT_DOUBLE_EQ(indented.blockFormat().leftMargin(), 96);
    EXPECT_EQ(indented.textList(), nullptr);

    // The ruler stands at the paragraph's indent (72 pt).
    editor(*w)->setTextCursor(QTextCursor(indented));
    // The whole indent is in the first value because the second counts from the first line, and
    // this paragraph has no hanging part.
    EXPECT_EQ(control<RulerMarker>(*w, "FirstInd")->x(), RulerGeometry::firstLeft({72, 0, 0}));
}
