#pragma once
// CatServer: the rigctld network protocol on a TCP port, on the UI thread (QTcpServer),
// one CatSession per client, every radio command through CatRig and its slot.
//
// Clients beyond loopback must be on the allow-list. With MaxClients connected, a new
// connection takes the place of the one idle longest, when that one has asked nothing
// yet or nothing for IdleMs; otherwise the newcomer is closed at once. So a flood of
// silent connections never locks a real client out. A client that sends overlong
// lines or binary, more commands than it reads answers for, or lets its answers pile
// up, loses its own connection and nothing else.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cat/cat_settings.h"

class QHostAddress;
class QTcpServer;
class QTimer;

namespace tarvik {

class CatRig;
class CatConnection;
struct CatRights;

class CatServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxClients = 32;
    // A client quiet this long may give its place to a newcomer when all are taken
    // (clients poll every second or so).
    static constexpr qint64 IdleMs = 5000;
    // Answers a client has not read yet; past this it does not read them at all.
    static constexpr qint64 MaxUnsentBytes = 64 * 1024;

    explicit CatServer(CatRig& rig, QObject* parent = nullptr);
    ~CatServer() override;

    // Listens with these settings (port 0: any free port); false with the reason. The
    // rig's slot is taken while the server listens.
    bool start(const CatSettings& settings, std::string& error);
    void stop();
    // New settings for a server already listening on their address and port: the
    // clients stay, each with the rights the settings now give (one no longer allowed
    // is closed). False when the server must be started anew instead.
    bool reconfigure(const CatSettings& settings);
    bool listening() const;
    quint16 port() const;
    // "127.0.0.1:4532" while listening.
    std::string address() const;
    const CatSettings& settings() const { return settings_; }

    struct Client {
        std::string peer;  // address:port
        uint64_t commands = 0;
        std::string last;  // the last command, made safe to show
        bool ptt = false;
        bool keyed = false;  // it keyed the transmitter, and no one has unkeyed it since
    };
    std::vector<Client> clients() const;
    uint64_t refused() const { return refused_; }
    // What the user should know of clients that have gone, newest last (at most
    // MaxNotes): a transmitter unkeyed after the client that keyed it left.
    static constexpr size_t MaxNotes = 8;
    const std::vector<std::string>& notes() const { return notes_; }
    // A client keyed the transmitter and no client has unkeyed it since.
    bool keyedByClient() const { return keyer_ != nullptr; }
    // Before an orderly stop: a transmitter a client keyed goes back to receive. Runs
    // the event loop (the request slots with it) until that is done, at most waitMs;
    // true when nothing was keyed or it is unkeyed now.
    bool unkeyBeforeStop(int waitMs);

signals:
    void clientsChanged();
    // One line for a log: a client came or went (with the reason), connections refused.
    void logLine(const QString& line);

private:
    void acceptPending();
    bool allowed(const QHostAddress& peer) const;
    CatRights rightsFor(const QHostAddress& peer) const;
    void connectionClosed(CatConnection* c, const std::string& reason);
    void pttCarriedOut(CatConnection* c, bool transmit);
    // The client that keyed the transmitter has gone: back to receive, and a note that
    // begins with what.
    void unkeyAfter(const std::string& what, std::function<void(bool)> then = {});
    void note(const std::string& line);

    CatRig& rig_;
    QTcpServer* server_;
    QTimer* pollTimer_;
    CatSettings settings_;
    std::vector<CatConnection*> connections_;
    // The client whose PTT command keyed the transmitter last, until any client's
    // command unkeys it; when it goes first, the server unkeys.
    CatConnection* keyer_ = nullptr;
    std::vector<std::string> notes_;
    // The connection that may give its place to a newcomer, or null.
    CatConnection* evictable() const;
    // A log line, at most LogLinesPerSecond a second (a flood of connections must not
    // flood the log); the rest are counted and said in one line.
    void log(const std::string& line);
    static constexpr int LogLinesPerSecond = 20;

    QElapsedTimer clock_;
    uint64_t refused_ = 0;
    uint64_t refusedLogged_ = 0;
    qint64 logSecond_ = -1;
    qint64 summarySecond_ = -1;
    int logLines_ = 0;
    uint64_t logSuppressed_ = 0;
    bool tearingDown_ = false;
    friend class CatConnection;
};

}  // namespace tarvik
