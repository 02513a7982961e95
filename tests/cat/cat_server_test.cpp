// The server as a client meets it: `tarvik-cli --simulate serve --cat` in a process of
// its own, driven by Hamlib's rigctl (a peer no one here wrote) and by raw sockets.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/cli.h"
#include "common/decimal.h"
#include "common/runtime.h"

using namespace tarvik;

namespace {

// tarvik-cli serving the simulated board on a free port, until stop().
class ServeProcess {
public:
    ~ServeProcess() { stop(); }
    bool start(const QStringList& more = {})
    {
        proc_.start(TARVIK_CLI,
                    QStringList{"--simulate", "--sim-state", dir_.filePath("board.json"), "serve", "--cat", "0"} + more);
        if (!proc_.waitForStarted(10000)) return false;
        QElapsedTimer t;
        t.start();
        while (!proc_.canReadLine() && t.elapsed() < 30000) proc_.waitForReadyRead(1000);
        const QString line = QString::fromLocal8Bit(proc_.readLine());
        // "CAT server listening on 127.0.0.1:PORT (...)"
        const int colon = line.indexOf("127.0.0.1:");
        if (colon < 0) return false;
        port_ = line.mid(colon + 10).section(' ', 0, 0).toInt();
        return port_ > 0;
    }
    // SIGTERM, as a service manager stops it; the exit code.
    int stop()
    {
        if (proc_.state() == QProcess::NotRunning) return proc_.exitCode();
        proc_.terminate();
        if (!proc_.waitForFinished(60000)) {
            proc_.kill();
            proc_.waitForFinished();
            return -1;
        }
        log_ += proc_.readAllStandardError().toStdString();
        out_ += proc_.readAllStandardOutput().toStdString();
        return proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -1;
    }
    int port() const { return port_; }
    const std::string& log() const { return log_; }
    const std::string& out() const { return out_; }

private:
    QTemporaryDir dir_;
    QProcess proc_;
    int port_ = 0;
    std::string log_, out_;
};

struct ClientRun {
    int rc = -1;
    std::string out, err;
};

// Hamlib's own client: `rigctl -m 2 -r 127.0.0.1:PORT COMMANDS...`.
ClientRun rigctl(int port, const QStringList& commands)
{
    QProcess p;
    p.start("rigctl", QStringList{"-m", "2", "-r", QString("127.0.0.1:%1").arg(port)} + commands);
    ClientRun r;
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return r;
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

std::vector<std::string> lines(const std::string& s)
{
    std::vector<std::string> out;
    size_t b = 0;
    for (size_t e; (e = s.find('\n', b)) != std::string::npos; b = e + 1) out.push_back(s.substr(b, e - b));
    return out;
}

int connectTo(int port, bool blocking = true)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return fd;
}

void sendAll(int fd, const std::string& s)
{
    for (size_t off = 0; off < s.size();) {
        const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += size_t(n);
    }
}

// One command line and its one-line answer.
std::string ask(int fd, const std::string& line)
{
    sendAll(fd, line + "\n");
    std::string got;
    char c;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') got.push_back(c);
    return got;
}

// True when the server ends the connection within ms (what it sent first is read and
// dropped).
bool closedByServer(int fd, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    char buf[65536];
    while (t.elapsed() < ms) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    return false;
}

bool haveRigctl()
{
    return !QStandardPaths::findExecutable("rigctl").isEmpty();
}

}  // namespace

