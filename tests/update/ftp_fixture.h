#pragma once
// A throwaway FTP account on loopback: a folder of the test's own served by pyftpdlib,
// a password made up for the run, and the update settings that point at it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

#include "core/settings.h"
#include "tests/update/py_server.h"
#include "update/ftp_client.h"

namespace tarvik::test {

class FtpFixture : public ::testing::Test {
protected:
    FtpFixture() : password(QUuid::createUuid().toString(QUuid::Id128).toStdString())
    {
        QDir().mkpath(served());
        QFile pw(temp.filePath("ftp.password"));
        pw.open(QIODevice::WriteOnly);
        pw.write(QByteArray::fromStdString(password));
    }

    QString served() const { return temp.filePath("served"); }

    // extra: "--throttle N", "--cert FILE", "--endless NAME".
    void startServer(const QStringList& extra = {})
    {
        ASSERT_TRUE(server.start("ftp_server.py", QStringList{"--dir", served(), "--user", "tester",
                                                              "--password-file",
                                                              temp.filePath("ftp.password")} +
                                                      extra));
    }

    void put(const QString& name, const QByteArray& data)
    {
        QFile f(served() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    FtpSettings account() const
    {
        FtpSettings s;
        s.host = "127.0.0.1";
        s.port = server.port();
        s.user = "tester";
        s.password = password;
        s.connectTimeoutS = 5;
        // The test server speaks in clear unless it was started with a certificate.
        s.allowClear = true;
        return s;
    }

    // A self-signed certificate for 127.0.0.1 (key and certificate in one file).
    QString makeCertificate()
    {
        const QString pem = temp.filePath("server.pem");
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                  "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1", "-keyout",
                                  temp.filePath("server.key"), "-out", temp.filePath("server.crt")});
        EXPECT_TRUE(openssl.waitForFinished(30000));
        EXPECT_EQ(openssl.exitCode(), 0);
        QFile out(pem);
        out.open(QIODevice::WriteOnly);
        for (const char* part : {"server.key", "server.crt"}) {
            QFile in(temp.filePath(part));
            in.open(QIODevice::ReadOnly);
            out.write(in.readAll());
        }
        return pem;
    }

    QTemporaryDir temp;
    std::string password;
    PyServer server;
};

}  // namespace tarvik::test
