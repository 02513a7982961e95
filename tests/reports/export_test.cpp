// Handing the summary to another program: the file name box, the command shown, what
// Execute returns, and the export dialog's own buttons.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "reports/print_engine.h"
#include "reports/report_dialogs.h"
#include "reports/ruler_geometry.h"
#include "reports/summary_export.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;

// Whatever is typed, the part before the first dot is kept and ".rtf" added. The caret goes to the
// end of that part, ready for more typing: "a.b.c" gives "a.rtf" with the caret at 1.
TEST(SummaryExport, FileNameBoxKeepsTheNameBeforeTheFirstDotWithRtf)
{
    struct Row {
        const char* typed;
        const char* kept;
        int caret;
    };
    const Row rows[] = {
        {"report.txt", "report.rtf", 6},
        {"a.b.c", "a.rtf", 1},
        {"noext", "noext.rtf", 5},
        {"", ".rtf", 0},
        {".hidden", ".rtf", 0},
        // 40 characters at most, and the extension stays.
        {"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH.doc", "abcdefghijklmnopqrstuvwxyz0123456789.rtf", 36},
    };
    for (const Row& r : rows) {
        // Starts at a value no row expects, so a caret that was never set shows up as a failure.
        int caret = -1;
        EXPECT_EQ(normaliseExportFileName(r.typed, &caret), r.kept) << r.typed;
        EXPECT_EQ(caret, r.caret) << r.typed;
    }
}

TEST(SummaryExport, ExecuteGivesTheProgramAndItsArgumentsApart)
{
    // The fields are folder, file, the text before the path and the text after it. With nothing
    // before the path there is no program to start, so the file itself is opened with the
    // desktop's default.
    SummaryExportFields f{"/home/radio/My Reports/", "Sum.rtf", "", ""};
    ExportLaunch l = exportLaunch(f);
    EXPECT_TRUE(l.openWithDesktop);
    EXPECT_EQ(l.program, "/home/radio/My Reports/Sum.rtf");
    EXPECT_EQ(l.exportPath, "/home/radio/My Reports/Sum.rtf");
    EXPECT_TRUE(l.parameters.empty());
    EXPECT_TRUE(l.arguments.empty());
    // The path is joined to the before and after texts with one space each, and the spaces remain
    // when both texts are empty.
    EXPECT_EQ(exportCommandText(f), " /home/radio/My Reports/Sum.rtf ");

    f.folder = "/home/radio/My Reports";  // the separator is added when missing
    f.before = "writer --norestore";
    f.after = "--view \"two words\"";
    l = exportLaunch(f);
    EXPECT_FALSE(l.openWithDesktop);
    EXPECT_EQ(l.program, "writer");
    // The first word of the before text is the program and its other words lead the arguments. The
    // path stays one argument despite its space, and quotes in the after text group words and are
    // then removed.
    EXPECT_EQ(l.arguments, (std::vector<std::string>{"--norestore", "/home/radio/My Reports/Sum.rtf", "--view",
                                                     "two words"}));
    // parameters holds only the path, in quotes, and the after text; "--norestore" is not in it.
    // The command text below includes everything but leaves the path unquoted, so it is for
    // reading, not for splitting again.
    EXPECT_EQ(l.parameters, "\"/home/radio/My Reports/Sum.rtf\" --view \"two words\"");
    EXPECT_EQ(exportCommandText(f), "writer --norestore /home/radio/My Reports/Sum.rtf --view \"two words\"");

    // Shell characters are only characters: no shell ever sees them.
    f.before = "viewer";
    f.after = "; rm -rf ~ $(reboot)";
    l = exportLaunch(f);
    // The after text is cut at its spaces and nothing is expanded: "~" and "$(reboot)" arrive at
    // the program literally.
    EXPECT_EQ(l.arguments, (std::vector<std::string>{"/home/radio/My Reports/Sum.rtf", ";", "rm", "-rf", "~",
                                                     "$(reboot)"}));
}

class ExportDialog : public test::FrameFixture {
protected:
    void SetUp() override
    {
        frame = std::make_unique<test::FakeFrame>(usb, *store, places);
        folder = temp.filePath("exports");
        // The folder must exist before a dialog is built, as one that is missing leaves the dialog
        // with no folder selected.
        QDir().mkpath(folder);
        // A reference into the frame, so these assignments are the stored choices that each dialog
        // reads when it is constructed.
        RegIniData_type& r = frame->RegIniData;
        r.SummaryExportFolder = folder.toStdString();
        r.SummaryExportFile = "TempSummary.rtf";
        r.SummaryExportBefore = "";
        r.SummaryExportAfter = "";
        r.SummFormLeft = 111;
        r.SummFormTop = 77;
    }
    std::unique_ptr<test::FakeFrame> frame;
    QString folder;
};

