/*
 * Reads the update's settings from the store in one go, giving each missing key a default that
 * depends on the platform or the build where needed.
 */
#include "update/update_settings.h"

#include <QSettings>
#include <algorithm>

#include "core/settings.h"

#ifndef TARVIK_RELEASE_PUBLIC_KEY
#error "TARVIK_RELEASE_PUBLIC_KEY is set by update/CMakeLists.txt"
#endif

namespace tarvik {

const char* builtInReleaseKey() { return TARVIK_RELEASE_PUBLIC_KEY; }

namespace {
// The release's setup program: the Windows installer there, the Debian package here.
#ifdef Q_OS_WIN
constexpr const char* SetupName = "tarviksetup.exe";
constexpr const char* Installer = "";  // the shell's "open"
#else
constexpr const char* SetupName = "tarviksetup.deb";
constexpr const char* Installer = "xdg-open";
#endif

std::string defaultInstalledRecord()
{
    // The machine-wide record the package installs (/etc/xdg/morvanta/tarvik.conf).
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, "morvanta", "tarvik")
        .fileName()
        .toStdString();
}
}  // namespace

UpdateSettings readUpdateSettings(const SettingsStore& s)
{
    const char* g = "Update";
    UpdateSettings u;
    u.host = s.readString(g, "ftphost", "ftp.morvanta.example.org");
    u.port = s.readInt(g, "ftpport", 21);
    u.user = s.readString(g, "ftpuser", "tarvikupdate");
    u.password = s.readString(g, "ftppassword", "");
    u.tls = s.readString(g, "ftptls", "require");
    u.caFile = s.readString(g, "ftpcafile", "");
    // Far above any release, far below a full disk; at least 1 MiB.
    u.setupMaxBytes = int64_t(std::clamp(s.readInt(g, "setupmaxmb", 512), 1, 1 << 20)) << 20;
    u.remoteControl = s.readString(g, "remotecontrol", "tarvik_update.inf");
    // This name also decides which manifest is fetched, and the signed manifest must name the same
    // file.
    u.remoteSetup = s.readString(g, "remotesetup", SetupName);
    u.localControl = s.readString(g, "localcontrol", "tarvik_update.inf");
    u.localSetup = s.readString(g, "localsetup", SetupName);
    u.releaseKey = s.readString(g, "releasekey", builtInReleaseKey());
    u.installer = s.readString(g, "installer", Installer);
    u.installedRecord = s.readString(g, "installedrecord", defaultInstalledRecord());
    u.siteName = s.readString(g, "sitename", "morvanta.example.org");
    // The one value here that is read from another section, "Web".
    u.helpPage = s.readString("Web", "updatehelp", "https://morvanta.example.org/quelta/update-help.html");
    return u;
}

}  // namespace tarvik
