#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <gtest/gtest.h>

#include "app/hints.h"
#include "app/main_window.h"
#include "link/vale_com_port.h"
#include "tests/support/fixtures.h"

using namespace tarvik;

class MainWindow : public tarvik::test::FrameFixture {
protected:
    // One status period: the status timer marks slot 0, the queue timer serves it.
    void poll(TfrmMain& f)
    {
        f.Timer_USBstatusTimer();
        // Round robin: other pending slots may be served before slot 0.
        for (int i = 0; i < UsbQueue::SlotCount && f.Queue.isPending(0); ++i) {
            f.Timer_USBqueueTimer();
            f.Timer_USBqueue->stop();
        }
    }
};

TEST_F(MainWindow, FrameHasItsCaptionToolbarAndStatusPanes)
{
    auto f = makeFrame();
    EXPECT_EQ(f->windowTitle(), " TARVIK");
    for (const char* name : {"RzBitBtn_Debug", "RzBitBtn_DSP", "RzBitBtn_DDS"})
        EXPECT_NE(f->findChild<QPushButton*>(name), nullptr) << name;
    EXPECT_EQ(f->RzStatusPane_left->width(), 330);
    EXPECT_GE(f->RzClockStatus1->width(), 113);  // wider only where the locale needs it
    EXPECT_EQ(f->RzStatusPane_COM->text().toStdString(), "No COM port");
    EXPECT_EQ(f->controllerMenus().size(), 8u);
}

TEST_F(MainWindow, StatusPanesFitAtTheDefaultSize)
{
    // No stored coordinates: the documented 400 x 300, widened for the panes.
    auto f = makeFrame();
    f->show();
    QApplication::processEvents();
    f->RzStatusPane_left->setText("USB: Quelta USB controller  s/n: QLT00001");
    const QLabel* panes[] = {f->RzStatusPane_left, f->RzStatusPane_Quelta, f->RzStatusPane_COM,
                             f->RzClockStatus1};
    auto inBar = [&](const QLabel* l) { return l->mapTo(f.get(), QPoint(0, 0)).x(); };
    for (int i = 0; i + 1 < 4; ++i)
        EXPECT_LE(inBar(panes[i]) + panes[i]->width(), inBar(panes[i + 1]))
            << panes[i]->objectName().toStdString() << " overlaps the next pane";
    EXPECT_LE(inBar(f->RzClockStatus1) + f->RzClockStatus1->width(), f->width());
    EXPECT_GE(f->RzClockStatus1->width(), 113);
    EXPECT_LE(f->RzClockStatus1->fontMetrics().horizontalAdvance(f->RzClockStatus1->text()),
              f->RzClockStatus1->contentsRect().width());
}

TEST_F(MainWindow, ToolbarButtonsCarryHintsThatShowForTheirTime)
{
    auto f = makeFrame();
    for (QPushButton* b : {f->RzBitBtn_Debug, f->RzBitBtn_DSP, f->RzBitBtn_DDS})
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();

    HintStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), HintPauseMs);
    HintFilter filter;
    QPushButton plain("no hint");
    QHelpEvent none(QEvent::ToolTip, QPoint(2, 2), QPoint(2, 2));
    EXPECT_FALSE(filter.eventFilter(&plain, &none));  // goes on to the parent
    f->show();
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), f->RzBitBtn_DSP->mapToGlobal(QPoint(2, 2)));
    EXPECT_TRUE(filter.eventFilter(f->RzBitBtn_DSP, &e));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), f->RzBitBtn_DSP->toolTip());
    QToolTip::hideText();
}

TEST_F(MainWindow, StatusPollFollowsTheControllerInAndOut)
{
    auto f = makeFrame();
    poll(*f);
    EXPECT_EQ(f->RzStatusPane_left->text().toStdString(), "USB: Quelta not detected");
    EXPECT_FALSE(f->controllerPresent());
    for (QAction* a : f->controllerMenus()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    SimBoard& b = addStandardBoard();
    b.firmware = "2.07";
    poll(*f);
    EXPECT_EQ(f->RzStatusPane_left->text().toStdString(), "USB: Quelta USB controller  s/n: QLT00001");
    EXPECT_EQ(f->RzStatusPane_Quelta->text().toStdString(), "Quelta v2.07 ready");
    EXPECT_TRUE(f->controllerPresent());
    EXPECT_EQ(f->model().controller().version, "2.07");
    auto versionReads = [&b] { return std::count(b.commands.begin(), b.commands.end(), "$$$CFG_Z"); };
    const long reads = versionReads();
    poll(*f);
    EXPECT_EQ(versionReads(), reads);  // once per connection

    f->Queue.request(30);
    f->Queue.request(39);
    bus.unplug("QLT00001");
    poll(*f);
    EXPECT_EQ(f->RzStatusPane_left->text().toStdString(), "USB: Quelta not detected");
    EXPECT_EQ(f->RzStatusPane_Quelta->text().toStdString(), "");
    EXPECT_FALSE(f->Queue.isPending(30));
    EXPECT_FALSE(f->Queue.isPending(39));
    EXPECT_FALSE(f->controllerPresent());
    for (QAction* a : f->controllerMenus()) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // Back again: a new connection, whose version is read again.
    bus.plug("QLT00001");
    poll(*f);
    EXPECT_EQ(versionReads(), reads + 1);
    EXPECT_EQ(f->RzStatusPane_Quelta->text().toStdString(), "Quelta v2.07 ready");
}

TEST_F(MainWindow, EmptyVersionAnswerIsAskedForAgainAtTheNextPoll)
{
    SimBoard& b = addStandardBoard();
    b.corrupt = true;
    auto f = makeFrame();
    poll(*f);
    EXPECT_TRUE(f->controllerPresent());
    EXPECT_EQ(f->RzStatusPane_Quelta->text().toStdString(), "");
    b.corrupt = false;
    poll(*f);
    EXPECT_EQ(f->RzStatusPane_Quelta->text().toStdString(), "Quelta v2.07 ready");
}

TEST_F(MainWindow, ComPortThatCannotOpenShowsTheErrorAndAStruckOutPane)
{
    store->writeString("RS232", "Comport", "COM9");
    auto f = std::make_unique<TfrmMain>(usb, *store, places, nullptr, 1920, 1080);
    f->Timer_USBqueue->stop();
    f->RegIniData.ComPort = tempPath("no-such-port");
    f->OpenDspPort();
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown().back().icon, MsgIcon::Error);
    EXPECT_EQ(messages.lastText(), "Failed to open serial port " + f->RegIniData.ComPort +
                                       "\r\nThis port may not exist on you computer\r\nIf so "
                                       "please select another port or select 'none'\r\n    Press OK:");
    EXPECT_TRUE(f->RzStatusPane_COM->font().strikeOut());
    EXPECT_FALSE(f->ComPortOpen);
    EXPECT_FALSE(f->Menu_DSP_direct->isEnabled());

    f->RegIniData.ComPort = "none";
    f->OpenDspPort();
    EXPECT_EQ(f->RzStatusPane_COM->text().toStdString(), "No COM port");
}

