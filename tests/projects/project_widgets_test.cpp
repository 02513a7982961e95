// The password dialog, the grid's mouse handling on rows made here, and the frame's
// menu item.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "common/runtime.h"
#include "projects/access_code.h"
#include "projects/db_password_dialog.h"
#include "projects/project_grid.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using test::click;
using test::control;

// The accepted code is compared character by character: a capital or a trailing space is enough to
// reject it. Exit rejects even when the right code has been typed.
TEST(DbPasswordDialog, ContinueComparesExactlyExitAborts)
{
    const std::string digest = makeAccessCodeDigest("brenv", 50);
    struct Case {
        const char* typed;
        bool viaContinue;
        int result;
    } cases[] = {
        {"brenv", true, QDialog::Accepted},
        {"Brenv", true, QDialog::Rejected},
        {"brenv ", true, QDialog::Rejected},
        {"brenv", false, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        // A new dialog for each row, so no result or typed text carries over from the row before.
        DbPasswordDialog d(digest);
        EXPECT_EQ(d.windowTitle(), "TARVIK - Database browser password");
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(control<QLineEdit>(d, "passwordEdit")->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(control<QPushButton>(d, "continueButton")->isDefault());
        QTest::keyClicks(control<QLineEdit>(d, "passwordEdit"), c.typed);
        click(d, c.viaContinue ? "continueButton" : "exitButton");
        EXPECT_EQ(d.result(), c.result) << c.typed << " " << c.viaContinue;
        // The field is emptied whichever button closed the dialog, so the typed password does not
        // stay in the widget.
        EXPECT_TRUE(control<QLineEdit>(d, "passwordEdit")->text().isEmpty());
    }
    // With a code configured there is one field, and a wrong code is refused silently.
    DbPasswordDialog configured(digest);
    EXPECT_FALSE(configured.SettingUp());
    EXPECT_TRUE(control<QLineEdit>(configured, "repeatEdit")->isHidden());
}

TEST(DbPasswordDialog, WithoutACodeItIsSetUpFromThePasswordTypedTwice)
{
    // The refusal further down is reported through the runtime's messages, so the recorder must be
    // installed before Continue is clicked.
    RecordingMessages messages;
    VirtualClock clock;
    ScopedRuntime rt{clock, messages};
    std::string stored;
    // An empty digest is what puts the dialog into its set-up mode, with a second field and a
    // note.
    DbPasswordDialog d("");
    // The dialog hands the finished digest to this callback. The lambda holds a reference to
    // stored, which is declared before the dialog and so outlives it.
    d.storeDigest = [&stored](const std::string& digest) { stored = digest; };
    EXPECT_TRUE(d.SettingUp());
    EXPECT_FALSE(control<QLineEdit>(d, "repeatEdit")->isHidden());
    EXPECT_EQ(control<QLineEdit>(d, "repeatEdit")->echoMode(), QLineEdit::Password);
    const QLabel* note = control<QLabel>(d, "noteLabel");
    EXPECT_TRUE(note->text().contains("No browser password is set up on this computer yet"));
    EXPECT_FALSE(note->text().contains("tarvik-cli"));  // a desktop user is not sent to a console
    // The whole note shows: nothing of it is clipped at the dialog's size.
    d.show();
    // The label gets its real width only once the dialog is shown and its layout has run. Without
    // this the height checks below would measure provisional sizes.
    QApplication::processEvents();
    // heightForWidth is the height the wrapped text needs at the width the label really has, so a
    // smaller label would cut off lines.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    EXPECT_LE(note->geometry().bottom(), d.height());

    // Two different entries: said, and nothing is kept.
    QTest::keyClicks(control<QLineEdit>(d, "passwordEdit"), "brenv");
    QTest::keyClicks(control<QLineEdit>(d, "repeatEdit"), "brenw");
    click(d, "continueButton");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(stored, "");
    EXPECT_NE(messages.lastText().find("The two passwords differ"), std::string::npos);
    // Both fields have to start empty for the second attempt. Text left over would join the new
    // typing, as in "brenvbrenv", and the entries would not be the intended ones.
    EXPECT_TRUE(control<QLineEdit>(d, "passwordEdit")->text().isEmpty());
    // The same twice: kept as a digest of it (never the text), and the browser opens.
    QTest::keyClicks(control<QLineEdit>(d, "passwordEdit"), "brenv");
    QTest::keyClicks(control<QLineEdit>(d, "repeatEdit"), "brenv");
    click(d, "continueButton");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The digest is salted, so it cannot be compared with an expected string. Only
    // accessCodeMatches can tell whether it belongs to the password.
    EXPECT_TRUE(accessCodeMatches(stored, "brenv"));
    EXPECT_EQ(stored.find("brenv"), std::string::npos);
    // From then on it is asked for, and checked against what was kept.
    DbPasswordDialog next(stored);
    EXPECT_FALSE(next.SettingUp());
    QTest::keyClicks(control<QLineEdit>(next, "passwordEdit"), "brenw");
    click(next, "continueButton");
    EXPECT_EQ(next.result(), QDialog::Rejected);
}

namespace {

// Forty projects in a real, shown grid, so that mouse positions can be taken from its own
// geometry. The tests send events to the child widgets or call dragColumn, then read the result
// from grid.view().
class GridMouse : public ::testing::Test {
protected:
    GridMouse()
    {
        ProjectResult r;
        r.fields = {"id", "username", "title", "controller", "display", "url"};
        // The remainders make group sizes predictable: controller 0 falls on 3, 6, ..., 39, which
        // is 13 projects, and each display code from 0 to 7 occurs five times.
        for (int i = 1; i <= 40; ++i)
            r.rows.push_back({i, QString("user%1").arg(i % 7), QString("Project %1").arg(i), i % 3, i % 8,
                              QString("https://example.org/%1").arg(i)});
        CommentList c;
        c.ids = {3};
        c.comments = {"A comment\r\nover two lines"};
        // index() is called once ids and comments are filled and before the list is handed to
        // load; keep that order.
        c.index();
        data.load(r, c);
        // The size matters: the window must be too low for all 40 entries, or End would have
        // nothing to scroll in the focus test.
        grid.resize(1000, 600);
        grid.setData(&data);
        grid.show();
        // Lets the pending show and layout events run, since the tests ask for cell rectangles
        // straight away.
        QApplication::processEvents();
    }
    // The point is in the grid's own coordinates, as dragColumn expects. For an event sent to the
    // header widget it must first be mapped.
    QPoint header(const char* field) const { return grid.headerCellRect(ProjectGridData::columnOf(field)).center(); }
    QWidget* headerWidget() { return grid.findChild<QWidget*>("Header"); }

    // The grid is given a pointer to data. Members are destroyed in reverse order, so declaring
    // data first keeps it alive until the grid is gone.
    ProjectGridData data;
    ProjectGrid grid;
};

}  // namespace

TEST_F(GridMouse, HeaderClickSortsThenReverses)
{
    QWidget* h = headerWidget();
    ASSERT_NE(h, nullptr);
    const QPoint p = h->mapFrom(&grid, header("display"));
    QTest::mouseClick(h, Qt::LeftButton, {}, p);
    EXPECT_EQ(grid.view().sortColumn(), ProjectGridData::columnOf("display"));
    EXPECT_EQ(grid.view().sortOrder(), Qt::AscendingOrder);
    // Ascending order begins with code 0, shown as dashes, and descending with code 7, shown as
    // "other". The sort goes by the stored code, not by this text.
    EXPECT_EQ(data.text(grid.view().entries().front().row, ProjectGridData::columnOf("display")), "  --  ");
    QTest::mouseClick(h, Qt::LeftButton, {}, p);
    EXPECT_EQ(grid.view().sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(data.text(grid.view().entries().front().row, ProjectGridData::columnOf("display")), "other");
}

TEST_F(GridMouse, HeadersDraggedOntoTheGroupPanelGroupOnlyWhereAllowed)
{
    QSignalSpy grouped(&grid, &ProjectGrid::groupingChanged);
    const QPoint panel = grid.groupPanelRect().center();
    // title may not be grouped by, so the drop changes nothing and no signal is sent.
    grid.dragColumn(header("title"), panel);  // refused
    EXPECT_FALSE(grid.view().grouped());
    EXPECT_EQ(grouped.count(), 0);
    grid.dragColumn(header("controller"), panel);
    ASSERT_EQ(grid.view().grouping(), std::vector<int>{ProjectGridData::columnOf("controller")});
    EXPECT_EQ(grouped.count(), 1);
    // The signal's argument tells whether the grid is grouped at all: true here, false once the
    // last box has been dragged out.
    EXPECT_TRUE(grouped.last()[0].toBool());
    // Three collapsed groups.
    EXPECT_EQ(grid.view().entries().size(), 3u);
    // The drop point decides the level: at the left edge of controller's box the new column goes
    // in front of it and becomes the outer group.
    grid.dragColumn(header("touchpanel"), grid.groupBoxRect(ProjectGridData::columnOf("controller")).topLeft());
    EXPECT_EQ(grid.view().grouping(),
              (std::vector<int>{ProjectGridData::columnOf("touchpanel"), ProjectGridData::columnOf("controller")}));

    // A box dragged out of the panel ungroups its column.
    grid.dragColumn(grid.groupBoxRect(ProjectGridData::columnOf("touchpanel")).center(), header("url"));
    grid.dragColumn(grid.groupBoxRect(ProjectGridData::columnOf("controller")).center(),
                    grid.rect().bottomRight() - QPoint(10, 10));
    EXPECT_FALSE(grid.view().grouped());
    EXPECT_FALSE(grouped.last()[0].toBool());
    EXPECT_EQ(grid.view().entries().size(), 40u);
}

TEST_F(GridMouse, HeadersDraggedWithinTheHeaderMoveTheirColumn)
{
    // Taken before the drag, because moving callsign shifts the cells and mixer would then stand
    // elsewhere.
    const QRect mixer = grid.headerCellRect(ProjectGridData::columnOf("mixer"));
    // Onto the left half of "mixer": before it, in the third row.
    grid.dragColumn(header("callsign"), mixer.topLeft() + QPoint(4, 4));
    EXPECT_EQ(grid.view().headerRows()[2].front(), ProjectGridData::columnOf("callsign"));
    // The cells follow: callsign now starts the third line.
    EXPECT_EQ(grid.headerCellRect(ProjectGridData::columnOf("callsign")).left(), 0);
    // At or below the old top edge of mixer, which means callsign has left its former line for the
    // third.
    EXPECT_GT(grid.headerCellRect(ProjectGridData::columnOf("callsign")).top(), mixer.top() - 1);
}

TEST_F(GridMouse, ClicksAndKeysMoveTheFocusAndOpenGroups)
{
    QSignalSpy focus(&grid, &ProjectGrid::focusChanged);
    QWidget* body = grid.findChild<QWidget*>("Body");
    ASSERT_NE(body, nullptr);
    const QRect second = grid.entryRect(1);
    ASSERT_FALSE(second.isEmpty());
    // A scroll area receives mouse events through its viewport, so the click goes there with
    // mapped coordinates, while the keys below go to the body itself.
    QWidget* vp = static_cast<QAbstractScrollArea*>(body)->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, vp->mapFrom(&grid, second.center()));
    EXPECT_EQ(grid.view().focus(), 1);
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.last()[0].toInt(), 1);
    QTest::keyClick(body, Qt::Key_End);
    EXPECT_EQ(grid.view().focus(), 39);
    EXPECT_GT(grid.topEntry(), 0);  // scrolled to show it
    // Having the focus is not enough; the last entry must also have a visible rectangle after
    // scrolling.
    EXPECT_FALSE(grid.entryRect(39).isEmpty());
    QTest::keyClick(body, Qt::Key_Home);
    EXPECT_EQ(grid.topEntry(), 0);

    grid.groupByColumn(ProjectGridData::columnOf("controller"));
    // Right and Left act on the focused heading, so the focus is first put on the group for code
    // 0. Opening it adds its 13 projects to the three headings, and closing it takes them away.
    grid.setFocusedEntry(0);
    QTest::keyClick(body, Qt::Key_Right);
    EXPECT_EQ(grid.view().entries().size(), 3u + 13u);  // group 0: projects 3, 6, ..., 39
    QTest::keyClick(body, Qt::Key_Left);
    EXPECT_EQ(grid.view().entries().size(), 3u);
}

class ProjectsFrame : public tarvik::test::FrameFixture {};

TEST_F(ProjectsFrame, MenuItemIsBuilt)
{
    auto frame = makeFrame();
    // The action is looked up by its object name, so renaming it in the frame breaks this test
    // even if the menu looks the same.
    EXPECT_TRUE(control<QAction>(frame.get(), "Menu_ProjectsBrowser")->isEnabled());
}