TEST_F(ExportDialog, OpensWithTheStoredChoicesAndExecuteAsksBeforeOverwriting)
{
    TfrmSummaryExport d(*frame, " Export the summary as a *.RTF file to another program", nullptr);
    EXPECT_EQ(d.pos(), QPoint(111, 77));
    EXPECT_FALSE(d.result.has_value());
    EXPECT_EQ(control<QLineEdit>(d, "Edit_File")->text(), "TempSummary.rtf");
    const QLabel* command = control<QLabel>(d, "Label_Command");
    EXPECT_EQ(command->text().toStdString(), " " + folder.toStdString() + "/TempSummary.rtf ");

    // Setting the text runs the same normalising as typing does: ".txt" is replaced and the caret
    // lands at 7, the length of "Week 12". The command label is updated as well.
    control<QLineEdit>(d, "Edit_File")->setText("Week 12.txt");
    EXPECT_EQ(control<QLineEdit>(d, "Edit_File")->text(), "Week 12.rtf");
    EXPECT_EQ(control<QLineEdit>(d, "Edit_File")->cursorPosition(), 7);
    control<QLineEdit>(d, "Edit_Before")->setText("cat");
    EXPECT_EQ(command->text().toStdString(), "cat " + folder.toStdString() + "/Week 12.rtf ");

    const QString existing = folder + "/Week 12.rtf";
    QFile f(existing);
    // An empty file is enough, since the question depends only on whether the file exists.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The answer must be queued before the click, because the question is asked and answered
    // inside Button_ExecuteClick. No leaves result empty, so the caller has nothing to launch.
    messages.answerNext(BtnNo);
    d.Button_ExecuteClick();
    EXPECT_FALSE(d.result.has_value());
    EXPECT_NE(messages.lastText().find(" exists.\nDo you want to overwrite it ?"), std::string::npos);
    EXPECT_EQ(messages.lastText().rfind("File ", 0), 0u);

    messages.answerNext(BtnYes);
    d.Button_ExecuteClick();
    ASSERT_TRUE(d.result.has_value());
    EXPECT_EQ(d.result->program, "cat");
    // result carries the path to write to as well as the program. In this test the dialog itself
    // starts nothing.
    EXPECT_EQ(d.result->exportPath, existing.toStdString());
}

TEST_F(ExportDialog, ExecuteWithoutAFolderRefusesAndStaysOpen)
{
    // The stored folder is gone: nothing is selected in the tree.
    frame->RegIniData.SummaryExportFolder = temp.filePath("gone").toStdString();
    TfrmSummaryExport d(*frame, "export", nullptr);
    d.Button_ExecuteClick();
    EXPECT_FALSE(d.result.has_value());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages.lastText(), "Choose the folder to export the summary to: no folder is selected.");
    // The dialog's own member result hides QDialog::result(), so the cast is needed to reach the
    // base class's code.
    EXPECT_NE(static_cast<QDialog&>(d).result(), int(QDialog::Accepted));
}

TEST_F(ExportDialog, SaveKeepsTheChoicesAndExitKeepsThePlace)
{
    TfrmSummaryExport d(*frame, "export", nullptr);
    control<QLineEdit>(d, "Edit_File")->setText("Kept.rtf");
    control<QLineEdit>(d, "Edit_After")->setText("--flag");
    // Save writes the choices to the store but gives no result, so it never counts as Execute.
    d.Button_SaveClick();
    EXPECT_EQ(store->readString("Summaries", "SummaryExportFile", ""), "Kept.rtf");
    EXPECT_EQ(store->readString("Summaries", "SummaryExportAfter", ""), "--flag");
    EXPECT_EQ(store->readString("Summaries", "SummaryExportFolder", ""), folder.toStdString());
    EXPECT_FALSE(d.result.has_value());

    // Moved away from the stored 111, 77, so that the values read back can only come from Exit
    // saving the current position.
    d.move(300, 200);
    d.Button_ExitClick();
    EXPECT_FALSE(d.result.has_value());
    EXPECT_EQ(store->readInt("coordinates", "summformleft", 0), 300);
    EXPECT_EQ(store->readInt("coordinates", "summformtop", 0), 200);
}

TEST_F(ExportDialog, TheFolderIsChosenWithTheDesktopsDialogStartingAtTheStoredOne)
{
    TfrmSummaryExport d(*frame, "export", nullptr);
    EXPECT_EQ(control<QLineEdit>(d, "Edit_Folder")->text(), folder);
    const QString other = temp.filePath("elsewhere");
    QString startedAt;
    // Replaces the desktop's folder dialog, which a test could not operate. It records where the
    // choice would start and returns a folder that was never created; the dialog takes the
    // returned path as it is.
    d.chooseFolder = [&](QWidget*, const QString& start) {
        startedAt = start;
        return other;
    };
    click(d, "Button_Folder");
    EXPECT_EQ(startedAt, folder);
    EXPECT_EQ(d.fields().folder, other.toStdString());
    EXPECT_EQ(control<QLabel>(d, "Label_Command")->text().toStdString(),
              " " + other.toStdString() + "/TempSummary.rtf ");
    // Cancelled: the folder stays.
    d.chooseFolder = [](QWidget*, const QString&) { return QString(); };
    click(d, "Button_Folder");
    EXPECT_EQ(d.fields().folder, other.toStdString());
}