TEST(CatServerProcess, HamlibRigctlDrivesTheSimulatedTransceiver)
{
    ASSERT_TRUE(haveRigctl()) << "rigctl is missing: scripts/install-deps.sh installs libhamlib-utils";
    ServeProcess s;
    ASSERT_TRUE(s.start());

    // Set with one client; read back with another (a client keeps what it set itself).
    ClientRun set = rigctl(s.port(), {"F", "7074000", "M", "LSB", "1800", "V", "VFOB", "V", "VFOA", "S", "1",
                                "VFOB", "I", "7076000"});
    ASSERT_EQ(set.rc, 0) << set.err;
    EXPECT_EQ(set.out, "");
    ClientRun get = rigctl(s.port(), {"f", "m", "v", "s", "i", "l", "STRENGTH"});
    ASSERT_EQ(get.rc, 0) << get.err;
    auto got = lines(get.out);
    ASSERT_EQ(got.size(), 8u) << get.out;
    const int strength = std::stoi(got.back());  // dB relative to S9; the simulated signal wanders
    EXPECT_GE(strength, -54);
    EXPECT_LE(strength, 60);
    got.pop_back();
    EXPECT_EQ(got, (std::vector<std::string>{"7074000", "LSB", "1800", "VFOA", "1", "VFOB", "7076000"}));
    EXPECT_EQ(rigctl(s.port(), {"S", "0", "VFOA"}).rc, 0);
    EXPECT_EQ(rigctl(s.port(), {"s"}).out, "0\nVFOA\n");

    // PTT: keyed by a client that stays connected (one that leaves takes its
    // transmission with it); each rigctl run is a new client, so what it reads comes
    // from the server.
    const int keyer = connectTo(s.port());
    ASSERT_GE(keyer, 0);
    EXPECT_EQ(ask(keyer, "T 1"), "RPRT 0");
    ClientRun tx = rigctl(s.port(), {"t", "l", "RFPOWER", "l", "SWR"});
    ASSERT_EQ(lines(tx.out).size(), 3u) << tx.out << tx.err;
    EXPECT_EQ(lines(tx.out)[0], "1");  // the simulated board transmits
    double watts = 0;  // read as rigctl writes it, whatever the test's own locale
    ASSERT_TRUE(parseDecimal(lines(tx.out)[1], watts)) << tx.out;
    EXPECT_GT(watts, 0.5);
    EXPECT_EQ(lines(tx.out)[2], "1.300000");
    EXPECT_EQ(rigctl(s.port(), {"T", "0"}).rc, 0);
    ClientRun rx = rigctl(s.port(), {"t", "l", "RFPOWER"});
    EXPECT_EQ(rx.out, "0\n0.000000\n");  // and stops
    ::close(keyer);

    // What rigctl made of `\dump_state` at connect.
    ClientRun caps = rigctl(s.port(), {"1"});
    EXPECT_NE(caps.out.find("Mode list: CW USB LSB CWR"), std::string::npos) << caps.out;
    EXPECT_NE(caps.out.find("Get level: RFPOWER(0..0/0) SWR(0..0/0) STRENGTH(0..0/0)"), std::string::npos);
    EXPECT_NE(caps.out.find("USB\tNormal: 2.4000 kHz,\tNarrow: 1.8000 kHz"), std::string::npos);

    EXPECT_EQ(s.stop(), 0);
    EXPECT_NE(s.out().find("CAT server stopped"), std::string::npos);
    EXPECT_NE(s.log().find("closed: quit"), std::string::npos) << s.log();  // rigctl's clean "q"
}

TEST(CatServerProcess, HamlibRigctlSelectsChannelMemories)
{
    ASSERT_TRUE(haveRigctl()) << "rigctl is missing: scripts/install-deps.sh installs libhamlib-utils";
    QTemporaryDir vale;
    {
        QFile ini(vale.filePath("QueltaEemem.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[mem69]\r\nMem6963Freq=10136000\r\nMem6963Mode=3\r\n");
    }
    ServeProcess s;
    ASSERT_TRUE(s.start({"--vale", vale.path()}));
    // Channel 15 is the third of bank 69.
    ClientRun set = rigctl(s.port(), {"E", "15", "e"});
    ASSERT_EQ(set.rc, 0) << set.err;
    EXPECT_EQ(set.out, "15\n");
    // Another client (rigctl keeps a cache of what it read itself) hears the tuned VFO
    // and the channel the server keeps.
    EXPECT_EQ(rigctl(s.port(), {"f", "m", "e"}).out, "10136000\nCW\n500\n15\n");

    const int fd = connectTo(s.port());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ask(fd, "h 15 1"), "Channel: 15, Name: 'M69-3'");
    std::string second;
    for (char ch; ::recv(fd, &ch, 1, 0) == 1 && ch != '\n';) second.push_back(ch);
    EXPECT_EQ(second, "VFO: MEM, Antenna: 0, Split: OFF");
    ::close(fd);
    EXPECT_EQ(s.stop(), 0);
}

TEST(CatServerProcess, HostileClientsCostOnlyTheirOwnConnections)
{
    ServeProcess s;
    ASSERT_TRUE(s.start());
    const int good = connectTo(s.port());
    ASSERT_GE(good, 0);
    EXPECT_EQ(ask(good, "f"), "14200000");

    const int longLine = connectTo(s.port());
    sendAll(longLine, std::string(4096, 'F'));
    EXPECT_TRUE(closedByServer(longLine));

    const int binary = connectTo(s.port());
    sendAll(binary, std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11));  // a TLS hello
    EXPECT_TRUE(closedByServer(binary));

    const int halfLine = connectTo(s.port());
    sendAll(halfLine, "F 70");  // and never the rest
    EXPECT_EQ(ask(good, "f"), "14200000");

    // Commands without ever reading an answer.
    const int deaf = connectTo(s.port(), false);
    std::string flood;
    for (int i = 0; i < 4096; ++i) flood += "f\n";
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        if (::send(deaf, flood.data(), flood.size(), MSG_NOSIGNAL) < 0 && errno != EAGAIN) break;
        QThread::msleep(2);
    }
    EXPECT_TRUE(closedByServer(deaf));
    EXPECT_EQ(ask(good, "f"), "14200000");

    // A thousand connections that say nothing: a client coming after them still gets in.
    std::vector<int> crowd;
    for (int i = 0; i < 1000; ++i) crowd.push_back(connectTo(s.port(), false));
    QThread::msleep(1500);
    const int late = connectTo(s.port());
    ASSERT_GE(late, 0);
    EXPECT_EQ(ask(late, "v"), "VFOA");
    for (int fd : crowd)
        if (fd >= 0) ::close(fd);
    EXPECT_EQ(ask(good, "f"), "14200000");

    for (int fd : {good, longLine, binary, halfLine, deaf, late}) ::close(fd);
    EXPECT_EQ(rigctl(s.port(), {"f"}).out, "14200000\n");  // and a real client still works
    EXPECT_EQ(s.stop(), 0);
    EXPECT_NE(s.log().find("closed: a line too long for a command"), std::string::npos) << s.log();
    EXPECT_NE(s.log().find("closed: bytes that are not command text"), std::string::npos);
}

