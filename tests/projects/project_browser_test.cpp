// The browser window and its printout window against the throwaway server, on a frame
// of the tests' own.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "common/runtime.h"
#include "projects/access_code.h"
#include "projects/db_password_dialog.h"
#include "projects/project_browser.h"
#include "projects/project_grid.h"
#ifdef TARVIK_HAVE_REPORTS
#include "projects/project_printout_window.h"
#include "reports/report_editor.h"
#endif
#include "projects/projects_feature.h"
#include "tests/projects/db_environment.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "widgets/screen_fit.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;
using tarvik::test::testDb;

namespace {

constexpr const char* Code = "brenv";

// Gives each test its own settings file, with the reader account and the digest of the access
// code, and a fake frame built on it. The server behind them is shared by all tests, so a test
// that changes rows has to put them back.
class ProjectBrowserTest : public tarvik::test::SimFixture {
protected:
    ProjectBrowserTest()
    {
        store = SettingsStore::file(tempPath("tarvik.conf"));
        tarvik::test::writeReaderSettings(*store);
        // Few rounds: the digest is the real one, only cheaper to check.
        writeAccessCodeDigest(*store, makeAccessCodeDigest(Code, 100));
        places.programDataFolder = tempPath("data");
        frame = std::make_unique<tarvik::test::FakeFrame>(usb, *store, places);
        frame->Shared.setTempFolder(tempPath("Temp"));
    }

    // The menu item's action with the code typed into the dialog and "Continue".
    ProjectBrowser* open(const QString& typed = Code)
    {
        // The callback answers the password dialog in place of a user: it types the code, presses
        // the button and hands back the dialog's result.
        openProjectBrowser(*frame, [&](DbPasswordDialog& d) {
            control<QLineEdit>(d, "passwordEdit")->setText(typed);
            click(d, "continueButton");
            return d.result();
        });
        // Null as long as no browser has been made, as after a wrong code. Once there is one, it
        // is returned even while hidden, so a test that reopens the window also has to look at
        // isVisible().
        return projectBrowser(*frame);
    }

    // Turns a project id into an entry number, which is what setFocusedEntry() takes. Entries are
    // the lines of the grid, group headings included, while a row is an index into the loaded
    // data; the two differ as soon as the grid is grouped. The result is -1 when no entry carries
    // the id.
    int entryOfId(ProjectBrowser& w, qint64 id)
    {
        const auto& es = control<ProjectGrid>(w, "dxDBGrid_projects")->view().entries();
        // Headings are skipped before their row is used, as they stand for a group and not for one
        // project.
        for (size_t i = 0; i < es.size(); ++i)
            if (!es[i].group && w.gridData().id(es[i].row) == id) return int(i);
        return -1;
    }

    // Declared before frame, so that frame, which is built on both the store and the places, is
    // destroyed first.
    std::unique_ptr<SettingsStore> store;
    PlatformPlaces places;
    std::unique_ptr<tarvik::test::FakeFrame> frame;
};

}  // namespace

