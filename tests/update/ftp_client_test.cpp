// The FTP client against a real server on loopback.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "tests/update/ftp_fixture.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {
QByteArray pattern(int n)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

using FtpClientTest = FtpFixture;

TEST_F(FtpClientTest, FetchesSizeAndFileReportingEveryThousand)
{
    startServer();
    const QByteArray data = pattern(123456);
    put("tarviksetup.deb", data);
    FtpClient ftp(account());
    ASSERT_EQ(ftp.connect(), FtpResult::Ok) << ftp.lastError();
    int64_t size = 0;
    ASSERT_EQ(ftp.size("tarviksetup.deb", size), FtpResult::Ok);
    EXPECT_EQ(size, 123456);

    std::vector<int64_t> counts;
    const QString local = temp.filePath("got.deb");
    ASSERT_EQ(ftp.download("tarviksetup.deb", local.toStdString(), 123456,
                           [&](int64_t n) { counts.push_back(n); }),
              FtpResult::Ok);
    EXPECT_EQ(readFile(local), data);
    EXPECT_FALSE(ftp.usedTls());
    // Every multiple of 1000 up to the size was reported, counts only grow, the last
    // one is the whole file.
    int thousands = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(counts[i], counts[i - 1]);
        }
        if (counts[i] % 1000 == 0) ++thousands;
    }
    EXPECT_EQ(thousands, 123);
    EXPECT_EQ(counts.back(), 123456);
    ftp.disconnect();
}

TEST_F(FtpClientTest, FailuresAreToldApartAndLeaveNoFile)
{
    startServer();
    const QString local = temp.filePath("none.deb");
    {
        FtpClient ftp(account());
        ASSERT_EQ(ftp.connect(), FtpResult::Ok);
        int64_t size = -1;
        EXPECT_EQ(ftp.size("missing.deb", size), FtpResult::NotFound);
        EXPECT_EQ(ftp.download("missing.deb", local.toStdString(), 1000), FtpResult::NotFound);
        EXPECT_FALSE(QFile::exists(local));
        // The local file cannot be written (its folder does not exist).
        put("here.inf", "x");
        EXPECT_EQ(ftp.download("here.inf", temp.filePath("no/such/folder/x").toStdString(), 1000),
                  FtpResult::LocalWriteFailed);
    }
    {
        FtpSettings s = account();
        s.password = "wrong";
        FtpClient ftp(s);
        EXPECT_EQ(ftp.connect(), FtpResult::LoginFailed);
        // The password is in nothing the client reports.
        EXPECT_EQ(ftp.lastError().find(password), std::string::npos);
    }
    {
        // TLS required (what the settings hold unless clear FTP is allowed), and this
        // server speaks only in clear.
        FtpSettings s = account();
        s.allowClear = false;
        FtpClient ftp(s);
        EXPECT_EQ(ftp.connect(), FtpResult::ConnectFailed);
    }
    {
        const int port = server.port();
        server.stop();
        FtpSettings s = account();
        s.port = port;
        FtpClient ftp(s);
        EXPECT_EQ(ftp.connect(), FtpResult::ConnectFailed);
    }
}

TEST_F(FtpClientTest, UsesTlsWhenTheServerOffersItAndChecksItsCertificate)
{
    // This server refuses the login in clear: only a TLS session can log in.
    const QString pem = makeCertificate();
    startServer({"--cert", pem});
    put("tarvik_update.inf", "[AppUpdate]\nnewversion=1,4,0,0\n");
    FtpSettings s = account();
    s.allowClear = false;
    s.caFile = temp.filePath("server.crt").toStdString();
    {
        FtpClient ftp(s);
        ASSERT_EQ(ftp.connect(), FtpResult::Ok) << ftp.lastError();
        const QString local = temp.filePath("tarvik_update.inf");
        ASSERT_EQ(ftp.download("tarvik_update.inf", local.toStdString(), 1000), FtpResult::Ok)
            << ftp.lastError();
        EXPECT_TRUE(ftp.usedTls());
        EXPECT_EQ(readFile(local), "[AppUpdate]\nnewversion=1,4,0,0\n");
    }
    {
        // A certificate nobody vouches for is refused, not used.
        FtpClient ftp(account());
        EXPECT_EQ(ftp.connect(), FtpResult::ConnectFailed);
    }
}

// Every fetch stops at its limit: a server that sends without end fills neither the
// disk nor the memory, and the part already written is gone.
TEST_F(FtpClientTest, FetchesStopAtTheirLimit)
{
    startServer({"--endless", "endless.deb", "--endless", "endless.inf"});
    put("endless.deb", "x");
    put("endless.inf", "x");
    put("small.inf", QByteArray(999, 'a'));
    FtpClient ftp(account());
    ASSERT_EQ(ftp.connect(), FtpResult::Ok) << ftp.lastError();
    const QString local = temp.filePath("endless.deb");
    EXPECT_EQ(ftp.download("endless.deb", local.toStdString(), 3u << 20), FtpResult::TooLarge);
    EXPECT_FALSE(QFile::exists(local));
    std::string text = "old";
    EXPECT_EQ(ftp.fetch("endless.inf", text, 4096), FtpResult::TooLarge);
    EXPECT_TRUE(text.empty());
    // Up to the limit exactly is fine; one byte more is not.
    EXPECT_EQ(ftp.fetch("small.inf", text, 999), FtpResult::Ok);
    EXPECT_EQ(text, std::string(999, 'a'));
    EXPECT_EQ(ftp.fetch("small.inf", text, 998), FtpResult::TooLarge);
    // The connection is still good for the next fetch.
    EXPECT_EQ(ftp.fetch("small.inf", text, 1000), FtpResult::Ok);
}
