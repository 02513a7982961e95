#include "cat/cat_server.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTime>
#include <QTimer>
#include <memory>

#include "cat/cat_commands.h"
#include "cat/cat_rig.h"
#include "cat/cat_session.h"

namespace tarvik {

namespace {
// An IPv4 client reached over an IPv6 socket shows as ::ffff:a.b.c.d; compare it as the
// IPv4 address it is.
QHostAddress plain(const QHostAddress& a)
{
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : a;
}

std::string peerText(const QTcpSocket* s)
{
    return plain(s->peerAddress()).toString().toStdString() + ":" + std::to_string(s->peerPort());
}
}  // namespace

// One client: its socket and its session. Ends itself (deleteLater) on any close.
class CatConnection final : public QObject {
public:
    CatConnection(CatServer& server, QTcpSocket* socket, CatRights rights)
        : QObject(&server), server_(server), socket_(socket), peer_(peerText(socket)),
          connectedMs_(server.clock_.elapsed())
    {
        socket_->setParent(this);
        // Qt stops taking bytes from the system past this; the session takes all it is
        // given at once, so this only bounds a burst.
        socket_->setReadBufferSize(16 * 1024);
        session_ = std::make_unique<CatSession>(
            server.rig_, rights,
            CatSession::Io{[this](const std::string& s) { write(s); },
                           [this](const std::string& why) { close(why); },
                           [this](bool transmit) { server_.pttCarriedOut(this, transmit); }});
        connect(socket_, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this] { close("disconnected"); });
        connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            if (e != QAbstractSocket::RemoteHostClosedError) close("connection error");
        });
    }

    void read()
    {
        while (!closing_ && socket_->bytesAvailable() > 0) {
            const QByteArray b = socket_->read(4096);
            const uint64_t before = session_->commands();
            session_->received(std::string_view(b.constData(), size_t(b.size())));
            if (session_->commands() != before) lastCommandMs_ = server_.clock_.elapsed();
        }
    }

    // When it last asked something (-1: never).
    qint64 lastCommandMs() const { return lastCommandMs_; }
    qint64 connectedMs() const { return connectedMs_; }

    void write(const std::string& s)
    {
        if (closing_) return;
        socket_->write(s.data(), qint64(s.size()));
        if (socket_->bytesToWrite() > CatServer::MaxUnsentBytes) close("its answers are not being read");
    }

    void close(const std::string& reason)
    {
        if (closing_) return;
        closing_ = true;
        // After "q" the last answer still goes out; a faulty client is cut off at once.
        if (reason == "quit")
            socket_->disconnectFromHost();
        else
            socket_->abort();
        server_.connectionClosed(this, reason);
        deleteLater();
    }

    void setRights(const CatRights& r) { session_->setRights(r); }
    QHostAddress peerAddress() const { return socket_->peerAddress(); }

    CatServer::Client info() const
    {
        return {peer_, session_->commands(), session_->lastCommand(), session_->rights().ptt,
                server_.keyer_ == this};
    }
    const std::string& peer() const { return peer_; }

private:
    CatServer& server_;
    QTcpSocket* socket_;
    std::string peer_;
    std::unique_ptr<CatSession> session_;
    bool closing_ = false;
    qint64 connectedMs_;
    qint64 lastCommandMs_ = -1;
};

CatServer::CatServer(CatRig& rig, QObject* parent) : QObject(parent), rig_(rig)
{
    clock_.start();
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &CatServer::acceptPending);
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(100);
    connect(pollTimer_, &QTimer::timeout, this, [this] {
        rig_.poll();
        // Once a second: what was refused or not shown.
        const qint64 second = clock_.elapsed() / 1000;
        if (second == summarySecond_) return;
        summarySecond_ = second;
        if (refused_ != refusedLogged_) {
            emit logLine(QString("%1 connection(s) refused: not on the allow-list, or %2 busy clients already")
                             .arg(refused_ - refusedLogged_)
                             .arg(MaxClients));
            refusedLogged_ = refused_;
        }
        if (logSuppressed_ > 0) {
            emit logLine(QString("%1 more client event(s) not shown").arg(logSuppressed_));
            logSuppressed_ = 0;
        }
    });
}

// The rig is not stopped here: in the program its host (the frame's request slots) may
// already be gone. stop() is the orderly end.
CatServer::~CatServer()
{
    tearingDown_ = true;
    const std::vector<CatConnection*> all(connections_);
    connections_.clear();
    for (CatConnection* c : all) delete c;
}

bool CatServer::start(const CatSettings& settings, std::string& error)
{
    stop();
    const QHostAddress addr(QString::fromStdString(settings.Listen));
    if (addr.isNull()) {
        error = listenAddressProblem(settings.Listen);
        return false;
    }
    if (settings.Port < 0 || settings.Port > 65535 ||
        !server_->listen(addr, static_cast<quint16>(settings.Port))) {
        error = "The CAT server cannot listen on " + settings.Listen + ":" +
                std::to_string(settings.Port) + ": " + server_->errorString().toStdString();
        return false;
    }
    settings_ = settings;
    rig_.start();
    pollTimer_->start();
    return true;
}

void CatServer::stop()
{
    for (CatConnection* c : std::vector<CatConnection*>(connections_)) c->close("the server stopped");
    server_->close();
    pollTimer_->stop();
    rig_.stop();
}

bool CatServer::reconfigure(const CatSettings& settings)
{
    if (!listening() || settings.Listen != settings_.Listen || settings.Port != settings_.Port) return false;
    settings_ = settings;
    for (CatConnection* c : std::vector<CatConnection*>(connections_)) {
        if (!allowed(c->peerAddress()))
            c->close("no longer on the allow-list");
        else
            c->setRights(rightsFor(c->peerAddress()));
    }
    emit clientsChanged();
    return true;
}

