// The web window offscreen against a small web server of the tests' own.
#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QAction>
#include <QProcess>
#include <QScreen>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include "common/runtime.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "sim/sim_bus.h"
#include "tests/support/controls.h"
#include "tests/support/fake_frame.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"
#include "tests/update/py_server.h"
#include "update/update_feature.h"
#include "update/web_window.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {

// The window's controls, by their names.
QWebEngineView* browser(const QObject& w) { return control<QWebEngineView>(w, "browser"); }
QLineEdit* urlEdit(const QObject& w) { return control<QLineEdit>(w, "urlEdit"); }
QLabel* sandboxLabel(const QObject& w) { return control<QLabel>(w, "sandboxLabel"); }

// Runs the page's script and returns its answer as text.
QString evaluate(TfrmWeb* w, const QString& script)
{
    QString result;
    bool done = false;
    browser(*w)->page()->runJavaScript(script, [&](const QVariant& v) {
        result = v.toString();
        done = true;
    });
    waitUntil([&] { return done; });
    return result;
}

}  // namespace

class WebWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A small PDF "chapter" for the manual items.
        QPdfWriter pdf(temp.filePath("x1.pdf"));
        QPainter p(&pdf);
        p.drawText(QPointF(200, 400), "Chapter X1 of the manual");
        p.end();
        ASSERT_TRUE(server.start("http_server.py", {"--dir", temp.path()}));
        base = QString("http://127.0.0.1:%1").arg(server.port());
        store->writeString("Web", "searchquery", (base + "/search?q=%1").toStdString());
        store->writeString("Web", "quelta", (base + "/page2").toStdString());
        // The engine runs without its sandbox in these tests: pages from the test's
        // server are let in (the window warns), except where a test says otherwise.
        store->writeString("Web", "allowwithoutsandbox", "1");
        // The frame's web window is ours.
        frame.setWebViewer([this](const std::string& a) { showWebPage(frame, a); });
    }

    void TearDown() override
    {
        if (TfrmWeb* w = webWindow(frame)) w->close();
        flushDeletes();
    }

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Opens address through the frame and waits until the page has loaded.
    TfrmWeb* open(const QString& address)
    {
        frame.ShowWebPage(address.toStdString());
        TfrmWeb* w = webWindow(frame);
        if (!w) {
            ADD_FAILURE() << "no web window";
            return nullptr;
        }
        EXPECT_TRUE(waitForLoad(w, [] { return true; }));
        return w;
    }

    // Waits until the view has finished loading an address satisfying ok().
    template <typename Ok>
    bool waitForLoad(TfrmWeb* w, Ok ok)
    {
        bool finished = false;
        auto c = QObject::connect(browser(*w), &QWebEngineView::loadFinished,
                                  [&](bool) { finished = true; });
        const bool r = waitUntil([&] { return finished && ok(); }, 20000);
        QObject::disconnect(c);
        return r;
    }

    int hits(const QString& path)
    {
        QProcess curl;
        // A plain request of our own, outside the window (no browser cache involved).
        curl.start("/usr/bin/python3",
                   {"-c", QString("import urllib.request;print(urllib.request.urlopen('%1/hits?path=%2').read().decode())")
                              .arg(base, path)});
        curl.waitForFinished(10000);
        return curl.readAllStandardOutput().trimmed().toInt();
    }

    QTemporaryDir temp;
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime runtime{clock, messages};
    SimBus bus{clock};
    DeviceLayer device{bus};
    TUsb usb{device};
    std::unique_ptr<SettingsStore> store = SettingsStore::file(temp.filePath("settings.ini").toStdString());
    PlatformPlaces places;
    FakeFrame frame{usb, *store, places};
    PyServer server;
    QString base;
};

TEST_F(WebWindowTest, TwoCallsLeaveOneWindowShowingTheSecondPage)
{
    TfrmWeb* first = open(base + "/page1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Quelta/TARVIK - web browser");
    EXPECT_TRUE(first->isVisible());
    TfrmWeb* second = open(base + "/page2");
    EXPECT_EQ(first, second);
    int windows = 0;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmWeb*>(t)) ++windows;
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(waitUntil([&] { return browser(*second)->title() == "Page two"; }));
    EXPECT_EQ(urlEdit(*second)->text(), base + "/page2");
}

