// The browser window against the throwaway server, on a frame of the tests' own.
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/runtime.h"
#include "projects/access_code.h"
#include "projects/db_password_dialog.h"
#include "projects/project_browser.h"
#include "projects/project_grid.h"
#include "projects/project_printout_window.h"
#include "projects/projects_feature.h"
#include "tests/projects/db_environment.h"
#include "tests/support/fake_frame.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::testDb;

namespace {

constexpr const char* Code = "brenv";

class ProjectBrowser : public tarvik::test::SimFixture {
protected:
    ProjectBrowser()
    {
        store = SettingsStore::file(tempPath("tarvik.conf"));
        tarvik::test::writeReaderSettings(*store);
        // Few rounds: the digest is the real one, only cheaper to check.
        writeAccessCodeDigest(*store, makeAccessCodeDigest(Code, 100));
        places.programDataFolder = tempPath("data");
        frame = std::make_unique<tarvik::test::FakeFrame>(usb, *store, places);
        frame->TempFolder = tempPath("Temp");
    }

    // The menu item's action with the code typed into the dialog and "Continue".
    TfrmProjectBrowser* open(const QString& typed = Code)
    {
        openProjectBrowser(*frame, [&](TfrmDbPassword& d) {
            d.RzEdit_Password->setText(typed);
            d.RzBitBtn_Continue->click();
            return d.result();
        });
        return projectBrowser(*frame);
    }

    int entryOfId(TfrmProjectBrowser& w, qint64 id)
    {
        const auto& es = w.dxDBGrid_projects->view().entries();
        for (size_t i = 0; i < es.size(); ++i)
            if (!es[i].group && w.gridData().id(es[i].row) == id) return int(i);
        return -1;
    }

    std::unique_ptr<SettingsStore> store;
    PlatformPlaces places;
    std::unique_ptr<tarvik::test::FakeFrame> frame;
};

}  // namespace

TEST_F(ProjectBrowser, OpensBehindTheAccessCodeWithEveryProject)
{
    EXPECT_EQ(open("BRENV"), nullptr);  // case counts; nothing said about it
    EXPECT_EQ(open(""), nullptr);
    EXPECT_TRUE(messages.shown().empty());

    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "TARVIK  -  Project database browser");
    EXPECT_EQ(w->gridData().rowCount(), 33);
    EXPECT_EQ(w->comments().ids.size(), 34u);
    EXPECT_EQ(w->dxDBGrid_projects->highlight(), QColor(0xF0, 0xEC, 0xE0));
    // The focus is on the first line and the address label shows its url.
    const int row = w->dxDBGrid_projects->focusedRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(w->RzURLLabel_Project->text(), w->gridData().url(row));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(ProjectBrowser, ArrowButtonsMoveTheFocusOnlyWithoutGrouping)
{
    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    TProjectGrid& g = *w->dxDBGrid_projects;
    EXPECT_TRUE(w->RzBitBtn_Prior->isEnabled());
    EXPECT_TRUE(w->RzBitBtn_Next->isEnabled());
    w->RzBitBtn_Next->click();
    w->RzBitBtn_Next->click();
    EXPECT_EQ(g.view().focus(), 2);
    EXPECT_EQ(w->RzURLLabel_Project->url(), w->gridData().url(g.focusedRow()));
    w->RzBitBtn_Prior->click();
    EXPECT_EQ(g.view().focus(), 1);

    ASSERT_TRUE(g.groupByColumn(ProjectGridData::columnOf("controller")));
    EXPECT_FALSE(w->RzBitBtn_Prior->isEnabled());
    EXPECT_FALSE(w->RzBitBtn_Next->isEnabled());
    // A column that may not group changes nothing.
    EXPECT_FALSE(g.groupByColumn(ProjectGridData::columnOf("username")));
    EXPECT_EQ(g.view().grouping().size(), 1u);
    g.ungroupColumn(ProjectGridData::columnOf("controller"));
    EXPECT_TRUE(w->RzBitBtn_Prior->isEnabled());
    EXPECT_TRUE(w->RzBitBtn_Next->isEnabled());
}

TEST_F(ProjectBrowser, LinkLabelOpensOnlyWebAddresses)
{
    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    std::vector<QUrl> opened;
    w->openUrl = [&](const QUrl& u) {
        opened.push_back(u);
        return true;
    };
    for (qint64 id : {1, 2, 7}) {
        w->dxDBGrid_projects->setFocusedEntry(entryOfId(*w, id));
        w->RzURLLabel_ProjectClick();
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl("https://example.org/alice/brenvale"));
    EXPECT_EQ(opened[1], QUrl("http://www.example.org/sp5xyz"));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.lastText().find("javascript:alert(1)"), std::string::npos);
}

TEST_F(ProjectBrowser, ConnectionRefusedShowsTheClientsWordsAndTheNextOpeningTriesAgain)
{
    writeDbPassword(*store, "wrong-password");
    EXPECT_EQ(open(), nullptr);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, MsgIcon::Error);
    EXPECT_NE(messages.lastText().find("Access denied"), std::string::npos);
    EXPECT_EQ(messages.lastText().find("wrong-password"), std::string::npos);
    EXPECT_NE(messages.lastText().find("tarvik-cli projects configure"), std::string::npos);

    writeDbPassword(*store, testDb().readerSettings().password);
    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gridData().rowCount(), 33);
}

