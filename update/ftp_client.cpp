/*
 * Runs FTP transfers through one libcurl easy handle inside a multi handle, which lets the
 * caller's thread do other work between steps. connect() builds both handles, sets the lasting
 * options and logs in. size(), download() and fetch() then choose where the data goes and call
 * perform(), which runs the loop and turns libcurl's code into an FtpResult. During a transfer
 * libcurl calls back into writeData and xferInfo, which share the counters and flags of the object
 * with perform(). Before connect() and after disconnect() the requests return ConnectFailed.
 */
#include "update/ftp_client.h"

#include <curl/curl.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <mutex>

namespace tarvik {

// Held by pointer so that the header needs no curl.h. errbuf lives here because libcurl keeps its
// address and writes to it for as long as the easy handle exists.
struct FtpClient::Curl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
};

namespace {
// libcurl's global setup must not run twice at the same time, so clients made on several threads
// share this one call.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Path part of an ftp address: the name, each character that is not plain escaped.
std::string escapeName(const std::string& name)
{
    // "a b.exe" becomes "a%20b.exe"; a "?" or "#" in a name is escaped too and cannot be read as
    // address syntax. An empty name stays empty and stands for the login folder.
    char* e = curl_easy_escape(nullptr, name.c_str(), int(name.size()));
    std::string r = e ? e : "";
    curl_free(e);
    return r;
}

// "::1" becomes "[::1]", while a host already in brackets is left alone. front() is reached only
// after a colon was found, so never on an empty host.
std::string hostPart(const std::string& host)
{
    // An IPv6 literal needs brackets in an address.
    if (host.find(':') != std::string::npos && host.front() != '[') return "[" + host + "]";
    return host;
}
}  // namespace

FtpClient::FtpClient(FtpSettings settings) : s_(std::move(settings)) { globalInit(); }

FtpClient::~FtpClient() { disconnect(); }

FtpResult FtpClient::connect()
{
    // A second connect() starts afresh; without this the earlier handles would leak.
    disconnect();
    c_ = new Curl;
    c_->multi = curl_multi_init();
    c_->easy = curl_easy_init();
    if (!c_->multi || !c_->easy) {
        error_ = "libcurl could not start";
        return FtpResult::ConnectFailed;
    }
    CURL* e = c_->easy;
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, c_->errbuf);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_PORT, long(s_.port));
    // Credentials through their own options, never inside the address.
    curl_easy_setopt(e, CURLOPT_USERNAME, s_.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, s_.password.c_str());
    // ALL makes the transfer fail when TLS cannot be had; TRY goes on in clear.
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(s_.allowClear ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    if (!s_.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s_.caFile.c_str());
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_FTP_USE_EPSV, 1L);  // passive (EPSV, then PASV)
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(s_.connectTimeoutS));
    // Together with the next option: an average below 1 byte per second for stallTimeoutS seconds
    // ends the transfer with CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(s_.stallTimeoutS));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &FtpClient::writeData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &FtpClient::xferInfo);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // Progress calls are off by default. Without this line xferInfo would never run, and abort()
    // would go unnoticed while no data arrives.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // The login folder itself: logs in and lists nothing.
    return perform("", false);
}

FtpResult FtpClient::size(const std::string& remote, int64_t& bytes)
{
    bytes = 0;
    if (!c_) return FtpResult::ConnectFailed;
    const FtpResult r = perform(remote, false);
    if (r != FtpResult::Ok) return r;
    curl_off_t len = -1;
    curl_easy_getinfo(c_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &len);
    // libcurl gives -1 when the server told no size, so 0 means either an empty file or an unknown
    // size.
    bytes = len > 0 ? int64_t(len) : 0;
    return FtpResult::Ok;
}