TEST_F(WebWindowTest, BackForwardAndTheAddressAfterARedirect)
{
    TfrmWeb* w = open(base + "/page1");
    ASSERT_NE(w, nullptr);
    // Nowhere to go back to: nothing happens.
    click(*w, "backButton");
    click(*w, "forwardButton");
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Page one"; }));

    // Typed into the address box, Enter: the redirect's target is what the box shows.
    urlEdit(*w)->setText(base + "/redirect");
    QMetaObject::invokeMethod(urlEdit(*w), "returnPressed");
    ASSERT_TRUE(waitForLoad(w, [&] { return urlEdit(*w)->text() == base + "/page2"; }));
    EXPECT_EQ(browser(*w)->title(), "Page two");

    click(*w, "backButton");
    ASSERT_TRUE(waitForLoad(w, [&] { return urlEdit(*w)->text() == base + "/page1"; }));
    click(*w, "forwardButton");
    ASSERT_TRUE(waitForLoad(w, [&] { return urlEdit(*w)->text() == base + "/page2"; }));
}

TEST_F(WebWindowTest, WordsAreSearchedAndNothingComesFromACache)
{
    TfrmWeb* w = open(base + "/page1");
    ASSERT_NE(w, nullptr);
    urlEdit(*w)->setText("brenvale dsp filters");
    click(*w, "goButton");
    ASSERT_TRUE(waitForLoad(w, [&] { return browser(*w)->title() == "Search"; }));
    EXPECT_EQ(evaluate(w, "document.body.innerText").contains("Searched for: brenvale dsp filters"), true);

    // page1 may be cached for an hour; without a cache the window asks the server again.
    const int before = hits("/page1");
    urlEdit(*w)->setText(base + "/page1");
    click(*w, "goButton");
    ASSERT_TRUE(waitForLoad(w, [&] { return browser(*w)->title() == "Page one"; }));
    EXPECT_EQ(hits("/page1"), before + 1);
}

// Without the engine's sandbox the window shows the program's own pages only and says
// why; what a page would fetch from the network is not fetched either. The setting
// lets every page in, with a warning in the window meanwhile.
TEST_F(WebWindowTest, WithoutTheSandboxOnlyTheProgramsOwnPagesShow)
{
    store->writeString("Web", "allowwithoutsandbox", "0");
    const int before = hits("/page1");
    TfrmWeb* w = open("qrc:/testhelp/help_page.html");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ownPagesOnly());
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Help of the tests"; }));
    EXPECT_FALSE(sandboxLabel(*w)->isHidden());
    EXPECT_TRUE(sandboxLabel(*w)->text().contains("shows only the program's own pages"));

    frame.ShowWebPage((base + "/page1").toStdString());
    EXPECT_TRUE(waitUntil([&] { return sandboxLabel(*w)->text().contains(base + "/page1 was not opened"); }));
    urlEdit(*w)->setText(base + "/page2");
    click(*w, "goButton");
    EXPECT_TRUE(waitUntil([&] { return sandboxLabel(*w)->text().contains(base + "/page2 was not opened"); }));
    // Still the help page, and the server never asked.
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(browser(*w)->title(), "Help of the tests");
    EXPECT_EQ(hits("/page1"), before);
    EXPECT_EQ(hits("/page2"), 0);
    w->close();
    flushDeletes();

    store->writeString("Web", "allowwithoutsandbox", "1");
    w = open(base + "/page1");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ownPagesOnly());
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Page one"; }));
    EXPECT_TRUE(sandboxLabel(*w)->text().startsWith("Warning: "));
    EXPECT_FALSE(sandboxLabel(*w)->isHidden());
}

TEST_F(WebWindowTest, HelpPagesFromResourcesAndPdfChaptersShow)
{
    TfrmWeb* w = open("qrc:/testhelp/help_page.html");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Help of the tests"; }));

    w = open(base + "/files/x1.pdf");
    ASSERT_TRUE(waitUntil([&] { return urlEdit(*w)->text() == base + "/files/x1.pdf"; }));
    // Shown in the engine's PDF viewer, not handed away as a download.
    EXPECT_TRUE(waitUntil([&] { return evaluate(w, "document.contentType") == "application/pdf"; }));
}

TEST_F(WebWindowTest, PrintAsksForThePrinterAndPrintsThePage)
{
    TfrmWeb* w = open(base + "/page2");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(waitUntil([&] { return browser(*w)->title() == "Page two"; }));
    const QString out = temp.filePath("printed.pdf");
    int asked = 0;
    w->choosePrinter = [&](QPrinter& p) {
        ++asked;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(out);
        p.setResolution(96);  // a small sheet picture is enough to look at
        return true;
    };
    bool finished = false, ok = false;
    QObject::connect(w, &TfrmWeb::printFinished, [&](bool r) {
        finished = true;
        ok = r;
    });
    click(*w, "printButton");
    // Closing while the engine prints waits for the print.
    w->close();
    EXPECT_EQ(webWindow(frame), w);
    ASSERT_TRUE(waitUntil([&] { return finished; }, 90000));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ok);
    // The engine prints the page as a picture: the sheet carries the page's ink.
    QProcess raster;
    raster.start("pdftoppm", {"-r", "30", "-gray", "-singlefile", out, temp.filePath("sheet")});
    ASSERT_TRUE(raster.waitForFinished(60000));
    const QImage sheet(temp.filePath("sheet.pgm"));
    ASSERT_FALSE(sheet.isNull());
    int dark = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) dark += qGray(sheet.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);

    EXPECT_EQ(webWindow(frame), nullptr);
    flushDeletes();

    // The user says no to the printer: nothing is printed.
    w = open(base + "/page2");
    ASSERT_NE(w, nullptr);
    QFile::remove(out);
    w->choosePrinter = [&](QPrinter&) { return false; };
    click(*w, "printButton");
    EXPECT_FALSE(waitUntil([&] { return QFile::exists(out); }, 300));
}

