/*
 * Carries out the two network steps of an update, each on a fresh FTP client of its own. look()
 * fetches the control file and the signed manifest and keeps the offer. get() takes that offer, or
 * fetches one when none is signed, downloads the setup program as a part, checks it and only then
 * commits it to its name. The two share offer_, looked_ and the cancel flag without locks, so
 * cancel() belongs on the thread that runs get(), from its idle or progress callback. The free
 * functions turn the results into text for the user.
 */
#include "update/update_session.h"

#include <QDir>
#include <QFile>

#include "core/settings.h"
#include "update/partial_file.h"

namespace tarvik {

FtpSettings ftpSettingsOf(const UpdateSettings& u)
{
    FtpSettings s;
    s.host = u.host;
    s.port = u.port;
    s.user = u.user;
    s.password = u.password;
    // The tls word becomes a yes or no here: "try" alone allows clear FTP, so a misspelt value
    // such as "Try" still demands TLS.
    s.allowClear = u.allowClearFtp();
    s.caFile = u.caFile;
    return s;
}

std::string controlFileProblem(const std::string& bytes)
{
    for (const char c : bytes) {
        // The cast keeps accented letters and UTF-8 legal: 0xE9 as a signed char is -23 and would
        // fail the test below, as an unsigned one it is 233 and passes. An empty file passes too.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\r' && b != '\n') return "it holds bytes that are not text";
    }
    return {};
}

std::string LookResult::offeredVersion() const
{
    // The control file is not signed, so its version counts only while there is no signed manifest
    // to overrule it.
    return offer.signedRelease() ? offer.manifest.version : control.newversion;
}

std::string connectFailedText(const std::string& siteName, const std::string& error, const char* br)
{
    return "Failed to connect to ftpupdate folder at " + siteName + br + error;
}

std::string controlUnreadableText(const UpdateSettings& u, const std::string& error)
{
    return "The update control file " + u.remoteControl + " on " + u.siteName + " could not be read: " + error + ".";
}

std::string releaseText(const ReleaseOffer& offer)
{
    if (offer.signedRelease()) {
        const ReleaseManifest& m = offer.manifest;
        return "Signed release " + m.version + ": " + m.file + ", " + std::to_string(m.size) + " bytes";
    }
    // An offer with no reason is a default one, from a look that has not got as far as the
    // manifest; saying "no signed release" then would claim something unchecked.
    if (offer.why.empty()) return {};
    return "No signed release on the server: " + offer.why + ". It cannot be installed.";
}

LookView viewOfLook(const InstalledVersion& installed, const LookResult& r)
{
    LookView v;
    // One string feeds both the report and the older-release warning, so the two cannot speak of
    // different versions.
    const std::string offered = r.offeredVersion();
    v.report = lookReport(installed, offered);
    v.labels = UpdateLabels::from(installed, r.control, v.report);
    v.release = releaseText(r.offer);
    v.older = olderReleaseWarning(installed, offered);
    return v;
}

UpdateSession::UpdateSession(UpdateSettings settings, std::string folder)
    : s_(std::move(settings)), folder_(std::move(folder))
{
}

UpdateSession::~UpdateSession() = default;

std::string UpdateSession::setupPath() const { return joinPath(folder_, s_.localSetup); }

void UpdateSession::cancel()
{
    // The flag is set even when no client is running, and get() tests it between its steps. It
    // outlives the client, so a stop is still reported as a cancel after the transfer has
    // returned.
    cancelled_ = true;
    if (ftp_) ftp_->abort();
}

ReleaseOffer UpdateSession::fetchOffer(FtpClient& ftp)
{
    ReleaseOffer o;
    const std::string name = manifestName(s_.remoteSetup);
    std::string manifest, signature;
    // The manifest is read into memory under a limit of its own, so the server cannot decide how
    // much is taken.
    const FtpResult m = ftp.fetch(name, manifest, MaxManifestBytes);
    if (m == FtpResult::NotFound) {
        o.state = ReleaseOffer::State::NoManifest;
        o.why = "the update server holds no signed release manifest (" + name + ")";
        return o;
    }
    // From here a manifest exists, so the state is Unusable until the signature check says
    // otherwise. The failures below need only fill in why.
    o.state = ReleaseOffer::State::Unusable;
    if (m == FtpResult::TooLarge) {
        o.why = "its release manifest is larger than a manifest can be";
        return o;
    }
    if (m != FtpResult::Ok) {
        o.why = "its release manifest could not be fetched (" + ftp.lastError() + ")";
        return o;
    }
    // One byte more than a signature is enough to know it is none.
    const FtpResult g = ftp.fetch(signatureName(name), signature, SignatureBytes + 1);
    if (g != FtpResult::Ok && g != FtpResult::TooLarge) {
        o.why = "its release manifest is not signed (no " + signatureName(name) + ")";
        return o;
    }
    std::string why;
    // An over-long signature is handed over as an empty one, so whatever was read of it is never
    // checked as if it were whole.
    switch (verifyManifest(manifest, g == FtpResult::Ok ? signature : std::string(), s_.releaseKey, o.manifest,
                           &why)) {
    case ManifestCheck::Ok:
        o.state = ReleaseOffer::State::Signed;
        // A good signature proves who made the manifest, not that it belongs to this setup
        // program. The signed file name has to equal the configured one, or a manifest signed for
        // another package would pass.
        if (o.manifest.file != s_.remoteSetup) {
            o.state = ReleaseOffer::State::Unusable;
            o.why = "its signed manifest describes " + o.manifest.file + ", not " + s_.remoteSetup;
        } else if (o.manifest.size > s_.setupMaxBytes) {
            // The manifest stays filled in although the offer is refused, so callers must ask
            // signedRelease() before they use it. The limit is shown in MiB: 536870912 >> 20 gives
            // 512.
            o.state = ReleaseOffer::State::Unusable;
            o.why = "its setup program is larger (" + std::to_string(o.manifest.size) + " bytes) than the " +
                    std::to_string(s_.setupMaxBytes >> 20) + " MiB the setting Update/setupmaxmb allows";
        }
        break;
    case ManifestCheck::NoSignature: o.why = "its release manifest carries no signature of 64 bytes"; break;
    case ManifestCheck::BadSignature:
        o.why = "its release manifest is not what the maker signed: it was changed or made by someone else";
        break;
    case ManifestCheck::BadKey: o.why = "the release key in the update settings is not a valid public key"; break;
    case ManifestCheck::Malformed: o.why = "its signed release manifest is not a manifest: " + why; break;
    }
    return o;
}

LookResult UpdateSession::look()
{
    LookResult r;
    // The earlier offer is dropped before anything can fail. After a failed look, get() therefore
    // fetches the manifest itself and does not build on an old one.
    looked_ = false;
    offer_ = ReleaseOffer{};
    FtpClient ftp(ftpSettingsOf(s_));
    ftp.setIdle(idle_);
    if (ftp.connect() != FtpResult::Ok) {
        r.status = LookResult::Status::ConnectFailed;
        r.error = ftp.failureCause();
        return r;
    }
    // Set right after connecting, so that the early returns below carry it too.
    r.clearFtp = !ftp.usedTls();
    std::string text;
    const FtpResult got = ftp.fetch(s_.remoteControl, text, MaxControlFileBytes);
    if (got == FtpResult::TooLarge) {
        r.status = LookResult::Status::ControlUnreadable;
        r.error = "it is larger than " + std::to_string(MaxControlFileBytes) + " bytes";
        return r;
    }
    if (got != FtpResult::Ok) {
        r.status = LookResult::Status::ControlMissing;
        r.error = ftp.lastError();
        return r;
    }
    if (const std::string why = controlFileProblem(text); !why.empty()) {
        r.status = LookResult::Status::ControlUnreadable;
        r.error = why;
        return r;
    }
    r.control = parseUpdateControl(text);
    r.offer = fetchOffer(ftp);
    // Asked again after the fetches and only ever raised: once a clear connection has been seen,
    // the result keeps saying so.
    r.clearFtp = r.clearFtp || !ftp.usedTls();
    ftp.disconnect();
    offer_ = r.offer;
    looked_ = true;
    return r;
}

GetResult UpdateSession::get(const std::function<void(int64_t, int64_t)>& progress)
{
    GetResult r;
    // A cancel from an earlier run must not end this one. It also means that a cancel() made
    // before get() starts has no effect.
    cancelled_ = false;
    total_ = 0;
    QDir().mkpath(QString::fromStdString(folder_));
    const std::string target = setupPath();
    // What earlier runs left: a part of a download killed outright, the earlier
    // setup program (the next download replaces it).
    PartialFile::removeLeftovers(target);
    // With the old setup program gone first, a failed or cancelled download cannot leave an
    // earlier release under the name that gets started.
    QFile::remove(QString::fromStdString(target));

    FtpClient ftp(ftpSettingsOf(s_));
    ftp.setIdle(idle_);
    ftp_ = &ftp;
    // Clears ftp_ on every way out. It is declared after the client and so destroyed before it,
    // which means cancel() never meets a pointer to a dead client.
    struct Clear {
        FtpClient*& p;
        ~Clear() { p = nullptr; }
    } clear{ftp_};
    auto ended = [&](GetResult::Status s, std::string error = {}) {
        // An abort makes the running call fail with some error of its own. The flag wins over it,
        // so the user reads "cancelled" and not "connection failed".
        r.status = cancelled_ ? GetResult::Status::Cancelled : s;
        r.error = std::move(error);
        return r;
    };

    if (ftp.connect() != FtpResult::Ok) return ended(GetResult::Status::ConnectFailed, ftp.failureCause());
    // A signed offer from the last look is used again, so the release fetched is the one the user
    // was shown.
    if (!looked_ || !offer_.signedRelease()) offer_ = fetchOffer(ftp);
    // With an offer kept from the look, nothing else would notice a cancel that came during
    // connect().
    if (cancelled_) return ended(GetResult::Status::Cancelled);
    if (!offer_.signedRelease()) return ended(GetResult::Status::NoRelease, offer_.why);
    const ReleaseManifest& m = offer_.manifest;

    // A server that tells no size (or no such file) is asked for the file all the same:
    // the download says which, and never takes more than the signed size.
    FtpResult got = ftp.size(s_.remoteSetup, total_);
    if (got == FtpResult::NotFound) got = FtpResult::Ok;
    // A total of 0 means the size is unknown and is let through. A known one must match: 9000000
    // bytes on the server against 9500000 signed ends here, before anything is downloaded.
    if (got == FtpResult::Ok && total_ > 0 && total_ != m.size) {
        return ended(GetResult::Status::Mismatch, s_.remoteSetup + " on the server has " + std::to_string(total_) +
                                                      " bytes, the signed release " + std::to_string(m.size));
    }
    if (got == FtpResult::Ok && !cancelled_) {
        // The part lives in this block. Each return before commit() gives it up, and the final
        // name stays unused.
        PartialFile part(target);
        // Never more than the signed size: a longer file is not the release.
        got = ftp.download(s_.remoteSetup, part.path(), std::min(m.size, s_.setupMaxBytes),
                           [&](int64_t count) {
                               if (progress) progress(count, total_);
                           });
        // Cleared before the checks, so canCancel() is false from here on: hashing and renaming
        // are not interrupted.
        ftp_ = nullptr;
        ftp.disconnect();
        if (cancelled_) return ended(GetResult::Status::Cancelled);
        switch (got) {
        case FtpResult::Ok: break;
        case FtpResult::NotFound: return ended(GetResult::Status::NotFound, ftp.lastError());
        case FtpResult::TooLarge:
            return ended(GetResult::Status::TooLarge,
                         s_.remoteSetup + " is larger than the " + std::to_string(m.size) +
                             " bytes of the signed release");
        case FtpResult::Aborted: return ended(GetResult::Status::Cancelled);
        default: return ended(GetResult::Status::TransferFailed, ftp.lastError());
        }
        // Checked before it has its name: nothing unchecked is ever under it.
        switch (checkSetupProgram(part.path(), s_.remoteSetup, m)) {
        case SetupCheck::Ok: break;
        case SetupCheck::NoFile:
            return ended(GetResult::Status::TransferFailed, s_.localSetup + " cannot be read back");
        case SetupCheck::WrongName:
        case SetupCheck::WrongSize:
            return ended(GetResult::Status::Mismatch,
                         s_.localSetup + " is not the size of the signed release (" + std::to_string(m.size) +
                             " bytes)");
        case SetupCheck::WrongDigest:
            return ended(GetResult::Status::Mismatch,
                         s_.localSetup + " is not the file of the signed release: its SHA-256 differs");
        }
        // The rename comes last, after size and digest have matched, and path is filled in only
        // once it has succeeded.
        if (!part.commit()) return ended(GetResult::Status::TransferFailed, "cannot write " + target);
        r.path = target;
        r.size = m.size;
        return r;
    }
    ftp_ = nullptr;
    // Reached when the size query failed or a cancel came during it; no part has been created yet.
    if (cancelled_ || got == FtpResult::Aborted) return ended(GetResult::Status::Cancelled);
    if (got == FtpResult::NotFound) return ended(GetResult::Status::NotFound, ftp.lastError());
    return ended(GetResult::Status::TransferFailed, ftp.lastError());
}

}  // namespace tarvik
