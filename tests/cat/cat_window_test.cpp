// The CAT server in the program: its Setup menu item and dialog, its settings, and the
// server on the frame's own request slots.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "cat/cat_dialog.h"
#include "cat/cat_feature.h"
#include "cat/cat_rig.h"
#include "cat/cat_server.h"
#include "cat/cat_settings.h"
#include "sim/sim_trx_model.h"
#include "tests/support/controls.h"
#include "tests/support/fixtures.h"

using namespace tarvik;
using tarvik::test::click;
using tarvik::test::control;
using tarvik::test::FrameFixture;

namespace {
// Runs the event loop until pred() holds or ms have passed.
template <typename Pred>
bool waitUntil(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return pred();
}

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
}  // namespace

class CatWindow : public FrameFixture {};

TEST_F(CatWindow, SetupItemDialogAndSettings)
{
    auto f = makeFrame();
    auto* item = f->findChild<QAction*>("catServerAction");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "CAT server");
    EXPECT_TRUE(control<QMenu>(f.get(), "Menu_Setup")->actions().contains(item));
    EXPECT_TRUE(item->isEnabled());
    CatServer* server = catServer(*f);
    ASSERT_TRUE(server);
    EXPECT_FALSE(server->listening());  // off until the user turns it on

    CatServerDialog dlg(*server, *store);
    EXPECT_EQ(dlg.windowTitle(), "CAT server");
    EXPECT_FALSE(control<QCheckBox>(dlg, "catOnCheck")->isChecked());
    EXPECT_EQ(control<QSpinBox>(dlg, "portSpin")->value(), 4532);
    EXPECT_EQ(control<QLineEdit>(dlg, "listenEdit")->text(), "127.0.0.1");
    EXPECT_EQ(control<QPlainTextEdit>(dlg, "allowedEdit")->toPlainText(), "");
    EXPECT_TRUE(control<QCheckBox>(dlg, "pttCheck")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dlg, "remotePttCheck")->isChecked());

    control<QCheckBox>(dlg, "catOnCheck")->setChecked(true);
    control<QSpinBox>(dlg, "portSpin")->setValue(4599);
    control<QLineEdit>(dlg, "listenEdit")->setText("0.0.0.0");
    control<QPlainTextEdit>(dlg, "allowedEdit")->setPlainText("192.168.1.0/24\n10.1.2.300\n");
    control<QCheckBox>(dlg, "remotePttCheck")->setChecked(true);
    click(dlg, "okButton");
    // A bad entry: said, and the dialog stays open to put it right.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find("\"10.1.2.300\" is not an address or a subnet"), std::string::npos);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(ReadCatSettings(*store).Enabled);

    control<QPlainTextEdit>(dlg, "allowedEdit")->setPlainText("192.168.1.0/24\n 10.1.2.3 \n\n");
    click(dlg, "okButton");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const CatSettings s = ReadCatSettings(*store);
    EXPECT_TRUE(s.Enabled);
    EXPECT_EQ(s.Port, 4599);
    EXPECT_EQ(s.Listen, "0.0.0.0");
    EXPECT_EQ(s.AllowList, (std::vector<std::string>{"192.168.1.0/24", "10.1.2.3"}));
    EXPECT_TRUE(s.AllowPtt);
    EXPECT_TRUE(s.AllowPttRemote);

    CatServerDialog again(*server, *store);  // the next opening shows what was stored
    EXPECT_EQ(control<QPlainTextEdit>(again, "allowedEdit")->toPlainText(), "192.168.1.0/24\n10.1.2.3\n");
    EXPECT_TRUE(control<QCheckBox>(again, "catOnCheck")->isChecked());
}

TEST_F(CatWindow, TheServerRunsOnTheFramesSlotsAndFollowsItsStatusPoll)
{
    SimBoard& board = addStandardBoard();
    auto trx = std::make_shared<SimTrxModel>(true);
    board.addModel(trx);
    auto f = makeFrame();
    EXPECT_FALSE(startCatServer(*f, "99999"));
    EXPECT_NE(messages.lastText().find("--cat-server needs a port from 1 to 65535"), std::string::npos);
    const int port = freePort();
    ASSERT_TRUE(startCatServer(*f, std::to_string(port)));
    CatServer* server = catServer(*f);
    EXPECT_EQ(server->address(), "127.0.0.1:" + std::to_string(port));

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(client.waitForConnected(5000));
    auto ask = [&](const char* line) {
        client.write(line);
        waitUntil([&] { return client.canReadLine(); }, 200);
        // Not answered at once: the frame's queue timer runs the slot, as every 10 ms.
        for (int i = 0; i < 60 && !client.canReadLine(); ++i) {
            f->Timer_USBqueueTimer();
            waitUntil([&] { return client.canReadLine(); }, 20);
        }
        return client.readLine().toStdString();
    };
    EXPECT_EQ(ask("f\n"), "RPRT -6\n");  // no status poll yet: the controller is not known
    f->Timer_USBstatusTimer();
    f->Timer_USBqueueTimer();
    ASSERT_TRUE(f->controllerPresent());

    EXPECT_EQ(ask("F 7050000\n"), "RPRT 0\n");
    EXPECT_EQ(trx->vfo[0].frequency, 7050000);

    CatServerDialog dlg(*server, *store);
    ASSERT_EQ(control<QListWidget>(dlg, "clientsList")->count(), 1);
    const QString row = control<QListWidget>(dlg, "clientsList")->item(0)->text();
    EXPECT_TRUE(row.startsWith("127.0.0.1:")) << row.toStdString();
    EXPECT_TRUE(row.contains("2 command(s)   last: F 7050000")) << row.toStdString();
    EXPECT_TRUE(control<QCheckBox>(dlg, "catOnCheck")->isChecked());  // running for this session

    // The cable pulled: the next poll fails, clients get errors, not the last status.
    bus.unplug(board.serial());
    f->Timer_USBstatusTimer();
    f->Timer_USBqueueTimer();
    ASSERT_FALSE(f->controllerPresent());
    EXPECT_EQ(ask("f\n"), "RPRT -6\n");

    // A command waiting for the slot when the server stops is not sent afterwards.
    bus.plug(board.serial());
    f->Timer_USBstatusTimer();
    f->Timer_USBqueueTimer();
    ASSERT_TRUE(f->controllerPresent());
    client.write("F 7060000\n");
    ASSERT_TRUE(waitUntil([&] { return f->Queue.isPending(CatRig::Slot); }, 2000));
    server->stop();
    EXPECT_FALSE(f->Queue.isPending(CatRig::Slot));
    for (int i = 0; i < 3; ++i) f->Timer_USBqueueTimer();
    EXPECT_EQ(trx->vfo[0].frequency, 7050000);
    EXPECT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5000));
}