FtpResult FtpClient::download(const std::string& remote, const std::string& localPath, int64_t maxBytes,
                              std::function<void(int64_t)> progress)
{
    if (!c_) return FtpResult::ConnectFailed;
    // Opening empties an existing file at once, so an earlier copy at localPath is lost even if
    // the transfer then fails.
    FILE* f = std::fopen(localPath.c_str(), "wb");
    if (!f) {
        error_ = "cannot write " + localPath;
        return FtpResult::LocalWriteFailed;
    }
    out_ = f;
    limit_ = maxBytes;
    progress_ = std::move(progress);
    FtpResult r = perform(remote, true);
    // Must be cleared after the transfer: writeData takes a set pointer as the place to write, and
    // f is closed below.
    out_ = nullptr;
    progress_ = nullptr;
    // fclose writes out the last buffered bytes, so a full disk may show only here. An earlier
    // failure keeps its own result. The removal comes after closing, because Windows does not
    // delete an open file.
    if (std::fclose(f) != 0 && r == FtpResult::Ok) r = FtpResult::LocalWriteFailed;
    if (r != FtpResult::Ok) QFile::remove(QString::fromStdString(localPath));
    return r;
}

FtpResult FtpClient::fetch(const std::string& remote, std::string& out, int64_t maxBytes)
{
    out.clear();
    if (!c_) return FtpResult::ConnectFailed;
    memory_ = &out;
    limit_ = maxBytes;
    const FtpResult r = perform(remote, true);
    memory_ = nullptr;
    // The caller gets the whole text or none, never the first part of it.
    if (r != FtpResult::Ok) out.clear();
    return r;
}

void FtpClient::disconnect()
{
    if (!c_) return;
    // Cleaning the handle sends QUIT on a connection still alive and closes it.
    if (c_->easy) curl_easy_cleanup(c_->easy);
    if (c_->multi) curl_multi_cleanup(c_->multi);
    delete c_;
    c_ = nullptr;
}

// Runs one request to its end; body false asks only for the information about it. The flags are
// reset here, so an abort() made between transfers does not affect the next one. Hooks run while
// the handles are in use: they may call abort(), but must not disconnect or start another
// transfer.
FtpResult FtpClient::perform(const std::string& remote, bool body)
{
    CURL* e = c_->easy;
    const std::string url = "ftp://" + hostPart(s_.host) + "/" + escapeName(remote);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_NOBODY, body ? 0L : 1L);
    // libcurl does not fill the buffer for every error; text from the previous transfer must not
    // be taken for this one's.
    c_->errbuf[0] = 0;
    count_ = 0;
    writeFailed_ = false;
    tooLarge_ = false;
    aborted_ = false;
    usedTls_ = false;
    error_.clear();

    CURLcode rc = CURLE_OK;
    curl_multi_add_handle(c_->multi, e);
    for (;;) {
        int running = 0;
        curl_multi_perform(c_->multi, &running);
        if (running == 0) break;
        if (idle_) idle_();
        // Wakes on network activity or after 20 ms, so the idle hook keeps being called on a
        // silent connection.
        curl_multi_poll(c_->multi, nullptr, 0, 20, nullptr);
    }
    int left = 0;
    // curl_multi_perform reports only whether transfers still run; the result of this one comes as
    // a message.
    while (CURLMsg* m = curl_multi_info_read(c_->multi, &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == e) rc = m->data.result;
    // Lets the handle be added again next time. The multi handle keeps the connection, so the next
    // request can go without a new login.
    curl_multi_remove_handle(c_->multi, e);

    code_ = int(rc);
    if (rc != CURLE_OK) error_ = c_->errbuf[0] ? c_->errbuf : curl_easy_strerror(rc);
    // Both flags come before libcurl's code, because the callbacks end a transfer by returning an
    // error and libcurl sees only that. An abort() that comes as the last byte arrives still gives
    // Aborted.
    if (tooLarge_) {
        error_ = "more than " + std::to_string(limit_) + " bytes";
        return FtpResult::TooLarge;
    }
    if (aborted_) return FtpResult::Aborted;
    switch (rc) {
    case CURLE_OK: return FtpResult::Ok;
    case CURLE_WRITE_ERROR: return writeFailed_ ? FtpResult::LocalWriteFailed : FtpResult::Aborted;
    case CURLE_LOGIN_DENIED: return FtpResult::LoginFailed;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_REMOTE_ACCESS_DENIED: return FtpResult::NotFound;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_OPERATION_TIMEDOUT:
        // The same code means different things by phase: a timeout during connect() is
        // ConnectFailed, during a download TransferFailed.
        return body || count_ > 0 ? FtpResult::TransferFailed : FtpResult::ConnectFailed;
    default: return FtpResult::TransferFailed;
    }
}