TEST_F(MainWindow, ValeFolderTestWarnsWithTheFolderName)
{
    auto f = makeFrame();
    f->RegIniData.ValeFolder = tempPath("missing");
    EXPECT_FALSE(f->ValeFolderTest());
    EXPECT_EQ(messages.lastText(), "Cannot find your Vale folder :  " + tempPath("missing"));
    f->RegIniData.ValeFolder = tempPath("");
    EXPECT_TRUE(f->ValeFolderTest());
}

TEST_F(MainWindow, CloseStoresTheFramePositionAndStopsPolling)
{
    auto f = makeFrame();
    f->move(120, 140);
    f->resize(960, 480);
    f->close();
    EXPECT_TRUE(f->Closing);
    f->Timer_USBstatusTimer();
    EXPECT_FALSE(f->Queue.isPending(0));
    EXPECT_EQ(store->readInt("coordinates", "mainformwidth", 0), 960);
    EXPECT_EQ(store->readInt("coordinates", "mainformheight", 0), 480);
}

TEST_F(MainWindow, TilingKeepsFixedSizeChildrenAndTheSavedFrameFitsTheScreen)
{
    auto f = makeFrame();  // on a 1920 x 1080 screen
    f->resize(1000, 700);
    f->show();
    f->RzBitBtn_DDS->click();  // the fixed-size DDS panel
    QMdiSubWindow* dds = f->mdiArea()->subWindowList().value(0);
    ASSERT_NE(dds, nullptr);
    auto* other = new QWidget;
    other->setMinimumSize(200, 150);
    QMdiSubWindow* sub = f->mdiArea()->addSubWindow(other);
    sub->show();
    const QSize fixed = dds->size();
    f->mdiArea()->tileSubWindows();
    EXPECT_EQ(f->size(), QSize(1000, 700));  // the frame does not grow for the tiles
    EXPECT_EQ(dds->size(), fixed);
    EXPECT_FALSE(dds->geometry().intersects(sub->geometry()));

    // Whatever size the frame got, it is stored as the next start will take it.
    f->resize(2264, 1400);
    f->close();
    RegIniData_type stored;
    stored.MainFormLeft = store->readInt("coordinates", "mainformleft", -1);
    stored.MainFormTop = store->readInt("coordinates", "mainformtop", -1);
    stored.MainFormWidth = store->readInt("coordinates", "mainformwidth", -1);
    stored.MainFormHeight = store->readInt("coordinates", "mainformheight", -1);
    EXPECT_EQ(stored.MainFormWidth, 1860);
    EXPECT_EQ(stored.MainFormHeight, 1020);
    EXPECT_FALSE(ClampMainFormCoords(stored, 1920, 1080));  // nothing left to correct
}

TEST(DataFile, NamedAfterTheStartTime)
{
    EXPECT_EQ(dataFileName("/t", 23, 59, 59, 999), "/t/DATA_235959999.RTF");
    EXPECT_EQ(dataFileName("/t/", 9, 5, 7, 42), "/t/DATA_090507042.RTF");
}

TEST_F(MainWindow, BuiltControllerMenusFollowThePollAndUnbuiltOnesStayDisabled)
{
    auto f = makeFrame();
    f->markBuilt(f->Menu_CodeOnly);  // as the loader installs itself
    QAction* loaders = f->Menu_DSP_EEPROM->menuAction();
    EXPECT_TRUE(loaders->isEnabled());  // before the first poll: as designed
    poll(*f);
    EXPECT_FALSE(loaders->isEnabled());
    addStandardBoard();
    poll(*f);
    EXPECT_TRUE(loaders->isEnabled());
    // A plain item follows the poll when its window is built and stays off when not.
    for (QAction* a : f->controllerMenus()) {
        if (a->menu()) continue;
        EXPECT_EQ(a->isEnabled(), f->isBuilt(a)) << a->objectName().toStdString();
    }
    // A submenu follows the poll once any of its items is built.
    EXPECT_EQ(f->Menu_SwrCal->menuAction()->isEnabled(),
              f->isBuilt(f->Menu_FwdCal) || f->isBuilt(f->Menu_RefCal) || f->isBuilt(f->Menu_CalSummary));
}
