#include "update/update_cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "common/file_io.h"
#include "core/settings.h"
#include "update/release_signature.h"
#include "update/update_control.h"
#include "update/update_session.h"
#include "update/update_settings.h"

namespace tarvik {

namespace {

const char* const UpdateUsage =
    "usage: tarvik-cli update check|get|password [--settings FILE] [--to FOLDER]\n";

// What the window shows after "Look for updates", from the same session.
int updateCheck(CliContext& c, const UpdateSettings& u)
{
    UpdateSession session(u, joinPath(PlatformPlaces::current().programDataFolder, "Temp"));
    const LookResult r = session.look();
    switch (r.status) {
    case LookResult::Status::ConnectFailed:
        c.err = connectFailedText(u.siteName, r.error, "\n") + "\n";
        return 1;
    case LookResult::Status::ControlMissing:
        c.err = "Failed to find update control file " + u.remoteControl + " (" + r.error + ")\n";
        return 1;
    case LookResult::Status::ControlUnreadable:
        c.err = controlUnreadableText(u, r.error) + "\n";
        return 1;
    case LookResult::Status::Done: break;
    }
    const InstalledVersion installed = readInstalledVersion(u.installedRecord);
    const LookView v = viewOfLook(installed, r);
    const UpdateLabels& l = v.labels;
    c.out += "Version currently installed: " + l.installed + " (" + installed.localversion + ")\n";
    c.out += "Latest version on " + u.siteName + ": " + l.available + " (" + r.control.newversion + ")\n";
    for (const std::string* t : {&l.action, &l.report1, &l.report2, &l.report3})
        if (!t->empty()) c.out += withPlainBreaks(*t) + "\n";
    c.out += v.release + "\n";
    if (!v.older.empty()) c.out += v.older + "\n";
    if (r.clearFtp) c.out += "The update server was reached without TLS: the password went unprotected.\n";
    if (!r.offer.signedRelease())
        c.out += "no signed release\n";
    else
        c.out += isNewerVersion(r.offeredVersion(), installed.localversion) ? "update offered\n" : "no newer version\n";
    return 0;
}

int updateGet(CliContext& c, const UpdateSettings& u)
{
    std::string folder = c.option("--to");
    if (folder.empty()) folder = joinPath(PlatformPlaces::current().programDataFolder, "Temp");
    UpdateSession session(u, folder);
    const GetResult r = session.get();
    switch (r.status) {
    case GetResult::Status::Done:
        c.out = r.path + ": " + std::to_string(r.size) + " bytes, the signed release " +
                session.offer().manifest.version + "\n";
        return 0;
    case GetResult::Status::ConnectFailed:
        c.err = connectFailedText(u.siteName, r.error, "\n") + "\n";
        return 1;
    case GetResult::Status::NotFound:
    case GetResult::Status::TransferFailed:
    case GetResult::Status::Cancelled:
        c.err = "Failed to find Install/Update file (" + u.remoteSetup + "): " + r.error + "\n";
        return 1;
    case GetResult::Status::NoRelease:
    case GetResult::Status::TooLarge:
    case GetResult::Status::Mismatch:
        c.err = "Not the maker's signed release: " + r.error + "; nothing was kept\n";
        return 1;
    }
    return 1;
}

// Reads the password from standard input, without echo on a terminal.
int updatePassword(CliContext& c, SettingsStore& s)
{
    const std::string pw = readCliSecret("FTP password for the update server: ");
    // The password is a secret: the settings file is its owner's alone before it is in.
    if (!s.writeSecret("Update", "ftppassword", pw)) {
        c.err = "Cannot keep the password private: the settings file cannot be made its owner's alone.\n";
        return 1;
    }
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
    "       manifest SETUP --version V --key FILE |\n"
    "       verify SETUP [--manifest FILE] [--public-key KEY] [--settings FILE] |\n"
    "       sign FILE --key FILE [--out SIG]\n";

std::string manifestCheckText(ManifestCheck r, const std::string& why)
{
    switch (r) {
    case ManifestCheck::Ok: return "signature good";
    case ManifestCheck::NoSignature: return "the manifest carries no signature";
    case ManifestCheck::BadSignature: return "the manifest is not what the maker signed";
    case ManifestCheck::BadKey: return "the release key is not a valid public key";
    case ManifestCheck::Malformed: return "the signed file is not a manifest: " + why;
    }
    return "?";
}

std::string setupCheckText(SetupCheck r)
{
    switch (r) {
    case SetupCheck::Ok: return "matches";
    case SetupCheck::NoFile: return "cannot be read";
    case SetupCheck::WrongName: return "is not the file the manifest names";
    case SetupCheck::WrongSize: return "is not the size the manifest gives";
    case SetupCheck::WrongDigest: return "is not the file the manifest describes (SHA-256 differs)";
    }
    return "?";
}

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
    if (what == "manifest") {
        if (file.empty() || file.rfind("--", 0) == 0 || c.option("--key").empty() || c.option("--version").empty()) {
            c.err = ReleaseUsage;
            return 2;
        }
        const std::string manifest = manifestName(file);
        if (!makeReleaseManifest(file, c.option("--version"), c.option("--key"), manifest, c.err)) {
            c.err += "\n";
            return 1;
        }
        c.out = manifest + "\n" + signatureName(manifest) + "\n";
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
        // As the program checks a download: the manifest's signature, then the file.
        const std::string manifestFile = c.option("--manifest", manifestName(file));
        std::string text, sig;
        if (!readFileCapped(manifestFile, MaxManifestBytes, text).ok()) {
            c.err = file + ": no release manifest " + manifestFile + "\n";
            return 1;
        }
        readFileCapped(signatureName(manifestFile), SignatureBytes, sig);
        ReleaseManifest m;
        std::string why;
        const ManifestCheck mc = verifyManifest(text, sig, key, m, &why);
        if (mc != ManifestCheck::Ok) {
            c.err = file + ": " + manifestCheckText(mc, why) + "\n";
            return 1;
        }
        const std::string name = QFileInfo(QString::fromStdString(file)).fileName().toStdString();
        const SetupCheck sc = checkSetupProgram(file, name, m);
        (sc == SetupCheck::Ok ? c.out : c.err) =
            file + ": signed release " + m.version + ", " + setupCheckText(sc) + "\n";
        return sc == SetupCheck::Ok ? 0 : 1;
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
         "release keygen|pubkey|manifest|verify|sign ...   make and check a signed release"},
    };
}

}  // namespace tarvik
