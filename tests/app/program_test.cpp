// The two programs as separate processes: what only shows between processes.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "common/runtime.h"
#include "core/link_context.h"
#include "core/settings.h"
#include "tests/support/controls.h"
#include "trxpanel/dds_window.h"
#include "trxpanel/trxpanel_feature.h"

using namespace tarvik;
using tarvik::test::control;

namespace {
struct Outcome {
    int exitCode = -1;
    bool finished = false;
    std::string out, err;
};

QProcessEnvironment quietEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    return env;
}

void finish(QProcess& p, Outcome& r, int timeoutMs)
{
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitCode();
    r.out += p.readAllStandardOutput().toStdString();
    r.err += p.readAllStandardError().toStdString();
}

Outcome runCliProcess(const QTemporaryDir& home, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(quietEnvironment(home));
    p.start(TARVIK_CLI_BINARY, args);
    Outcome r;
    finish(p, r, 60000);
    return r;
}

// `tarvik-cli sim-serve` as a process: one simulated board on a pseudo-terminal,
// reached through a link in the test's folder.
class SimServe {
public:
    explicit SimServe(const QTemporaryDir& home, const QStringList& extra = {})
        : link(home.filePath("ttyQUELTA").toStdString())
    {
        p_.setProcessEnvironment(quietEnvironment(home));
        p_.start(TARVIK_CLI_BINARY, QStringList{"sim-serve", "--sim-state", home.filePath("board.json"),
                                                "--link", QString::fromStdString(link)} +
                                        extra);
    }
    ~SimServe() { stop(); }
    // The next line it prints: the path to open, each time the board appears.
    std::string firstLine()
    {
        while (!p_.canReadLine())
            if (!p_.waitForReadyRead(60000)) return "";
        return p_.readLine().trimmed().toStdString();
    }
    // Ended as by Ctrl-C.
    Outcome stop()
    {
        Outcome r;
        if (p_.state() == QProcess::NotRunning) return r;
        p_.terminate();
        finish(p_, r, 30000);
        return r;
    }
    const std::string link;

private:
    QProcess p_;
};

// Lets the event loop run until cond holds, for at most ms milliseconds.
template <class Cond>
bool runUntil(Cond cond, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return cond();
}

// "VFO A    7.074.000  USB ..." of `dds status`: the frequency of the VFO.
std::string vfoFrequency(const std::string& status, char vfo)
{
    const std::string key = std::string("VFO ") + vfo;
    const size_t at = status.find(key);
    if (at == std::string::npos) return "";
    const size_t from = status.find_first_not_of(' ', at + key.size());
    return status.substr(from, status.find(' ', from) - from);
}
}  // namespace

