#include "update/update_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/settings.h"
#include "update/ftp_client.h"
#include "update/release_signature.h"
#include "update/update_control.h"
#include "update/update_settings.h"

namespace tarvik {

namespace {

FtpSettings ftpOf(const UpdateSettings& u)
{
    FtpSettings s;
    s.host = u.host;
    s.port = u.port;
    s.user = u.user;
    s.password = u.password;
    s.requireTls = u.tls == "require";
    s.caFile = u.caFile;
    return s;
}

// The labels' LF CR breaks as the terminal's line breaks.
std::string lines(std::string s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, LabelBreak) == 0) {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

const char* const UpdateUsage =
    "usage: tarvik-cli update check|get|password [--settings FILE] [--to FOLDER]\n";

int updateCheck(CliContext& c, const UpdateSettings& u)
{
    QTemporaryDir tmp;
    const std::string local = joinPath(tmp.path().toStdString(), u.localControl);
    FtpClient ftp(ftpOf(u));
    if (ftp.connect() != FtpResult::Ok) {
        c.err = "Failed to connect to ftpupdate folder at " + u.siteName + "\n" + ftp.failureCause() + "\n";
        return 1;
    }
    if (ftp.download(u.remoteControl, local) != FtpResult::Ok) {
        c.err = "Failed to find update control file " + u.remoteControl + " (" + ftp.lastError() + ")\n";
        return 1;
    }
    ftp.disconnect();
    const InstalledVersion installed = readInstalledVersion(u.installedRecord);
    const UpdateControl control = readUpdateControl(local);
    const UpdateLabels l = UpdateLabels::from(installed, control, lookReport(installed, control));
    c.out += "Version currently installed: " + l.installed + " (" + installed.localversion + ")\n";
    c.out += "Latest version on " + u.siteName + ": " + l.available + " (" + control.newversion + ")\n";
    for (const std::string* t : {&l.action, &l.report1, &l.report2, &l.report3})
        if (!t->empty()) c.out += lines(*t) + "\n";
    c.out += isNewerVersion(control.newversion, installed.localversion) ? "update offered\n"
                                                                        : "no newer version\n";
    return 0;
}

std::string checkText(SignatureCheck r)
{
    switch (r) {
    case SignatureCheck::Ok: return "signature good";
    case SignatureCheck::NoFile: return "file cannot be read";
    case SignatureCheck::NoSignature: return "no signature";
    case SignatureCheck::BadSignature: return "signature does not match: not what the maker signed";
    case SignatureCheck::BadKey: return "the release key is not a valid public key";
    }
    return "?";
}

int updateGet(CliContext& c, const UpdateSettings& u)
{
    std::string folder = c.option("--to");
    if (folder.empty()) folder = joinPath(PlatformPlaces::current().programDataFolder, "Temp");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string local = joinPath(folder, u.localSetup);
    const std::string sig = signatureName(local);
    QFile::remove(QString::fromStdString(sig));
    FtpClient ftp(ftpOf(u));
    if (ftp.connect() != FtpResult::Ok) {
        c.err = "Failed to connect to ftpupdate folder at " + u.siteName + "\n" + ftp.failureCause() + "\n";
        return 1;
    }
    if (ftp.download(u.remoteSetup, local) != FtpResult::Ok) {
        c.err = "Failed to find Install/Update file (" + u.remoteSetup + "): " + ftp.lastError() + "\n";
        return 1;
    }
    ftp.download(signatureName(u.remoteSetup), sig);
    ftp.disconnect();
    const SignatureCheck r = verifyRelease(local, sig, u.releaseKey);
    if (r != SignatureCheck::Ok) {
        QFile::remove(QString::fromStdString(local));
        QFile::remove(QString::fromStdString(sig));
        c.err = local + ": " + checkText(r) + "; deleted\n";
        return 1;
    }
    c.out = local + ": " + std::to_string(QFileInfo(QString::fromStdString(local)).size()) +
            " bytes, " + checkText(r) + "\n";
    return 0;
}

// Reads the password from standard input, without echo on a terminal.
int updatePassword(CliContext& c, SettingsStore& s)
{
    const std::string pw = readCliSecret("FTP password for the update server: ");
    s.writeString("Update", "ftppassword", pw);
    // The password is a secret: the settings file is for its owner's eyes only.
    s.keepPrivate();
    c.out = pw.empty() ? "update password cleared\n" : "update password stored\n";
    return 0;
}

int verbUpdate(CliContext& c)
{
    const std::string what = c.args.empty() ? "" : c.args[0];
    auto store = cliSettings(c);
    if (what == "password") return updatePassword(c, *store);
    const UpdateSettings u = readUpdateSettings(*store);
    if (what == "check") return updateCheck(c, u);
    if (what == "get") return updateGet(c, u);
    c.err = UpdateUsage;
    return 2;
}

const char* const ReleaseUsage =
    "usage: tarvik-cli release keygen --secret FILE | pubkey --key FILE |\n"
    "       sign FILE --key FILE [--out SIG] | verify FILE [--sig SIG] [--public-key KEY] [--settings FILE]\n";

int verbRelease(CliContext& c)
{
    const std::string what = c.args.empty() ? "" : c.args[0];
    const std::string file = c.args.size() > 1 ? c.args[1] : "";
    if (what == "keygen") {
        const std::string secretFile = c.option("--secret");
        if (secretFile.empty()) { c.err = ReleaseUsage; return 2; }
        if (QFileInfo::exists(QString::fromStdString(secretFile))) {
            c.err = secretFile + " exists already: a release key is never overwritten\n";
            return 1;
        }
        std::string secret, pub;
        makeReleaseKeyPair(secret, pub);
        QFile f(QString::fromStdString(secretFile));
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            f.write((secret + "\n").c_str()) < 0 || !f.flush()) {
            c.err = "Cannot write " + secretFile + "\n";
            return 1;
        }
        c.out = pub + "\n";
        return 0;
    }
    if (what == "pubkey") {
        std::string pub;
        if (!releasePublicKeyOf(c.option("--key"), pub, c.err)) { c.err += "\n"; return 1; }
        c.out = pub + "\n";
        return 0;
    }
    if (what == "sign") {
        if (file.empty() || file.rfind("--", 0) == 0 || c.option("--key").empty()) {
            c.err = ReleaseUsage;
            return 2;
        }
        const std::string out = c.option("--out", signatureName(file));
        if (!signRelease(file, c.option("--key"), out, c.err)) { c.err += "\n"; return 1; }
        c.out = out + "\n";
        return 0;
    }
    if (what == "verify") {
        if (file.empty() || file.rfind("--", 0) == 0) { c.err = ReleaseUsage; return 2; }
        std::string key = c.option("--public-key");
        if (key.empty()) key = readUpdateSettings(*cliSettings(c)).releaseKey;
        const SignatureCheck r = verifyRelease(file, c.option("--sig", signatureName(file)), key);
        (r == SignatureCheck::Ok ? c.out : c.err) = file + ": " + checkText(r) + "\n";
        return r == SignatureCheck::Ok ? 0 : 1;
    }
    c.err = ReleaseUsage;
    return 2;
}

}  // namespace

std::vector<CliVerbEntry> updateCliVerbs()
{
    return {
        {"update", verbUpdate,
         "update check|get|password [--settings FILE] [--to FOLDER]  the update server"},
        {"release", verbRelease,
         "release keygen|pubkey|sign|verify ...   make and check a signed release"},
    };
}

}  // namespace tarvik