std::string ftpFailureCause(int curlCode, const std::string& host, int port, const std::string& detail)
{
    switch (CURLcode(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST: return "There is no such host: " + host + ".";
    case CURLE_COULDNT_CONNECT:
        return "The connection was refused: nothing answers at " + host + " on port " + std::to_string(port) + ".";
    case CURLE_LOGIN_DENIED: return "The login failed: the server did not accept the user name or password.";
    case CURLE_USE_SSL_FAILED: return "TLS: the server offers no secure connection, and one is required.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return "TLS: the secure connection could not be made (" + detail + ").";
    case CURLE_OPERATION_TIMEDOUT: return "The server did not answer in time.";
    default: return detail.empty() ? std::string("The connection failed.") : "The connection failed: " + detail + ".";
    }
}

std::string FtpClient::failureCause() const { return ftpFailureCause(code_, s_.host, s_.port, error_); }

// libcurl's write callback: any return other than the number of bytes offered ends the transfer
// with a write error.
size_t FtpClient::writeData(char* p, size_t size, size_t n, void* self)
{
    auto* c = static_cast<FtpClient*>(self);
    const size_t total = size * n;
    if (!c->out_ && !c->memory_) return total;  // a size request has no body
    size_t off = 0;
    while (off < total) {
        // Cut the data at every multiple of 1000 bytes, so each one is reported.
        const size_t toBoundary = size_t(1000 - c->count_ % 1000);
        // With 700 bytes counted and 1500 arriving, the pieces are 300, 1000 and 200, reported as
        // 1000, 2000 and 2200. toBoundary is never 0, so the loop always moves on.
        const size_t piece = std::min(total - off, toBoundary);
        // Past the limit the transfer ends: the bytes beyond it are never kept.
        if (c->count_ + int64_t(piece) > c->limit_) {
            // The whole piece is dropped, even where part of it would fit: at 2000 bytes with a
            // limit of 2500, a piece of 1000 adds nothing. Reaching the limit exactly is allowed.
            c->tooLarge_ = true;
            return 0;
        }
        if (c->memory_) {
            c->memory_->append(p + off, piece);
        } else if (std::fwrite(p + off, 1, piece, static_cast<FILE*>(c->out_)) != piece) {
            c->writeFailed_ = true;
            return 0;
        }
        off += piece;
        c->count_ += int64_t(piece);
        if (c->progress_) c->progress_(c->count_);
        if (c->aborted_) return 0;
    }
    return total;
}

// Called by libcurl during the transfer, also while nothing arrives; a result other than 0 ends
// it. TLS is looked for here because the session can be asked for only while the connection is in
// use, and again on each call until the handshake has made one.
int FtpClient::xferInfo(void* self, int64_t, int64_t, int64_t, int64_t)
{
    auto* c = static_cast<FtpClient*>(self);
    if (!c->usedTls_) {
        // The connection in use is protected when the server took AUTH TLS.
        curl_tlssessioninfo* info = nullptr;
        if (curl_easy_getinfo(c->c_->easy, CURLINFO_TLS_SSL_PTR, &info) == CURLE_OK && info &&
            info->backend != CURLSSLBACKEND_NONE && info->internals)
            c->usedTls_ = true;
    }
    return c->aborted_ ? 1 : 0;
}

}  // namespace tarvik