TEST(Programs, ASecondCopyWithoutADisplayEndsWithAMessage)
{
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath("runtime"));
    QFile::setPermissions(home.filePath("runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The first copy, as far as the lock goes.
    SingleInstance first(home.filePath("runtime/tarvik.lock").toStdString());
    ASSERT_TRUE(first.acquired());

    QProcess second;
    second.setProcessEnvironment(quietEnvironment(home));
    second.start(TARVIK_GUI_BINARY, {"--simulate"});
    Outcome r;
    // Offscreen nobody can press Abort: the copy must not wait for it.
    finish(second, r, 60000);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Another instance of TARVIK is already running"), std::string::npos) << r.err;
}

TEST(Programs, ParallelCliRunsOnOneStateFileLoseNothing)
{
    QTemporaryDir home;
    const QString state = home.filePath("board.json");
    const QStringList common = {"--simulate", "--sim-state", state, "dds", "freq"};
    QProcess a, b;
    for (QProcess* p : {&a, &b}) p->setProcessEnvironment(quietEnvironment(home));
    a.start(TARVIK_CLI_BINARY, common + QStringList{"A", "7011000"});
    b.start(TARVIK_CLI_BINARY, common + QStringList{"B", "3727000"});
    Outcome ra, rb;
    finish(a, ra, 120000);
    finish(b, rb, 120000);
    ASSERT_EQ(ra.exitCode, 0) << ra.err;
    ASSERT_EQ(rb.exitCode, 0) << rb.err;

    QProcess status;
    status.setProcessEnvironment(quietEnvironment(home));
    status.start(TARVIK_CLI_BINARY, {"--simulate", "--sim-state", state, "dds", "status"});
    Outcome rs;
    finish(status, rs, 60000);
    ASSERT_EQ(rs.exitCode, 0) << rs.err;
    // Each run's answer line names its VFO and frequency as the status shows them.
    for (const Outcome* r : {&ra, &rb}) {
        ASSERT_GT(r->out.size(), 6u);
        const std::string vfo = r->out.substr(0, r->out.size() - 1);  // "VFO A 7.011.000"
        EXPECT_NE(rs.out.find(vfo), std::string::npos) << vfo << "\n" << rs.out;
    }
}

TEST(Programs, TheFrameOnTheDeviceSimServeOffersReachesReadyAndTunes)
{
    // The frame as `tarvik --device PATH` builds it: the real backend given one
    // device, on real time, with its own timers running.
    QTemporaryDir home;
    SimServe serve(home);
    ASSERT_EQ(serve.firstLine(), serve.link);
    {
        RealClock clock;
        RecordingMessages messages;
        ScopedRuntime rt(clock, messages);
        LinkOptions lo;
        lo.devices = {serve.link};
        LinkContext link(lo, clock);
        auto store = SettingsStore::file(home.filePath("settings.ini").toStdString());
        PlatformPlaces places;
        places.defaultValeFolder = home.filePath("vale").toStdString();
        places.programDataFolder = home.filePath("data").toStdString();
        places.defaultExportFolder = home.path().toStdString();
        TfrmMain frame(link.usb(), *store, places, nullptr, 1920, 1080);
        frame.show();
        const QLabel* pane = control<QLabel>(frame, "RzStatusPane_Quelta");
        ASSERT_TRUE(runUntil([&] { return pane->text() == "Quelta v2.07 ready"; }, 20000))
            << pane->text().toStdString();
        EXPECT_EQ(link.usb().Description, "Quelta on " + serve.link);

        control<QPushButton>(&frame, "RzBitBtn_DDS")->click();
        TfrmDDS* w = ddsPanel(frame);
        ASSERT_NE(w, nullptr);
        // The panel shows what the board's status says.
        ASSERT_TRUE(runUntil([&] { return test::control<QLabel>(w, "RzLabel_VFOA")->text().contains('.'); }, 10000));
        // Typed on VFO A as the user types it: a right click on the display, digits, Enter.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(5, 5), test::control<QLabel>(w, "RzLabel_VFOA")->mapToGlobal(QPointF(5, 5)),
                         Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(test::control<QLabel>(w, "RzLabel_VFOA"), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(5, 5), test::control<QLabel>(w, "RzLabel_VFOA")->mapToGlobal(QPointF(5, 5)),
                       Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(test::control<QLabel>(w, "RzLabel_VFOA"), &up);
        for (int k : {Qt::Key_1, Qt::Key_0, Qt::Key_Period, Qt::Key_1, Qt::Key_2, Qt::Key_5, Qt::Key_Return}) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QApplication::sendEvent(test::control<QPushButton>(w, "RzBitBtn_RIT"), &e);
        }
        EXPECT_EQ(test::control<QLabel>(w, "RzLabel_VFOA")->text().toStdString(), " 10.125.000");
        // Sent, and read back by the panel's next status polls.
        runUntil([] { return false; }, 1500);
        EXPECT_EQ(test::control<QLabel>(w, "RzLabel_VFOA")->text().toStdString(), " 10.125.000");
    }
    // The frame has let the device go: the board itself says where VFO A is.
    const Outcome status = runCliProcess(home, {"--device", QString::fromStdString(serve.link), "dds", "status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(vfoFrequency(status.out, 'A'), "10.125.000") << status.out;

    const Outcome ended = serve.stop();
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(serve.link)));  // the board is gone with it
    std::ifstream state(home.filePath("board.json").toStdString());
    EXPECT_TRUE(state.good());  // its state kept for the next run
}

TEST(Programs, TarvikWithDeviceOpensTheBoardSimServeOffers)
{
    // The program itself, offscreen: two clicks after start-up open the DDS panel and
    // copy VFO A to B; its wire trace shows the version read and the panel's polls.
    QTemporaryDir home;
    SimServe serve(home);
    ASSERT_EQ(serve.firstLine(), serve.link);
    const Outcome before = runCliProcess(home, {"--device", QString::fromStdString(serve.link), "dds", "status"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    ASSERT_NE(vfoFrequency(before.out, 'A'), vfoFrequency(before.out, 'B')) << before.out;

    const QString trace = home.filePath("wire.txt");
    QProcess tarvik;
    tarvik.setProcessEnvironment(quietEnvironment(home));
    tarvik.start(TARVIK_GUI_BINARY, {"--device", QString::fromStdString(serve.link), "--trace", trace,
                                     "--click", "RzBitBtn_DDS", "--click", "RzBitBtn_AtoB",
                                     "--screenshot", home.filePath("shot.png"), "--screenshot-delay", "4000"});
    Outcome r;
    finish(tarvik, r, 120000);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(trace.toStdString());
    const std::string wire((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(wire.find("read 9 9: $$TA2.07"), std::string::npos) << wire.substr(0, 2000);
    EXPECT_NE(wire.find("write $$$DDS_S"), std::string::npos);

    const Outcome after = runCliProcess(home, {"--device", QString::fromStdString(serve.link), "dds", "status"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(vfoFrequency(after.out, 'B'), vfoFrequency(before.out, 'A')) << after.out;
    EXPECT_EQ(serve.stop().exitCode, 0);
}

TEST(Programs, SimServeTakesItsFaultsAndPlugsTheCableBackIn)
{
    // The cable comes out after the nine bytes of the first command; two seconds
    // later the board is there again, under the same link.
    QTemporaryDir home;
    SimServe serve(home, {"--sim-fault", "unplug-after=9"});
    ASSERT_EQ(serve.firstLine(), serve.link);
    const QStringList version = {"--device", QString::fromStdString(serve.link), "version"};
    const Outcome cut = runCliProcess(home, version);
    EXPECT_EQ(cut.exitCode, 1);
    EXPECT_EQ(cut.err, "The controller gave no valid version reply.\n");
    ASSERT_EQ(serve.firstLine(), serve.link);  // plugged in again
    const Outcome back = runCliProcess(home, version);
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, "2.07\n");
    EXPECT_EQ(serve.stop().exitCode, 0);
}

// tarvik-cli sends a frequency and exits at once: the board takes the bytes all the
// same, and sim-serve's state keeps the change for its next run.
TEST(Programs, SimServeKeepsTheLastFrequencyChangeInItsState)
{
    QTemporaryDir home;
    {
        SimServe serve(home);
        ASSERT_EQ(serve.firstLine(), serve.link);
        const Outcome set =
            runCliProcess(home, {"--device", QString::fromStdString(serve.link), "dds", "freq", "A", "7011000"});
        ASSERT_EQ(set.exitCode, 0) << set.err;
        EXPECT_EQ(serve.stop().exitCode, 0);
    }
    SimServe again(home);
    ASSERT_EQ(again.firstLine(), again.link);
    const Outcome status = runCliProcess(home, {"--device", QString::fromStdString(again.link), "dds", "status"});
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(vfoFrequency(status.out, 'A'), "7.011.000") << status.out;
    EXPECT_EQ(again.stop().exitCode, 0);
}

// A password typed to tarvik-cli goes into the settings file, whole, and that file is
// then for its owner's eyes only; the secret never comes back on the terminal.
TEST(Programs, SecretsTypedIntoTheCliAreKeptForTheOwnerAlone)
{
    struct Case {
        QStringList verb;
        const char* section;
        const char* key;
        const char* said;
    };
    const Case cases[] = {
        {{"update", "password"}, "Update", "ftppassword", "update password stored\n"},
        {{"projects", "password"}, "Database", "password", "database password stored\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb.join(' ').toStdString());
        QTemporaryDir home;
        const QString file = home.filePath("settings.ini");
        {
            auto store = SettingsStore::file(file.toStdString());
            store->writeString("Other", "kept", "yes");
            store->sync();
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QProcess p;
        p.setProcessEnvironment(quietEnvironment(home));
        p.start(TARVIK_CLI_BINARY, c.verb + QStringList{"--settings", file});
        ASSERT_TRUE(p.waitForStarted());
        p.write("s3cret word\r\n");
        p.closeWriteChannel();
        Outcome r;
        finish(p, r, 60000);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.said);
        EXPECT_EQ(r.err.find("s3cret"), std::string::npos) << r.err;
        namespace fs = std::filesystem;
        EXPECT_EQ(fs::status(file.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        auto store = SettingsStore::file(file.toStdString());
        EXPECT_EQ(store->readString(c.section, c.key, ""), "s3cret word");
        EXPECT_EQ(store->readString("Other", "kept", ""), "yes");
    }
}

// What a verb says reaches the reader whole: into a pipe byte for byte (a NUL inside a
// text is no end), on a terminal with the control characters a text from a server or
// a database could carry shown as escapes instead of acted on.
TEST(Programs, CliOutputIsWholeAndATerminalSeesControlsEscaped)
{
    QTemporaryDir home;
    const QString reply = home.filePath("reply.txt");
    {
        std::ofstream f(reply.toStdString(), std::ios::binary);
        static const char bytes[] = "Title,ab\0cd\x1b]0;pwned\x07\x1b[2J,S,S\r\nAfter,5,B,D\r\nEND,2\r\n";
        f << std::string(bytes, sizeof bytes - 1);
    }
    const Outcome piped = runCliProcess(home, {"debug", "parse", reply});
    ASSERT_TRUE(piped.finished);
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    static const char raw[] = "ab\0cd\x1b]0;pwned\x07\x1b[2J";
    EXPECT_NE(piped.out.find(std::string(raw, sizeof raw - 1)), std::string::npos) << piped.out;
    EXPECT_NE(piped.out.find("After"), std::string::npos) << piped.out;

    // The same on a terminal of its own.
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        const QByteArray path = reply.toLocal8Bit();
        ::execl(TARVIK_CLI_BINARY, TARVIK_CLI_BINARY, "debug", "parse", path.constData(), nullptr);
        ::_exit(127);
    }
    std::string seen;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO once the program has gone
        seen.append(buf, size_t(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_NE(seen.find("ab\\x00cd\\x1b]0;pwned\\x07\\x1b[2J"), std::string::npos) << seen;
    EXPECT_EQ(seen.find('\x1b'), std::string::npos) << seen;
    EXPECT_NE(seen.find("After"), std::string::npos) << seen;
}