TEST_F(ProjectBrowser, CloseHidesAndTheNextOpeningReadsAfresh)
{
    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    w->dxDBGrid_projects->groupByColumn(ProjectGridData::columnOf("display"));
    w->RzBitBtn_Close->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->comments().ids.empty());
    EXPECT_EQ(projectBrowser(*frame), w);  // kept

    ASSERT_TRUE(testDb().sql("INSERT INTO projects (id, username, title, comments) VALUES (50, 'hana', 'Fresh', 'New');"));
    EXPECT_EQ(open(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->gridData().rowCount(), 34);
    EXPECT_EQ(w->comments().find(50), "New");
    // The grouping stays, and with it the arrows stay off.
    EXPECT_FALSE(w->RzBitBtn_Next->isEnabled());
    ASSERT_TRUE(testDb().sql("DELETE FROM projects WHERE id = 50;"));
}

TEST_F(ProjectBrowser, PrintSelectedProjectWritesItsPrintoutOrSaysWhyNot)
{
    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    std::vector<QString> shown;
    w->showPrintout = [&](Frame& f, ProjectDb& db, qint64 id) {
        showProjectPrintout(f, db, id, [&](const QString& path) {
            shown.push_back(path);
            return true;
        });
    };
    w->dxDBGrid_projects->setFocusedEntry(entryOfId(*w, 2));
    w->RzBitBtn_Print->click();
    ASSERT_EQ(shown.size(), 1u);
    QFile f(shown[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    EXPECT_TRUE(doc.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(doc.contains("Username:  \\b bogdan\\b0 "));
    EXPECT_TRUE(messages.shown().empty());

    // The server drops the connection: the printout says so, the window goes on.
    ASSERT_TRUE(testDb().sql("KILL CONNECTION USER tarvik_reader;"));
    w->RzBitBtn_Print->click();
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.lastText().rfind("Error creating RTF file\n\n", 0), 0u);
    w->RzBitBtn_Print->click();
    EXPECT_EQ(shown.size(), 2u);

    // With a group heading focused there is no project to print.
    w->dxDBGrid_projects->groupByColumn(ProjectGridData::columnOf("bpf"));
    w->dxDBGrid_projects->setFocusedEntry(0);
    EXPECT_FALSE(w->RzBitBtn_Print->isEnabled());
}

TEST_F(ProjectBrowser, DrawsTheFocusHeaderAndGroupPanelColours)
{
    TfrmProjectBrowser* w = open();
    ASSERT_NE(w, nullptr);
    w->resize(1100, 720);
    TProjectGrid& g = *w->dxDBGrid_projects;
    g.setFocusedEntry(entryOfId(*w, 1));
    g.groupByColumn(ProjectGridData::columnOf("controller"));
    g.ungroupColumn(ProjectGridData::columnOf("controller"));
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    auto at = [&](QPoint gridPoint) { return img.pixelColor(g.mapTo(w, gridPoint)); };

    const QRect focused = g.entryRect(g.view().focus());
    ASSERT_FALSE(focused.isEmpty());
    // Inside the focused line's url cell, right of its text: the highlight.
    const QRect url = g.headerCellRect(ProjectGridData::columnOf("url"));
    EXPECT_EQ(at(QPoint(url.right() - 6, focused.top() + 2 * 18 + 9)), TfrmProjectBrowser::HighlightColour);
    // Another line's cell: white.
    const QRect other = g.entryRect(g.view().focus() + 1);
    ASSERT_FALSE(other.isEmpty());
    EXPECT_EQ(at(QPoint(url.right() - 6, other.top() + 2 * 18 + 9)), QColor(Qt::white));
    EXPECT_EQ(at(g.headerCellRect(ProjectGridData::columnOf("mixer")).center() + QPoint(30, 0)),
              TProjectGrid::HeaderColour);
    EXPECT_EQ(at(g.groupPanelRect().bottomRight() - QPoint(4, 4)), TProjectGrid::GroupPanelColour);

    // The focused title is drawn in navy, another's in blue: both colours are on screen.
    auto hasColour = [&](QRect r, QColor c) {
        r = QRect(g.mapTo(w, r.topLeft()), r.size());
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                if (img.pixelColor(x, y) == c) return true;
        return false;
    };
    const QRect title = g.headerCellRect(ProjectGridData::columnOf("title"));
    EXPECT_TRUE(hasColour(QRect(title.left(), focused.top(), title.width(), 18), TProjectGrid::FocusTextColour));
    EXPECT_TRUE(hasColour(QRect(title.left(), other.top(), title.width(), 18), TProjectGrid::TitleTextColour));
    const QRect user = g.headerCellRect(ProjectGridData::columnOf("username"));
    EXPECT_TRUE(hasColour(QRect(user.left(), other.top(), user.width(), 18), TProjectGrid::OwnerTextColour));

    const QByteArray dir = qgetenv("TARVIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(img.save(QString::fromLocal8Bit(dir) + "/project_browser.png"));
        g.groupByColumn(ProjectGridData::columnOf("controller"));
        g.toggleGroup(1);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + "/project_browser_grouped.png"));
    }
}
