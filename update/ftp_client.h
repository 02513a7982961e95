#pragma once
// The update server's FTP client, a small layer over libcurl: passive mode, Nagle off,
// FTPS (explicit TLS) required unless clear FTP is allowed for a server without TLS.
// One control connection is kept from connect() to disconnect(), as the window
// expects: connect, ask, fetch, leave. Every fetch has a size limit: a server that
// sends without end fills neither the disk nor the memory.
//
// Transfers run on the caller's thread. While one runs, the idle hook is called every
// few milliseconds and the progress hook after each piece written (pieces end at every
// multiple of 1000 bytes), so a window can keep its events running; abort() from
// either hook ends the transfer. The password goes to libcurl only: it is in no
// address, message or trace of ours.
#include <cstdint>
#include <functional>
#include <string>

namespace tarvik {

struct FtpSettings {
    std::string host;
    int port = 21;
    std::string user;
    std::string password;
    // false: TLS or nothing. true: TLS when the server offers it, else in clear (the
    // password and the files cross the network unprotected then).
    bool allowClear = false;
    std::string caFile;
    int connectTimeoutS = 15;
    // A transfer that moves nothing for this long has failed (nothing hangs for ever).
    int stallTimeoutS = 30;
};

enum class FtpResult {
    Ok,
    ConnectFailed,   // no server, refused, TLS required but not offered, bad certificate
    LoginFailed,
    NotFound,        // no such file in the login folder
    LocalWriteFailed,
    Aborted,
    TransferFailed,  // the connection broke or stalled mid-transfer
    TooLarge,        // more bytes than the fetch's limit (the transfer was ended there)
};

class FtpClient {
public:
    explicit FtpClient(FtpSettings settings);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setIdle(std::function<void()> idle) { idle_ = std::move(idle); }

    FtpResult connect();
    // The size of a file in the login folder, in bytes.
    FtpResult size(const std::string& remote, int64_t& bytes);
    // Fetches a file of the login folder to localPath, overwriting it, at most maxBytes
    // of it. A transfer that fails leaves no partial file behind.
    FtpResult download(const std::string& remote, const std::string& localPath, int64_t maxBytes,
                       std::function<void(int64_t)> progress = {});
    // A small file of the login folder into memory, at most maxBytes of it.
    FtpResult fetch(const std::string& remote, std::string& out, int64_t maxBytes);
    // Ends the running transfer (from a hook); harmless when none runs.
    void abort() { aborted_ = true; }
    void disconnect();

    // libcurl's words for the last failure (never the password).
    const std::string& lastError() const { return error_; }
    // The last failure's cause in the user's words: refused, no such host, login
    // failed, TLS, no answer; libcurl's words for anything else.
    std::string failureCause() const;
    // The last transfer ran over TLS.
    bool usedTls() const { return usedTls_; }

private:
    struct Curl;
    FtpResult perform(const std::string& remote, bool body);
    static size_t writeData(char* p, size_t size, size_t n, void* self);
    static int xferInfo(void* self, int64_t, int64_t, int64_t, int64_t);

    FtpSettings s_;
    Curl* c_ = nullptr;
    std::function<void()> idle_;
    std::function<void(int64_t)> progress_;
    void* out_ = nullptr;           // FILE* of the running download
    std::string* memory_ = nullptr;  // or the text of the running fetch
    int64_t limit_ = 0;
    bool tooLarge_ = false;
    int64_t count_ = 0;
    bool writeFailed_ = false;
    bool aborted_ = false;
    bool usedTls_ = false;
    int code_ = 0;  // the last transfer's libcurl result
    std::string error_;
};

// The cause of a failed connection for a message's second line, from libcurl's result
// code (and its words for the details).
std::string ftpFailureCause(int curlCode, const std::string& host, int port, const std::string& detail);

}  // namespace tarvik
