#pragma once
// One look for an update and one download of its setup program, as the update window
// and `tarvik-cli update` both run them (plain C++, no widgets). The texts the two have
// in common (what a look found, a failed connection, an unreadable control file) are
// made here once: the window puts them in its labels and message boxes, the command
// line on its output.
//
// Looking fetches the control file and the release's signed manifest, each into memory
// under a small limit, and checks the manifest's signature with the release key: the
// version the window shows and compares is the signed one. Getting fetches the setup
// program under the name of a part (never more bytes than the manifest says it has, nor
// than the setting allows), checks it against the manifest right away, and only then
// gives it its name in the temporary folder. A part that fails, is cancelled or is
// interrupted is deleted (see partial_file.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "update/ftp_client.h"
#include "update/release_signature.h"
#include "update/update_control.h"
#include "update/update_settings.h"

namespace tarvik {

// The control file is an INI file of a few lines; no more is fetched of it.
inline constexpr int64_t MaxControlFileBytes = 256 * 1024;

FtpSettings ftpSettingsOf(const UpdateSettings& u);

// A control file that is not text (NUL or other control bytes) is no control file:
// the reason, or empty when it is text.
std::string controlFileProblem(const std::string& bytes);

// The release the server offers, as far as its signed manifest says.
struct ReleaseOffer {
    enum class State {
        Signed,        // the manifest's signature checks out with the release key
        NoManifest,    // the server holds none for this setup program
        Unusable,      // there is one, but no good signature over a manifest
    };
    State state = State::NoManifest;
    ReleaseManifest manifest;  // when Signed
    std::string why;           // when not Signed: for the user
    bool signedRelease() const { return state == State::Signed; }
};

struct LookResult {
    enum class Status {
        Done,
        ConnectFailed,      // no server, refused, login or TLS failed
        ControlMissing,     // the control file could not be fetched
        ControlUnreadable,  // fetched, but larger than a control file or not text
    };
    Status status = Status::Done;
    std::string error;  // libcurl's words, or why the control file cannot be read
    UpdateControl control;
    ReleaseOffer offer;
    bool clearFtp = false;  // the server was reached without TLS
    // The version compared and shown: the signed one when there is one.
    std::string offeredVersion() const;
};

struct GetResult {
    enum class Status {
        Done,            // checked and in place under its name
        ConnectFailed,
        NotFound,        // no setup program on the server
        TransferFailed,  // the connection broke or stalled, or the file cannot be written
        Cancelled,
        NoRelease,       // no signed manifest to check it against
        TooLarge,        // larger than the setting allows, or than the manifest says
        Mismatch,        // not the file the manifest describes
    };
    Status status = Status::Done;
    std::string error;  // for the user (what did not match, libcurl's words)
    std::string path;   // when Done: the setup program in its place
    int64_t size = 0;
};

// The texts of a look and of its failures. br is the place's line break: "\r\n" in a
// message box, "\n" on a terminal.
std::string connectFailedText(const std::string& siteName, const std::string& error, const char* br);
std::string controlUnreadableText(const UpdateSettings& u, const std::string& error);
// "Signed release V: F, N bytes", or why there is none that can be installed; empty
// when nothing was looked at.
std::string releaseText(const ReleaseOffer& offer);

// What a finished look tells the user about the installed and the offered version.
struct LookView {
    ReportLines report;  // the first report label's lines
    UpdateLabels labels;
    std::string release;  // releaseText
    std::string older;    // olderReleaseWarning, or empty
};
LookView viewOfLook(const InstalledVersion& installed, const LookResult& r);

class UpdateSession {
public:
    // folder: where the setup program goes (the temporary folder).
    UpdateSession(UpdateSettings settings, std::string folder);
    ~UpdateSession();
    UpdateSession(const UpdateSession&) = delete;
    UpdateSession& operator=(const UpdateSession&) = delete;

    // Called every few milliseconds while the server is waited on.
    void setIdle(std::function<void()> idle) { idle_ = std::move(idle); }

    LookResult look();
    // The setup program of the release found by the last look; looks for the manifest
    // first when there was none. progress(count, total) after each piece.
    GetResult get(const std::function<void(int64_t count, int64_t total)>& progress = {});

    // A transfer is running now: cancel() ends it.
    bool canCancel() const { return ftp_ != nullptr; }
    void cancel();
    bool cancelled() const { return cancelled_; }

    const UpdateSettings& settings() const { return s_; }
    const ReleaseOffer& offer() const { return offer_; }
    std::string setupPath() const;
    // The size the server gave for the setup program of the running download.
    int64_t total() const { return total_; }

private:
    ReleaseOffer fetchOffer(FtpClient& ftp);

    UpdateSettings s_;
    std::string folder_;
    std::function<void()> idle_;
    FtpClient* ftp_ = nullptr;  // the client of the running transfer
    bool cancelled_ = false;
    ReleaseOffer offer_;
    bool looked_ = false;
    int64_t total_ = 0;
};

}  // namespace tarvik