TEST_F(ProjectBrowserTest, OpensBehindTheAccessCodeWithEveryProject)
{
    EXPECT_EQ(open("BRENV"), nullptr);  // case counts; nothing said about it
    EXPECT_EQ(open(""), nullptr);
    EXPECT_TRUE(messages.shown().empty());

    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "TARVIK  -  Project database browser");
    // The two counts differ on purpose: project 40 has an owner who is not registered, so the join
    // leaves it out of the 33 rows, while the comment list is read without the join and has 34
    // entries.
    EXPECT_EQ(w->gridData().rowCount(), 33);
    EXPECT_EQ(w->comments().ids.size(), 34u);
    EXPECT_EQ(control<ProjectGrid>(*w, "dxDBGrid_projects")->highlight(), QColor(0xF0, 0xEC, 0xE0));
    // The focus is on the first line and the address label shows its url.
    const int row = control<ProjectGrid>(*w, "dxDBGrid_projects")->focusedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(control<LinkLabel>(*w, "projectUrlLabel")->text(), w->gridData().url(row));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ProjectBrowserTest, ArrowButtonsMoveTheFocusOnlyWithoutGrouping)
{
    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    ProjectGrid& g = *control<ProjectGrid>(*w, "dxDBGrid_projects");
    EXPECT_TRUE(control<QPushButton>(*w, "priorButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "nextButton")->isEnabled());
    // The focus starts at entry 0, so two steps forward give 2 and the step back further down
    // gives 1.
    click(*w, "nextButton");
    click(*w, "nextButton");
    EXPECT_EQ(g.view().focus(), 2);
    EXPECT_EQ(control<LinkLabel>(*w, "projectUrlLabel")->url(), w->gridData().url(g.focusedRow()));
    click(*w, "priorButton");
    EXPECT_EQ(g.view().focus(), 1);

    // Grouping by a column must switch both arrows off, and removing the last grouping must switch
    // them on again.
    ASSERT_TRUE(g.groupByColumn(ProjectGridData::columnOf("controller")));
    EXPECT_FALSE(control<QPushButton>(*w, "priorButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(*w, "nextButton")->isEnabled());
    // A column that may not group changes nothing.
    EXPECT_FALSE(g.groupByColumn(ProjectGridData::columnOf("username")));
    EXPECT_EQ(g.view().grouping().size(), 1u);
    g.ungroupColumn(ProjectGridData::columnOf("controller"));
    EXPECT_TRUE(control<QPushButton>(*w, "priorButton")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(*w, "nextButton")->isEnabled());
}

TEST_F(ProjectBrowserTest, LinkLabelOpensOnlyWebAddresses)
{
    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    std::vector<QUrl> opened;
    // Records the addresses instead of starting a web browser; returning true reports each one as
    // opened.
    w->openUrl = [&](const QUrl& u) {
        opened.push_back(u);
        return true;
    };
    // Projects 1 and 2 have http or https addresses, which must reach openUrl in this order.
    // Project 7 has a javascript: address, which must end in a message and never in openUrl, hence
    // two opened addresses and one message from three clicks.
    for (qint64 id : {1, 2, 7}) {
        control<ProjectGrid>(*w, "dxDBGrid_projects")->setFocusedEntry(entryOfId(*w, id));
        w->projectUrlClicked();
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("https://example.org/alice/brenvale"));
    EXPECT_EQ(opened[1], QUrl("http://www.example.org/sp5xyz"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.lastText().find("javascript:alert(1)"), std::string::npos);
}

TEST_F(ProjectBrowserTest, ConnectionRefusedShowsTheClientsWordsAndTheNextOpeningTriesAgain)
{
    // Only the stored database password is spoiled. The access code still matches, so the failure
    // has to come from the server and not from the dialog.
    writeDbPassword(*store, "wrong-password");
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_NE(messages.lastText().find("Access denied"), std::string::npos);
    // The message quotes the client library's words, but the password that was tried must not
    // appear in it.
    EXPECT_EQ(messages.lastText().find("wrong-password"), std::string::npos);
    EXPECT_NE(messages.lastText().find("tarvik-cli projects configure"), std::string::npos);

    // The frame stays the same and only the setting changes, so the next opening succeeds only if
    // the settings are read again and the earlier failure is not remembered.
    writeDbPassword(*store, testDb().readerSettings().password);
    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gridData().rowCount(), 33);
}

TEST_F(ProjectBrowserTest, CloseHidesAndTheNextOpeningReadsAfresh)
{
    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    control<ProjectGrid>(*w, "dxDBGrid_projects")->groupByColumn(ProjectGridData::columnOf("display"));
    click(*w, "RzBitBtn_Close");
    EXPECT_FALSE(w->isVisible());
    // Closing drops the loaded data although the window object itself stays for the next opening.
    EXPECT_TRUE(w->comments().ids.empty());
    EXPECT_EQ(projectBrowser(*frame), w);  // kept

    // Goes through the root account, as the reader may only select. The owner has to be a
    // registered user, otherwise the join would leave the new row out and the count below would
    // stay at 33 instead of reaching 34.
    ASSERT_TRUE(testDb().sql("INSERT INTO projects (id, username, title, comments) VALUES (50, 'hana', 'Fresh', 'New');"));
    EXPECT_EQ(open(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->gridData().rowCount(), 34);
    EXPECT_EQ(w->comments().find(50), "New");
    // The grouping stays, and with it the arrows stay off.
    EXPECT_FALSE(control<QPushButton>(*w, "nextButton")->isEnabled());
    // Other tests count 33 projects on the same server, so the added row has to go.
    ASSERT_TRUE(testDb().sql("DELETE FROM projects WHERE id = 50;"));
}

#ifdef TARVIK_HAVE_REPORTS
TEST_F(ProjectBrowserTest, PrintSelectedProjectShowsItInThePrintoutWindow)
{
    // The summary window's place, which the printout window does not open at.
    frame->RegIniData.SummFormLeft = 31;
    frame->RegIniData.SummFormTop = 47;
    frame->RegIniData.SummFormWidth = 333;
    frame->RegIniData.SummFormHeight = 222;
    // The data file named at start-up, in a temporary folder that is not there (yet).
    const std::string dataFile = tempPath("Temp/DATA_101010101.RTF");
    frame->Shared.setDataFileName(dataFile);

    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    control<ProjectGrid>(*w, "dxDBGrid_projects")->setFocusedEntry(entryOfId(*w, 2));

    // What the printout window looked like while it was open. The flags start as the opposite of
    // what is expected and the parent starts null, so the checks fail if the callback below never
    // finds the window.
    struct Seen {
        QString name, title, text, status;
        bool modal = false, modified = true, toolBar = false, dataFileLeft = true, exportShown = false;
        QRect geometry, screen;
        QWidget* parent = nullptr;
        QPoint place;
    } seen;
    // The click on printButton does not return while the modal window is open. The inspection is
    // therefore queued beforehand and runs inside the window's event loop, copying out everything
    // the later checks need, because the window may be gone after the click.
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<TfrmRtf*>(QApplication::activeModalWidget());
        if (!p) return;
        const RtfEditor* editor = control<RtfEditor>(*p, "Editor");
        // Filled by position, so the values must keep the order of the members: four strings, five
        // flags, the two rectangles, the parent and the place.
        seen = {p->objectName(), p->windowTitle(), editor->toPlainText(),
                control<QLabel>(*p, "StatusPane_Left")->text(),
                p->isModal(), editor->document()->isModified(), control<QToolBar>(*p, "ToolBar")->isEnabled(),
                QFile::exists(QString::fromStdString(dataFile)), control<QAction>(*p, "ExportButton")->isVisible(),
                p->geometry(), p->screen()->availableGeometry(), p->parentWidget(), p->pos()};
        // A picture is saved only when the environment variable names a folder.
        const QByteArray dir = qgetenv("TARVIK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) p->grab().save(QString::fromLocal8Bit(dir) + "/project_printout.png");
        // Ends the modal loop; without this the click below would never return.
        p->reject();
    });
    click(*w, "printButton");

    EXPECT_EQ(seen.name, "TfrmDBRtf");
    EXPECT_EQ(seen.title, " TARVIK - Database record printing: [ Untitled ]");
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.parent, w);
    // The document as read from its RTF: escapes undone, names beyond ASCII kept.
    EXPECT_TRUE(seen.text.startsWith("TARVIK database - project printout")) << seen.text.toStdString();
    EXPECT_TRUE(seen.text.contains("Project title:  Quelta {rev B} \\ notes"));
    EXPECT_TRUE(seen.text.contains(QString::fromUtf8("Name:  Bogdan Łukasiewicz")));
    EXPECT_TRUE(seen.text.contains("Works fine."));
    EXPECT_FALSE(seen.modified);
    EXPECT_EQ(seen.status, "");
    EXPECT_TRUE(seen.toolBar);
    EXPECT_TRUE(seen.exportShown);
    // The data file only carries the document into the editor, so it must be gone by the time the
    // window is up.
    EXPECT_FALSE(seen.dataFileLeft);
    // Centred on the screen with its designed size, not at the summary's place; cut to
    // the screen with room for its title bar.
    const QSize room(seen.screen.width() - 2 * WindowBorderAllowance,
                     seen.screen.height() - WindowTitleAllowance - WindowBorderAllowance);
    // boundedTo() limits width and height separately, so a wide but low screen shortens the window
    // without narrowing it.
    EXPECT_EQ(seen.geometry.size(), projectPrintoutConfig().designedSize.boundedTo(room));
    // The centres are whole pixels obtained by halving, so a small difference is allowed.
    EXPECT_LE(std::abs(seen.geometry.center().x() - seen.screen.center().x()), 2);
    EXPECT_GE(seen.geometry.top(), seen.screen.top() + WindowTitleAllowance);
    EXPECT_LE(seen.geometry.bottom(), seen.screen.bottom());
    // Closing keeps its place as the summary window's.
    EXPECT_EQ(frame->RegIniData.SummFormLeft, seen.place.x());
    // The place is compared with pos(), which counts the window frame, and the size with
    // geometry(), which leaves it out.
    EXPECT_EQ(frame->RegIniData.SummFormTop, seen.place.y());
    EXPECT_EQ(frame->RegIniData.SummFormWidth, seen.geometry.width());
    // The height is read from the settings store instead of RegIniData, which shows that closing
    // also writes the place out.
    EXPECT_EQ(store->readInt("coordinates", "summformheight", 0), seen.geometry.height());
    EXPECT_TRUE(messages.shown().empty());

    // With a group heading focused there is no project to print.
    control<ProjectGrid>(*w, "dxDBGrid_projects")->groupByColumn(ProjectGridData::columnOf("bpf"));
    control<ProjectGrid>(*w, "dxDBGrid_projects")->setFocusedEntry(0);
    EXPECT_FALSE(control<QPushButton>(*w, "printButton")->isEnabled());
}

TEST_F(ProjectBrowserTest, PrintoutWindowSharesTheSummarysPrintingAndExportAndHasItsOwnHelp)
{
    // Starts from the standard set and replaces the dialogs used below with functions that record
    // their arguments and return at once, so the test does not wait for a user.
    ReportDialogs dialogs = ReportDialogs::standard();
    QString preSetupCaption, exportCaption, helpPage;
    int helpTopic = 0;
    dialogs.preSetup = [&](QWidget*, const QString& caption) {
        preSetupCaption = caption;
        return true;
    };
    // Plays a user who changes the margins in the preview. The left margin of 30 mm is expected in
    // the settings as 30000, that is in thousandths of a millimetre.
    dialogs.preview = [](QWidget*, QPrinter& p, ReportPageSetup&, const std::function<void(QPrinter*)>&) {
        p.setPageMargins(QMarginsF(30, 20, 10, 10), QPageLayout::Millimeter);
    };
    // The caption is all the test needs; the empty optional means that no export was chosen.
    dialogs.exportDialog = [&](QWidget*, Frame&, const QString& caption) {
        exportCaption = caption;
        return std::optional<ExportLaunch>();
    };
    dialogs.openHelp = [&](const QString& page, int topic) {
        helpPage = page;
        helpTopic = topic;
    };
    frame->Shared.setDataFileName(tempPath("DATA_111111111.RTF"));
    ProjectDb db(readDbSettings(*store));
    ASSERT_TRUE(db.open());
    // The window is built directly, without the browser, because only this way can the replaced
    // dialogs be handed to it.
    TfrmRtf p(*frame, projectPrintoutConfig(), nullptr, dialogs);
    LoadProjectPrintout(p, *frame, db, 1);
    ASSERT_FALSE(control<RtfEditor>(p, "Editor")->toPlainText().isEmpty());

    // The answer is queued ahead, because the question comes up inside FilePrintSetup() and the
    // call does not return before it is answered.
    messages.answerNext(BtnYes);
    p.FilePrintSetup();
    EXPECT_EQ(preSetupCaption, " Summary builder SUMMARY printing setup");
    EXPECT_EQ(store->readInt("DxSummaryPrinting", "MarginsLeft", 0), 30000);
    p.OpenInAnotherProgram();
    EXPECT_EQ(exportCaption, " Export the summary as a *.RTF file to another program");
    p.Help();
    EXPECT_EQ(helpTopic, 2700);
    EXPECT_EQ(helpPage, "project_printout.html");
    // The standard Help: the page built into the program, through the frame.
    TfrmRtf standard(*frame, projectPrintoutConfig(), nullptr, ReportDialogs::standard());
    standard.Help();
    EXPECT_EQ(frame->webPages.back(), "qrc:/help/project_printout.html");
    // The document prepared for printing must carry the same text as the editor.
    EXPECT_EQ(p.PreparePrint().toPlainText(), control<RtfEditor>(p, "Editor")->toPlainText());
    // The page setup keeps the footer as a template, so the placeholders are still in it here.
    EXPECT_EQ(p.pageSetup().footer.texts[2], "Page [Page #] of [Total Pages]");
}

TEST_F(ProjectBrowserTest, PrintoutWindowSaysWhyThePrintoutCouldNotBeMade)
{
    ProjectDb db(readDbSettings(*store));
    ASSERT_TRUE(db.open());
    // One failure on each side of the printout: the query and the file. The second path lies under
    // /proc, where no folder can be created, so it cannot be written even when the tests run as
    // root.
    struct Case {
        const char* what;
        std::string dataFile;
        bool dropConnection;
        const char* reason;
    } cases[] = {
        {"server went away", tempPath("DATA_1.RTF"), true, "Lost connection"},
        {"data file not writable", "/proc/tarvik-no-such-folder/DATA_2.RTF", false, "cannot be written"},
    };
    // Both cases share one db. The second starts after the first has lost its connection, and must
    // still report the file as the reason and not the old loss.
    for (const Case& c : cases) {
        messages.clear();
        frame->Shared.setDataFileName(c.dataFile);
        // Ends the reader's sessions from the root account. The db object learns of it only when
        // its next query fails.
        if (c.dropConnection) {
            ASSERT_TRUE(testDb().sql("KILL CONNECTION USER tarvik_reader;"));
        }
        // A new window for each case, so that an empty editor cannot be confused with text left
        // from the case before.
        TfrmRtf p(*frame, projectPrintoutConfig());
        LoadProjectPrintout(p, *frame, db, 2);
        ASSERT_EQ(messages.shown().size(), 1u) << c.what;
        EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Warning) << c.what;
        // With 0 as its second argument rfind() matches only at the very start, so the message has
        // to open with this heading and the reason follows after it.
        EXPECT_EQ(messages.lastText().rfind("Error creating RTF file\n\n", 0), 0u) << c.what;
        EXPECT_NE(messages.lastText().find(c.reason), std::string::npos) << c.what << ": " << messages.lastText();
        EXPECT_TRUE(control<RtfEditor>(p, "Editor")->toPlainText().isEmpty()) << c.what;
        EXPECT_TRUE(control<QToolBar>(p, "ToolBar")->isEnabled()) << c.what;
    }
    // The next printout connects afresh.
    messages.clear();
    frame->Shared.setDataFileName(tempPath("DATA_3.RTF"));
    TfrmRtf p(*frame, projectPrintoutConfig());
    LoadProjectPrintout(p, *frame, db, 2);
    EXPECT_TRUE(messages.shown().empty()) << messages.lastText();
    EXPECT_TRUE(control<RtfEditor>(p, "Editor")->toPlainText().contains("bogdan"));
}
#endif

TEST_F(ProjectBrowserTest, DrawsTheFocusHeaderAndGroupPanelColours)
{
    ProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    // A fixed size, so that the cells probed below lie inside the picture.
    w->resize(1100, 720);
    ProjectGrid& g = *control<ProjectGrid>(*w, "dxDBGrid_projects");
    g.setFocusedEntry(entryOfId(*w, 1));
    // Grouping and ungrouping leaves a flat list again. The checks below ask the view for the
    // focus afterwards and do not reuse the entry number from before.
    g.groupByColumn(ProjectGridData::columnOf("controller"));
    g.ungroupColumn(ProjectGridData::columnOf("controller"));
    // Lets the pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    // The picture covers the whole window, so a point of the grid is first moved to window
    // coordinates.
    auto at = [&](QPoint gridPoint) { return img.pixelColor(g.mapTo(w, gridPoint)); };

    const QRect focused = g.entryRect(g.view().focus());
    ASSERT_FALSE(focused.isEmpty());
    // Inside the focused line's url cell, right of its text: the highlight.
    const QRect url = g.headerCellRect(ProjectGridData::columnOf("url"));
    // An entry is drawn in strips 18 pixels high. The offset 2 * 18 + 9 = 45 from its top is the
    // middle of the third strip.
    EXPECT_EQ(at(QPoint(url.right() - 6, focused.top() + 2 * 18 + 9)), ProjectBrowser::HighlightColour);
    // Another line's cell: white.
    const QRect other = g.entryRect(g.view().focus() + 1);
    // The comparison needs a visible entry right below the focused one.
    ASSERT_FALSE(other.isEmpty());
    EXPECT_EQ(at(QPoint(url.right() - 6, other.top() + 2 * 18 + 9)), QColor(Qt::white));
    EXPECT_EQ(at(g.headerCellRect(ProjectGridData::columnOf("mixer")).center() + QPoint(30, 0)),
              ProjectGrid::HeaderColour);
    EXPECT_EQ(at(g.groupPanelRect().bottomRight() - QPoint(4, 4)), ProjectGrid::GroupPanelColour);

    // The focused title is drawn in navy, another's in blue: both colours are on screen.
    auto hasColour = [&](QRect r, QColor c) {
        r = QRect(g.mapTo(w, r.topLeft()), r.size());
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                if (img.pixelColor(x, y) == c) return true;
        return false;
    };
    const QRect title = g.headerCellRect(ProjectGridData::columnOf("title"));
    // The header cell gives the left edge and width of the column and the entry gives the top,
    // which together make the first 18-pixel strip of that cell.
    EXPECT_TRUE(hasColour(QRect(title.left(), focused.top(), title.width(), 18), ProjectGrid::FocusTextColour));
    EXPECT_TRUE(hasColour(QRect(title.left(), other.top(), title.width(), 18), ProjectGrid::TitleTextColour));
    const QRect user = g.headerCellRect(ProjectGridData::columnOf("username"));
    EXPECT_TRUE(hasColour(QRect(user.left(), other.top(), user.width(), 18), ProjectGrid::OwnerTextColour));

    const QByteArray dir = qgetenv("TARVIK_SCREENSHOT_DIR");
    // Comes last because the second picture regroups the grid, which would move the entries that
    // the colour checks measure.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(img.save(QString::fromLocal8Bit(dir) + "/project_browser.png"));
        g.groupByColumn(ProjectGridData::columnOf("controller"));
        g.toggleGroup(1);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + "/project_browser_grouped.png"));
    }
}