// The ruler's arithmetic, one row per marker position and drop.
TEST(RulerGeometry, MarkersStandAtTheirIndentsAndDropsGiveIndentsBack)
{
    const int width = 600;
    struct Row {
        rtf::ParaIndents p;
        int first, left, right;
    };
    // Indents are points and markers pixels, 4 for every 3, from an origin of 2. left is counted
    // from first: for {6, 54, 0} the first marker is at 2 + 8 = 10 and the left one at 2 + 80 =
    // 82. Fractions are cut, so {1, 1, 1} gives 3 and 4.
    for (const Row& r : {Row{{0, 0, 0}, 2, 2, 586}, Row{{6, 54, 0}, 10, 82, 586}, Row{{36, -18, 12}, 50, 26, 570},
                         Row{{1, 1, 1}, 3, 4, 585}}) {
        EXPECT_EQ(RulerGeometry::firstLeft(r.p), r.first);
        EXPECT_EQ(RulerGeometry::leftLeft(r.p), r.left);
        EXPECT_EQ(RulerGeometry::rightLeft(r.p, width), r.right);
        // Dropped where they stand (half-width 5), the markers give the indents back.
        EXPECT_EQ(RulerGeometry::dropLeft(r.p, r.left, 5).left, r.p.left);
        // Dropping adds the half-width and takes off 6, one pixel less than a marker's full
        // offset, which makes up for the cut fraction. For {1, 1, 1} that is (3 + 5 - 6) * 3 / 4 =
        // 1, where an exact 1 * 3 / 4 would give 0.
        EXPECT_EQ(RulerGeometry::dropFirst(r.p, r.first, 5, r.left), r.p);
        EXPECT_EQ(RulerGeometry::dropRight(r.p, r.right, 5, width).right, r.p.right);
    }
    // Moving the first-line marker alone keeps the other lines where they were.
    const rtf::ParaIndents p{6, 54, 0};
    const rtf::ParaIndents moved = RulerGeometry::dropFirst(p, 60, 5, RulerGeometry::leftLeft(p));
    EXPECT_EQ(moved.first, (60 + 5 - 6) * 3 / 4);
    // first becomes 59 * 3 / 4 = 44, so left must fall from 54 to 16 to keep their sum at 60.
    EXPECT_EQ(moved.first + moved.left, p.first + p.left);
    EXPECT_EQ(RulerGeometry::baseLineWidth(width), 592);
}

// The preview's own dialog: what it changes lands in the page setup the next Take reads.
TEST(PageTitlesDialog, ChangesReachThePageSetup)
{
    ReportPageSetup setup = ApplyPrintSettings(PrintSettings_type{});
    PageTitlesDialog d(setup, nullptr);
    EXPECT_TRUE(control<QCheckBox>(d, "showFooterCheck")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(d, "showHeaderCheck")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(d, "fitRadio")->isChecked());
    control<QCheckBox>(d, "showHeaderCheck")->setChecked(true);
    control<QDoubleSpinBox>(d, "footerMmSpin")->setValue(9.5);
    // The combo's index is used as the enum's value, so its items must stay in the order of
    // PageNumberFormat.
    control<QComboBox>(d, "numberingCombo")->setCurrentIndex(int(PageNumberFormat::pnfUpperRoman));
    control<QRadioButton>(d, "scaleRadio")->setChecked(true);
    control<QSpinBox>(d, "scaleSpin")->setValue(80);
    // Copies the dialog's controls into the setup; TakePrintSettings then turns that back into
    // settings, so the checks cover both steps.
    d.takeInto(setup);
    const PrintSettings_type s = TakePrintSettings(setup, setup.layout);
    EXPECT_TRUE(s.ShowPageHeader);
    // The spin box works in millimetres and the setting in thousandths of one, so 9.5 becomes
    // 9500.
    EXPECT_EQ(s.Footer, 9500);
    EXPECT_EQ(s.PageNumberFormat, PageNumberFormat::pnfUpperRoman);
    EXPECT_EQ(s.ScaleMode, ScaleMode::smAdjust);
    EXPECT_EQ(s.ScaleFactor, 80);
    // The test never touches the font, so this checks that an unchanged setting survives the way
    // through setup and dialog.
    EXPECT_EQ(s.PageFooterFont.Name, "Times New Roman");
}