CatRights CatServer::rightsFor(const QHostAddress& peer) const
{
    CatRights r;
    r.ptt = settings_.AllowPtt && (plain(peer).isLoopback() || settings_.AllowPttRemote);
    return r;
}

bool CatServer::listening() const { return server_->isListening(); }

quint16 CatServer::port() const { return server_->serverPort(); }

std::string CatServer::address() const
{
    if (!listening()) return {};
    return server_->serverAddress().toString().toStdString() + ":" + std::to_string(port());
}

bool CatServer::allowed(const QHostAddress& peer) const
{
    const QHostAddress p = plain(peer);
    if (p.isLoopback()) return true;
    for (const std::string& e : settings_.AllowList) {
        const QString entry = QString::fromStdString(e);
        if (entry.contains('/')) {
            if (p.isInSubnet(QHostAddress::parseSubnet(entry))) return true;
        } else if (plain(QHostAddress(entry)) == p) {
            return true;
        }
    }
    return false;
}

void CatServer::acceptPending()
{
    while (QTcpSocket* s = server_->nextPendingConnection()) {
        if (allowed(s->peerAddress()) && int(connections_.size()) >= MaxClients) {
            if (CatConnection* idle = evictable()) idle->close("its place was needed by a new client");
        }
        if (!allowed(s->peerAddress()) || int(connections_.size()) >= MaxClients) {
            ++refused_;
            s->abort();
            s->deleteLater();
            continue;
        }
        auto* c = new CatConnection(*this, s, rightsFor(s->peerAddress()));
        connections_.push_back(c);
        log("client " + c->peer() + " connected");
        emit clientsChanged();
        c->read();  // bytes that came with the connection
    }
}

void CatServer::log(const std::string& line)
{
    const qint64 second = clock_.elapsed() / 1000;
    if (second != logSecond_) {
        logSecond_ = second;
        logLines_ = 0;
    }
    if (logLines_++ < LogLinesPerSecond)
        emit logLine(QString::fromStdString(line));
    else
        ++logSuppressed_;
}

CatConnection* CatServer::evictable() const
{
    const qint64 now = clock_.elapsed();
    CatConnection* best = nullptr;
    qint64 bestSince = 0;
    for (CatConnection* c : connections_) {
        // Quiet since its last command, or since it connected without asking anything.
        const qint64 since = c->lastCommandMs() >= 0 ? c->lastCommandMs() : c->connectedMs();
        const bool silent = c->lastCommandMs() < 0 || now - since >= IdleMs;
        if (silent && (!best || since < bestSince)) {
            best = c;
            bestSince = since;
        }
    }
    return best;
}

void CatServer::connectionClosed(CatConnection* c, const std::string& reason)
{
    if (tearingDown_) return;
    std::erase(connections_, c);
    log("client " + c->peer() + " closed: " + reason);
    // A transmitter keyed by a client that is gone would stay on the air with no one
    // to unkey it (its program crashed, the network went, it was cut off for being
    // slow): the server takes it back to receive.
    if (keyer_ == c) {
        keyer_ = nullptr;
        unkeyAfter("client " + c->peer() + " keyed the transmitter and left (" + reason + "): ");
    }
    emit clientsChanged();
}

void CatServer::pttCarriedOut(CatConnection* c, bool transmit)
{
    // Whoever unkeys takes the duty from the one that keyed; whoever keys last has it.
    keyer_ = transmit ? c : nullptr;
    emit clientsChanged();
}

void CatServer::unkeyAfter(const std::string& what, std::function<void(bool)> then)
{
    static const CatCommand* const setPtt = [] {
        for (const CatCommand& c : catCommands())
            if (c.op == CatOp::SetPtt) return &c;
        return static_cast<const CatCommand*>(nullptr);
    }();
    QPointer<CatServer> self(this);
    // Going back to receive needs no right; it runs through the slot like any command.
    rig_.execute(*setPtt, {"0"}, CatRights{}, [self, what, then](const CatAnswer& a) {
        if (!self) return;
        self->note(what + (a.error == rigerr::Ok ? "transmitter unkeyed"
                                                 : "unkeying failed (RPRT -" + std::to_string(a.error) + ")"));
        if (then) then(a.error == rigerr::Ok);
    });
}

bool CatServer::unkeyBeforeStop(int waitMs)
{
    if (!keyer_) return true;
    const std::string peer = keyer_->peer();
    keyer_ = nullptr;
    // The answer may come after the wait has given up (the rig's stop answers it).
    struct Outcome {
        bool done = false;
        bool ok = false;
        QPointer<QEventLoop> loop;
    };
    auto outcome = std::make_shared<Outcome>();
    QEventLoop wait;
    outcome->loop = &wait;
    QTimer::singleShot(waitMs, &wait, &QEventLoop::quit);
    unkeyAfter("the server stopped while client " + peer + " held the transmitter keyed: ", [outcome](bool unkeyed) {
        outcome->done = true;
        outcome->ok = unkeyed;
        if (outcome->loop) outcome->loop->quit();
    });
    if (!outcome->done) wait.exec();
    return outcome->ok;
}

void CatServer::note(const std::string& line)
{
    const std::string stamped = QTime::currentTime().toString("HH:mm:ss").toStdString() + "  " + line;
    notes_.push_back(stamped);
    if (notes_.size() > MaxNotes) notes_.erase(notes_.begin());
    log(line);
    emit clientsChanged();
}

std::vector<CatServer::Client> CatServer::clients() const
{
    std::vector<Client> out;
    for (const CatConnection* c : connections_) out.push_back(c->info());
    return out;
}

}  // namespace tarvik
