// The two programs as separate processes: what only shows between processes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/single_instance.h"

using namespace tarvik;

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
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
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