TEST_F(WebWindowTest, PlaceIsStoredOnCloseAndKeptOnScreenAtTheNextOpening)
{
    TfrmWeb* w = open(base + "/page1");
    ASSERT_NE(w, nullptr);
    // Default place and size of a first opening.
    EXPECT_EQ(w->width(), 795);
    EXPECT_EQ(w->height(), 550);
    // The resize rules of the address strip and the Close button.
    w->resize(700, 400);
    EXPECT_EQ(urlEdit(*w)->width(), 700 - 110);
    EXPECT_EQ(control<QPushButton>(*w, "goButton")->x(), urlEdit(*w)->width() + 47);
    EXPECT_EQ(control<QPushButton>(*w, "RzBitBtn_Close")->x(), 700 - 59);

    w->close();
    flushDeletes();
    EXPECT_EQ(webWindow(frame), nullptr);
    EXPECT_EQ(store->readInt("coordinates", "webformwidth", 0), 700);
    EXPECT_EQ(store->readInt("coordinates", "webformheight", 0), 400);

    // Saved far off the screen: it comes back inside, and the correction is stored.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    store->writeInt("coordinates", "webformleft", screen.width() + 500);
    store->writeInt("coordinates", "webformtop", 20);
    w = open(base + "/page2");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x(), screen.width() - 100);
    EXPECT_EQ(store->readInt("coordinates", "webformleft", 0), screen.width() - 100);
    EXPECT_EQ(w->width(), 700);
}

class WebFrameTest : public FrameFixture {};

TEST_F(WebFrameTest, TheFramesPagesOpenInTheOneWebWindow)
{
    PyServer http;
    ASSERT_TRUE(http.start("http_server.py", {}));
    const QString base = QString("http://127.0.0.1:%1").arg(http.port());
    store->writeString("Web", "quelta", (base + "/page2").toStdString());
    store->writeString("Web", "allowwithoutsandbox", "1");
    auto frame = makeFrame();
    // The update subsystem is built: its menu item is usable and the frame's pages go
    // to the program's own window.
    EXPECT_TRUE(control<QAction>(frame.get(), "Menu_InternetUpdates")->isEnabled());
    frame->ShowWebPage("qrc:/testhelp/help_page.html");
    TfrmWeb* w = webWindow(*frame);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Help of the tests"; }, 20000));

    // A manual chapter from the menu: the same window, the chapter's address.
    store->writeString("Web", "manual", (base + "/files/").toStdString());
    QAction* chapter = nullptr;
    for (QAction* a : frame->findChild<QMenu*>("Menu_Manual")->actions())
        if (a->text() == "X1 - DDS menu Summary") chapter = a;
    ASSERT_NE(chapter, nullptr);
    chapter->trigger();
    EXPECT_EQ(webWindow(*frame), w);
    EXPECT_EQ(urlEdit(*w)->text(), base + "/files/x1.pdf");

    // "Quelta home" is the controller page of the settings.
    click(*w, "queltaHomeButton");
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Page two"; }, 20000));
    frame.reset();
}

TEST_F(WebFrameTest, HelpFromAModalWindowOpensTheBuiltInPageAboveIt)
{
    auto frame = makeFrame();
    frame->show();
    auto modal = std::make_unique<QDialog>(frame.get());
    modal->setModal(true);
    modal->show();
    QCoreApplication::processEvents();
    // A page built into the program, offline.
    frame->ShowWebPage("qrc:/help/update.html");
    TfrmWeb* w = webWindow(*frame);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->windowHandle(), nullptr);
    // In front of the dialog that asked, and not blocked by it.
    EXPECT_EQ(w->windowHandle()->transientParent(), modal->windowHandle());
    EXPECT_TRUE(waitUntil([&] { return browser(*w)->title() == "Internet updates"; }, 20000));
    modal.reset();
    frame.reset();
}
