#pragma once
// The update's settings (section "Update" of the settings store). The server's password
// is a secret: empty until the user or the installer sets it, never shown, logged or
// traced, and kept out of the repository.
#include <string>

namespace tarvik {

class SettingsStore;

struct UpdateSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    // "require" (the default): FTPS (explicit TLS) or nothing. "try": TLS when the server
    // offers it, else clear FTP, for a server without TLS; the password and the files
    // then cross the network unprotected, and the window says so while it is set.
    std::string tls;
    bool allowClearFtp() const { return tls == "try"; }
    // The largest setup program fetched ("setupmaxmb", in MiB): a server that sends
    // without end stops there.
    int64_t setupMaxBytes = 0;
    // Extra certificate authority file for the server's TLS certificate (empty: the
    // system's).
    std::string caFile;
    // File names in the account's login folder and in the temporary folder.
    std::string remoteControl;
    std::string remoteSetup;
    std::string localControl;
    std::string localSetup;
    // The maker's Ed25519 public key (base64) that signs the setup program.
    std::string releaseKey;
    // The program that installs the setup program (the desktop's "open" by default).
    std::string installer;
    // Where the setup program records the installed version.
    std::string installedRecord;
    // The maker's site name, shown in the window and its messages.
    std::string siteName;
    std::string helpPage;
};

// The built-in default of the release key (configurable at build time).
const char* builtInReleaseKey();

UpdateSettings readUpdateSettings(const SettingsStore& s);

}  // namespace tarvik