// The transmitter does not stay on the air after the client that keyed it has gone:
// whether it left, was cut off for not reading its answers, or the server stopped. A
// client that unkeyed, or that another client's key-up took over from, unkeys nothing.
TEST(CatServerProcess, AKeyedTransmitterIsUnkeyedWhenItsClientGoes)
{
    ServeProcess s;
    ASSERT_TRUE(s.start());
    const int reader = connectTo(s.port());
    ASSERT_GE(reader, 0);
    // The reader sees the transmit flag settle within a few seconds.
    auto settlesAt = [&](const char* flag) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 8000) {
            if (ask(reader, "t") == flag) return true;
            QThread::msleep(100);
        }
        return false;
    };

    {
        SCOPED_TRACE("the keying client disconnects");
        const int a = connectTo(s.port());
        EXPECT_EQ(ask(a, "T 1"), "RPRT 0");
        EXPECT_TRUE(settlesAt("1"));
        ::close(a);
        EXPECT_TRUE(settlesAt("0"));
    }
    {
        SCOPED_TRACE("the keying client is cut off for not reading its answers");
        const int a = connectTo(s.port());
        EXPECT_EQ(ask(a, "T 1"), "RPRT 0");
        std::string flood;
        for (int i = 0; i < 64; ++i) flood += "F 7074000\n";  // each waits for the slot
        sendAll(a, flood);
        EXPECT_TRUE(closedByServer(a));
        ::close(a);
        EXPECT_TRUE(settlesAt("0"));
    }
    {
        SCOPED_TRACE("keyed by one client, taken over by another: the first leaving unkeys nothing");
        const int a = connectTo(s.port());
        const int b = connectTo(s.port());
        EXPECT_EQ(ask(a, "T 1"), "RPRT 0");
        EXPECT_EQ(ask(b, "T 0"), "RPRT 0");
        EXPECT_EQ(ask(b, "T 1"), "RPRT 0");
        ::close(a);
        QThread::msleep(1000);
        EXPECT_EQ(ask(reader, "t"), "1");
        // b keyed last; the server stopping takes the transmitter back to receive.
        ::close(reader);
        EXPECT_EQ(s.stop(), 0);
        ::close(b);
    }
    const std::string& log = s.log();
    EXPECT_NE(log.find("keyed the transmitter and left (disconnected): transmitter unkeyed"), std::string::npos)
        << log;
    EXPECT_NE(log.find("keyed the transmitter and left (too many commands without reading the answers): "
                       "transmitter unkeyed"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("the server stopped while client 127.0.0.1:"), std::string::npos) << log;
    EXPECT_NE(log.find(" held the transmitter keyed: transmitter unkeyed"), std::string::npos)
        << log;
}

TEST(CatServerCli, BadArgumentsAndABusyPortAreReported)
{
    VirtualClock clock;
    RecordingMessages messages;
    ScopedRuntime rt(clock, messages);
    struct Row {
        std::vector<std::string> args;
        int rc;
        const char* says;
    };
    QTcpServer busy;
    ASSERT_TRUE(busy.listen(QHostAddress::LocalHost, 0));
    const std::string busyPort = std::to_string(busy.serverPort());
    const Row rows[] = {
        {{"serve"}, 2, "usage: tarvik-cli serve --cat"},
        {{"serve", "--cat", "70000"}, 2, "usage"},
        {{"serve", "--cat", "--listen", "radio.local"}, 2, "is not an address to listen on"},
        {{"serve", "--cat", "--allow", "10.0.0.0/0"}, 2, "would let every address in"},
        {{"serve", "--cat", busyPort}, 1, "cannot listen on 127.0.0.1:"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> args = {"--simulate"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        std::string out, err;
        EXPECT_EQ(runCli(args, out, err), r.rc) << err;
        EXPECT_NE(err.find(r.says), std::string::npos) << err;
    }
}
