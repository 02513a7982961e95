// The update's logic without a server: versions, labels, progress, the installed
// record, the address box, and the release signature.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <curl/curl.h>

#include "core/program_version.h"
#include "update/ftp_client.h"
#include "update/release_signature.h"
#include "update/update_control.h"
#include "update/update_session.h"
#include "update/web_address.h"

using namespace tarvik;

namespace {

// The file is closed when f goes out of scope, so a caller can read it straight away. A failed
// ASSERT leaves only this function; the calling test goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

}  // namespace

TEST(UpdateVersions, OrdinalComparisonDecidesWhatIsOffered)
{
    struct Row {
        const char* name;
        const char* newversion;
        const char* localversion;
        bool newer;
    };
    // The versions are compared character by character. "1,3,0,10" against "1,3,0,6" first differs
    // at '1' and '6', so it does not count as newer, whereas "1,3,0,60" begins with all of
    // "1,3,0,6" and wins by being longer.
    const Row rows[] = {
        {"nothing installed, any release from 1 up", "1,3,0,6", "0,0,0,0", true},
        {"same version", "1,3,0,6", "1,3,0,6", false},
        {"10 sorts before 6 as text", "1,3,0,10", "1,3,0,6", false},
        {"higher minor", "1,4,0,0", "1,3,0,6", true},
        {"empty control file", "", "0,0,0,0", false},
        {"a longer text with the same start", "1,3,0,60", "1,3,0,6", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(isNewerVersion(r.newversion, r.localversion), r.newer);
        InstalledVersion inst;
        inst.localversion = r.localversion;
        UpdateControl c;
        c.newversion = r.newversion;
        const ReportLines rep = lookReport(inst, c);
        // The report must agree with the comparison: no text when there is something newer,
        // otherwise the two fixed lines.
        if (r.newer) {
            EXPECT_EQ(rep.line1, "");
            EXPECT_EQ(rep.line2, "");
        } else {
            EXPECT_EQ(rep.line1, "You already have the latest version installed.");
            EXPECT_EQ(rep.line2, "But the 'Get update' button is enabled for test purposes!!");
        }
    }
}

TEST(UpdateControlFile, LabelsJoinTheLinesThatAreThere)
{
    // The lines end in CR LF, and the values below must come out without the CR.
    const UpdateControl c = parseUpdateControl(
        "[AppUpdate]\r\nnewversion=1,4,0,0\r\ndescription=Tarvik 1.4.0.0 (May)\r\n"
        "msga=First\r\nmsgb=\r\nmsgc=Third\r\nmsgd=Fourth\r\nmsge=Fifth\r\nmsgf=Sixth\r\n"
        "actionmsg=Please update\r\nscripturl=http://ignored.example.org/\r\n");
    InstalledVersion inst;
    inst.localdescription = "Tarvik 1.3.0.6";
    const UpdateLabels l = UpdateLabels::from(inst, c, lookReport(inst, c));
    EXPECT_EQ(l.installed, "Tarvik 1.3.0.6");
    EXPECT_EQ(l.available, "Tarvik 1.4.0.0 (May)");
    EXPECT_EQ(l.action, "Please update");
    // 1,4,0,0 counts as newer than the version a fresh InstalledVersion starts with, so the report
    // is empty.
    EXPECT_EQ(l.report1, "");
    // msgb is empty, so msgc is on the second line; the break is LF then CR.
    EXPECT_EQ(l.report2, "First\n\rThird");
    // Messages a to c go into the second report and d to f into the third, with a break only
    // between lines that have text.
    EXPECT_EQ(l.report3, "Fourth\n\rFifth\n\rSixth");
}

TEST(UpdateControlFile, WithoutTheSectionEverythingIsEmptyAndNothingIsNewer)
{
    // Keys count only under [AppUpdate]. The 9,9,9,9 here is passed over, the version stays empty,
    // and an empty version is never newer.
    const UpdateControl c = parseUpdateControl("[Other]\nnewversion=9,9,9,9\ndescription=x\n");
    InstalledVersion inst;
    const UpdateLabels l = UpdateLabels::from(inst, c, lookReport(inst, c));
    EXPECT_EQ(l.available, "");
    EXPECT_EQ(l.action, "");
    EXPECT_EQ(l.report2, "");
    // Without a newer version the first report holds both fixed lines, joined by the same LF and
    // CR as the messages.
    EXPECT_EQ(l.report1,
              "You already have the latest version installed.\n\rBut the 'Get update' button "
              "is enabled for test purposes!!");
}

TEST(UpdateInstalledRecord, WithoutARecordTheRunningProgramsOwnVersionStandsIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("tarvik.conf");
    // No file has been written at this path yet, so both values come from the program itself.
    InstalledVersion missing = readInstalledVersion(path.toStdString());
    // The record writes the version with commas, while ProgramVersion has dots; the two must be
    // changed together.
    EXPECT_EQ(missing.localversion, "1,3,0,6");
    EXPECT_EQ(missing.localdescription, "Tarvik 1.3.0.6");
    EXPECT_EQ(std::string(ProgramVersion), "1.3.0.6");  // the same version, as About shows it

    // A record, where there is one, wins, key by key.
    writeFile(path, "[ftpupdate]\nlocalversion=1,2,0,0\n");
    // The file gives only the version, so the description still comes from the running program.
    InstalledVersion partial = readInstalledVersion(path.toStdString());
    EXPECT_EQ(partial.localversion, "1,2,0,0");
    EXPECT_EQ(partial.localdescription, "Tarvik 1.3.0.6");
    writeFile(path, "[ftpupdate]\nlocalversion=1,2,0,0\nlocaldescription=Tarvik 1.2 (installed)\n");
    EXPECT_EQ(readInstalledVersion(path.toStdString()).localdescription, "Tarvik 1.2 (installed)");
}

TEST(UpdateConnection, AFailedConnectionNamesItsCause)
{
    // Each row pairs a libcurl result code with the sentence shown for it.
    struct Row {
        int code;
        const char* cause;
    } rows[] = {
        {CURLE_COULDNT_CONNECT, "The connection was refused: nothing answers at ftp.example.org on port 21."},
        {CURLE_COULDNT_RESOLVE_HOST, "There is no such host: ftp.example.org."},
        {CURLE_LOGIN_DENIED, "The login failed: the server did not accept the user name or password."},
        {CURLE_USE_SSL_FAILED, "TLS: the server offers no secure connection, and one is required."},
        {CURLE_PEER_FAILED_VERIFICATION, "TLS: the secure connection could not be made (certificate expired)."},
        {CURLE_OPERATION_TIMEDOUT, "The server did not answer in time."},
        {CURLE_RECV_ERROR, "The connection failed: certificate expired."},
    };
    // Every row passes the same detail text, but only the failed certificate check and the general
    // failure at the end repeat it. The others have a sentence of their own, with the host, and
    // for a refused connection the port, filled in.
    for (const Row& r : rows)
        EXPECT_EQ(ftpFailureCause(r.code, "ftp.example.org", 21, "certificate expired"), r.cause) << r.code;
}

TEST(UpdateProgress, ShowsOnlyAtExactThousands)
{
    struct Row {
        int64_t count, total;
        bool downloading;
        bool shown;
        int percent;
        const char* text;
    };
    // Something is shown only while downloading and only at a count above zero that divides by
    // 1000. The percentage is cut, not rounded: 3000 of 7001 is 42.85 and gives 42.
    const Row rows[] = {
        {0, 5000, true, false, 0, ""},
        {999, 5000, true, false, 0, ""},
        {1000, 5000, true, true, 20, "1000 bytes of 5000 bytes"},
        {2500, 5000, true, false, 0, ""},
        {5000, 5000, true, true, 100, "5000 bytes of 5000 bytes"},
        {3000, 7001, true, true, 42, "3000 bytes of 7001 bytes"},
        {1000, 5000, false, false, 0, ""},
        // The server did not tell the size: the bar stays at 0 %, no division by zero.
        {2000, 0, true, true, 0, "2000 bytes of 0 bytes"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count);
        auto v = progressAt(r.count, r.total, r.downloading);
        ASSERT_EQ(v.has_value(), r.shown);
        // Rows that show nothing have no percentage or text to compare.
        if (!v) continue;
        EXPECT_EQ(v->percent, r.percent);
        EXPECT_EQ(v->text, r.text);
    }
}

TEST(WebAddressBox, AddressesGoAsTypedWordsAreSearched)
{
    // The typed words, percent-encoded, take the place of %1.
    const QString search = "http://127.0.0.1:9/search?q=%1";
    struct Row {
        const char* typed;
        const char* url;
    };
    const Row rows[] = {
        {"https://morvanta.example.org/quelta/", "https://morvanta.example.org/quelta/"},
        {"morvanta.example.org", "http://morvanta.example.org"},
        {"localhost:8000/page1", "http://localhost:8000/page1"},
        {"192.168.1.5", "http://192.168.1.5"},
        {"qrc:/help/dsp_panel.html", "qrc:/help/dsp_panel.html"},
        {"  file:///tmp/x.pdf ", "file:///tmp/x.pdf"},
        {"quelta", "http://127.0.0.1:9/search?q=quelta"},
        {"brenvale dsp filters", "http://127.0.0.1:9/search?q=brenvale%20dsp%20filters"},
        {"what is 2+2?", "http://127.0.0.1:9/search?q=what%20is%202%2B2%3F"},
        {"", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // The fully encoded form is needed here: by default toString() would turn %20 back into
        // blanks.
        EXPECT_EQ(webAddressFor(r.typed, search).toString(QUrl::FullyEncoded).toStdString(), r.url);
    }
}

class ReleaseSignatureTest : public ::testing::Test {
protected:
    // Makes a new key pair and a new setup file for each test. The signature is not made here, so
    // sig names a file that does not exist until a test signs something.
    void SetUp() override
    {
        makeReleaseKeyPair(secret, pub);
        keyFile = dir.filePath("release.key").toStdString();
        writeFile(QString::fromStdString(keyFile), QByteArray::fromStdString(secret + "\n"));
        setup = dir.filePath("tarviksetup.deb").toStdString();
        // 70000 bytes and the 7 of "release" make 70007, the size the manifest test expects.
        writeFile(QString::fromStdString(setup), QByteArray(70000, 'x') + "release");
        sig = setup + ".sig";
    }
    QTemporaryDir dir;
    std::string secret, pub, keyFile, setup, sig;
};

TEST_F(ReleaseSignatureTest, SignedFileVerifiesAndEveryFaultIsNamed)
{
    std::string err;
    ASSERT_TRUE(signRelease(setup, keyFile, sig, err)) << err;
    // An Ed25519 signature is 64 bytes, and the file holds nothing else.
    EXPECT_EQ(QFile(QString::fromStdString(sig)).size(), 64);
    EXPECT_EQ(verifyRelease(setup, sig, pub), SignatureCheck::Ok);

    std::string otherSecret, otherPub;
    makeReleaseKeyPair(otherSecret, otherPub);
    // A well-formed key that is not the signer's gives BadSignature; text that is no key at all
    // gives BadKey.
    EXPECT_EQ(verifyRelease(setup, sig, otherPub), SignatureCheck::BadSignature);
    EXPECT_EQ(verifyRelease(setup, sig, "not a key"), SignatureCheck::BadKey);
    EXPECT_EQ(verifyRelease(setup, sig + ".missing", pub), SignatureCheck::NoSignature);
    EXPECT_EQ(verifyRelease(setup + ".missing", sig, pub), SignatureCheck::NoFile);

    // One byte changed anywhere in the file.
    QFile f(QString::fromStdString(setup));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Offset 35000 lies among the 'x' bytes, so writing "y" changes the content and leaves the
    // size as it was.
    f.seek(35000);
    f.write("y");
    // Closing the file writes the change out before verifyRelease() reads the file by its name.
    f.close();
    EXPECT_EQ(verifyRelease(setup, sig, pub), SignatureCheck::BadSignature);

    // A truncated signature is no signature.
    writeFile(QString::fromStdString(sig), QByteArray(63, '\0'));
    EXPECT_EQ(verifyRelease(setup, sig, pub), SignatureCheck::NoSignature);
}

TEST_F(ReleaseSignatureTest, PublicKeyFollowsFromTheSecretKeyFile)
{
    std::string derived, err;
    ASSERT_TRUE(releasePublicKeyOf(keyFile, derived, err)) << err;
    EXPECT_EQ(derived, pub);
    // The text in this file does not make a usable key, so both deriving the public key and
    // signing must fail.
    writeFile(dir.filePath("bad.key"), "c2hvcnQ=\n");
    EXPECT_FALSE(releasePublicKeyOf(dir.filePath("bad.key").toStdString(), derived, err));
    EXPECT_FALSE(signRelease(setup, dir.filePath("bad.key").toStdString(), sig, err));
    // No signature was made earlier in this test, so the file could only come from the failed
    // signing, which must leave none behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(sig)));
}

TEST_F(ReleaseSignatureTest, OpenSslKeysAndSignaturesAreTheSameEd25519)
{
    // A maker who keeps the key with OpenSSL: our tool signs with the PEM file, and a
    // signature OpenSSL made verifies with the public key OpenSSL printed.
    const QString pem = dir.filePath("maker.pem");
    ASSERT_EQ(QProcess::execute("openssl", {"genpkey", "-algorithm", "ed25519", "-out", pem}), 0);
    QProcess pub;
    pub.start("openssl", {"pkey", "-in", pem, "-pubout", "-outform", "DER"});
    ASSERT_TRUE(pub.waitForFinished());
    // The DER form is binary; base64 turns it into text that parseReleasePublicKey() accepts.
    const std::string spki = pub.readAllStandardOutput().toBase64().toStdString();
    ASSERT_TRUE(parseReleasePublicKey(spki).has_value());

    std::string err;
    // First direction: signRelease() reads OpenSSL's PEM file in place of the key file used by the
    // other tests.
    ASSERT_TRUE(signRelease(setup, pem.toStdString(), sig, err)) << err;
    EXPECT_EQ(verifyRelease(setup, sig, spki), SignatureCheck::Ok);

    const QString osig = dir.filePath("openssl.sig");
    // The other direction: OpenSSL signs. Ed25519 signs the message itself, so -rawin hands over
    // the file as it is and not a digest of it.
    ASSERT_EQ(QProcess::execute("openssl", {"pkeyutl", "-sign", "-rawin", "-inkey", pem, "-in",
                                            QString::fromStdString(setup), "-out", osig}),
              0);
    EXPECT_EQ(verifyRelease(setup, osig.toStdString(), spki), SignatureCheck::Ok);
}

TEST(UpdateVersions, AnOlderReleaseIsToldByItsNumbers)
{
    struct Row {
        const char* offered;
        const char* installed;
        bool older;
    };
    // Here the versions are compared number by number, unlike in isNewerVersion(): 6 is below 10,
    // so 1,3,0,6 is older than 1,3,0,10. The first number that differs decides, which is why
    // 2,0,0,0 is not older than 1,9,9,9.
    const Row rows[] = {
        {"1,2,0,9", "1,3,0,6", true},
        {"1,3,0,6", "1,3,0,10", true},   // text would call it newer; it is older
        {"1,3,0,10", "1,3,0,6", false},  // text would call it older; it is newer
        {"1,3,0,6", "1,3,0,6", false},
        {"2,0,0,0", "1,9,9,9", false},
        {"1,2,0,9", "0,0,0,0", false},   // nothing installed
        {"1,2", "1,3,0,6", false},       // not the form: not judged
        {"1,2,0,x", "1,3,0,6", false},
        {"", "1,3,0,6", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.offered) + " against " + r.installed);
        EXPECT_EQ(isOlderVersion(r.offered, r.installed), r.older);
        InstalledVersion inst;
        inst.localversion = r.installed;
        // The warning must have text exactly when the release is older.
        EXPECT_EQ(olderReleaseWarning(inst, r.offered).empty(), !r.older);
    }
}

TEST(UpdateControlFile, BytesThatAreNotTextMakeNoControlFile)
{
    // CR, LF and tab are control characters that a text file may hold.
    EXPECT_EQ(controlFileProblem("[AppUpdate]\r\nnewversion=1,4,0,0\r\n\tdescription=x\n"), "");
    // The length is given because the text ends in two zero bytes, where a plain literal would be
    // cut off: 12 + 19 + 2 = 33.
    EXPECT_EQ(controlFileProblem(std::string("[AppUpdate]\nnewversion=9,9,9,9\n\0\0", 33)),
              "it holds bytes that are not text");
    // The literal is split so that the E is not read as a further digit of the hexadecimal escape
    // before it.
    EXPECT_EQ(controlFileProblem("\x7f" "ELF\x02\x01"), "it holds bytes that are not text");
}

TEST_F(ReleaseSignatureTest, TheManifestVouchesForVersionNameSizeAndContent)
{
    const std::string manifest = dir.filePath("tarviksetup.deb.manifest").toStdString();
    std::string err;
    // This writes two files, the manifest and its signature, which has ".sig" added to the name.
    ASSERT_TRUE(makeReleaseManifest(setup, "1,4,0,0", keyFile, manifest, err)) << err;
    QFile mf(QString::fromStdString(manifest));
    ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
    const std::string text = mf.readAll().toStdString();
    QFile sf(QString::fromStdString(manifest + ".sig"));
    ASSERT_TRUE(sf.open(QIODevice::ReadOnly));
    // This sig holds the bytes of the manifest's signature and hides the fixture's member, which
    // is a path and is reached as this->sig further down.
    const std::string sig = sf.readAll().toStdString();
    ReleaseManifest m;
    ASSERT_EQ(verifyManifest(text, sig, pub, m), ManifestCheck::Ok);
    EXPECT_EQ(m.version, "1,4,0,0");
    EXPECT_EQ(m.file, "tarviksetup.deb");
    EXPECT_EQ(m.size, 70007);
    EXPECT_EQ(checkSetupProgram(setup, "tarviksetup.deb", m), SetupCheck::Ok);

    // What the signature does not cover is refused, each for its own reason.
    std::string changed = text;
    // The new version is as long and as well formed as the old one, so only the signature can give
    // the change away.
    changed.replace(changed.find("1,4,0,0"), 7, "9,9,9,9");
    EXPECT_EQ(verifyManifest(changed, sig, pub, m), ManifestCheck::BadSignature);
    // One byte too few and one too many are both told apart from a signature of the right length
    // that does not match.
    EXPECT_EQ(verifyManifest(text, sig.substr(0, 63), pub, m), ManifestCheck::NoSignature);
    EXPECT_EQ(verifyManifest(text, sig + "x", pub, m), ManifestCheck::NoSignature);
    std::string otherSecret, otherPub;
    makeReleaseKeyPair(otherSecret, otherPub);
    EXPECT_EQ(verifyManifest(text, sig, otherPub, m), ManifestCheck::BadSignature);
    EXPECT_EQ(verifyManifest(text, sig, "no key", m), ManifestCheck::BadKey);
    // A signature of something that is not a manifest (the setup program's own).
    ASSERT_TRUE(signRelease(setup, keyFile, this->sig, err));
    QFile setupFile(QString::fromStdString(setup));
    ASSERT_TRUE(setupFile.open(QIODevice::ReadOnly));
    QFile setupSig(QString::fromStdString(this->sig));
    ASSERT_TRUE(setupSig.open(QIODevice::ReadOnly));
    EXPECT_EQ(verifyManifest(setupFile.readAll().toStdString(), setupSig.readAll().toStdString(), pub, m),
              ManifestCheck::Malformed);

    // The file against the manifest.
    ReleaseManifest good;
    ASSERT_EQ(verifyManifest(text, sig, pub, good), ManifestCheck::Ok);
    EXPECT_EQ(checkSetupProgram(setup, "tarviksetup.exe", good), SetupCheck::WrongName);
    EXPECT_EQ(checkSetupProgram(setup + ".missing", "tarviksetup.deb", good), SetupCheck::NoFile);
    {
        QFile f(QString::fromStdString(setup));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(35000);
        f.write("y");
    }
    // The size is still 70007, so only the digest can tell the difference.
    EXPECT_EQ(checkSetupProgram(setup, "tarviksetup.deb", good), SetupCheck::WrongDigest);
    // With 70008 bytes the digest is wrong as well; the size has to be the reason given.
    writeFile(QString::fromStdString(setup), QByteArray(70008, 'x'));
    EXPECT_EQ(checkSetupProgram(setup, "tarviksetup.deb", good), SetupCheck::WrongSize);
}

TEST(ReleaseManifest, OnlyAWholeManifestIsOne)
{
    // Sixty-four hexadecimal digits, the length of a SHA-256 in text; the value itself does not
    // matter here.
    const std::string sha(64, 'a');
    struct Row {
        const char* name;
        std::string text;
        const char* why;  // empty: a manifest
    };
    // Each row after the first spoils one thing. The file must be a bare name, so "../a.deb"
    // counts as no name, and the digest must be in lower case. In the last row the keys stand
    // under another section and are not seen, so the version is the first thing missed.
    const Row rows[] = {
        {"whole", "[TarvikRelease]\nversion=1,4,0,0\nfile=tarviksetup.deb\nsize=12\nsha256=" + sha + "\n", ""},
        {"no version", "[TarvikRelease]\nfile=a.deb\nsize=12\nsha256=" + sha + "\n", "it names no version"},
        {"a path for a name", "[TarvikRelease]\nversion=1\nfile=../a.deb\nsize=12\nsha256=" + sha + "\n",
         "it names no setup program"},
        {"no size", "[TarvikRelease]\nversion=1\nfile=a.deb\nsize=-3\nsha256=" + sha + "\n", "it gives no size"},
        {"short digest", "[TarvikRelease]\nversion=1\nfile=a.deb\nsize=3\nsha256=abc\n", "it gives no SHA-256"},
        {"upper-case digest", "[TarvikRelease]\nversion=1\nfile=a.deb\nsize=3\nsha256=" + std::string(64, 'A') + "\n",
         "it gives no SHA-256"},
        {"another section", "[AppUpdate]\nversion=1\nfile=a.deb\nsize=3\nsha256=" + sha + "\n", "it names no version"},
    };
    for (const Row& r : rows) {
        std::string why;
        const auto m = parseReleaseManifest(r.text, &why);
        EXPECT_EQ(m.has_value(), std::string(r.why).empty()) << r.name;
        // For a whole manifest the reason must stay empty.
        EXPECT_EQ(why, r.why) << r.name;
        if (m) {
            // Writing the manifest out and reading it again must give the same digest, so
            // formatter and parser have to change together.
            EXPECT_EQ(parseReleaseManifest(formatReleaseManifest(*m))->sha256, sha) << r.name;
        }
    }
}
