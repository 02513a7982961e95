#pragma once
// One simulated Quelta board served on the master side of a pseudo-terminal, on real
// time: a program opens the slave (/dev/pts/N) as it would open /dev/ttyUSB0, and the
// board takes its commands and answers them when its latency says. The server runs
// on a thread of its own, so a program on the same process (a test) can block in its
// reads meanwhile; the board is touched only under the server's lock (withBoard).
//
// What a device on the bus sees is mirrored from the tty: a program that opens the
// slave afresh, or resets the device (a flush of both directions), resets the board as
// the simulated bus does; a purge (a flush of the input) drops only what has arrived.
// Unplugging closes the master: the slave hangs up and its /dev/pts node goes away.
// Plugging in again makes a new pseudo-terminal; with a link path, a symbolic link is
// kept pointing at the current slave, so a program can name one path for both.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvik {

class SimBoard;

class SimBoardPty {
public:
    explicit SimBoardPty(SimBoard& board, std::string linkPath = "");
    ~SimBoardPty();
    SimBoardPty(const SimBoardPty&) = delete;
    SimBoardPty& operator=(const SimBoardPty&) = delete;

    bool ok() const;
    const std::string& error() const { return error_; }
    // The slave now (empty while unplugged), and the path a program should open: the
    // link when one was asked for, else the slave.
    std::string slavePath() const;
    std::string devicePath() const;

    void unplug();
    bool plug();
    bool plugged() const;
    // The cable comes out once the board has taken n more bytes from the program; -1
    // never. Bytes beyond the n-th are lost with the cable.
    void unplugAfterBytes(long n);

    // Runs fn with the board while the server does nothing else (faults, answers,
    // what a model stored). Answers fn queues are served at their time.
    void withBoard(const std::function<void(SimBoard&)>& fn);

private:
    bool openPty();
    void closePty();
    void updateLink();
    void wake();
    void serve();
    // Takes in what the program has done so far (opened the slave, flushed, sent);
    // false when nobody has the slave open.
    bool catchUp();
    void readFromProgram();
    void writeToProgram();
    int msUntilNextAnswer() const;

    SimBoard& board_;
    std::string linkPath_;
    std::string error_;

    mutable std::mutex mutex_;
    int master_ = -1;
    std::string slave_;
    bool slaveClosed_ = true;  // nobody has the slave open (the master sees a hang-up)
    std::vector<uint8_t> outbox_;  // answer bytes due but not yet taken by the tty
    long unplugAfter_ = -1;

    int wakeRead_ = -1, wakeWrite_ = -1;
    bool stop_ = false;
    // Rounds of the server's loop: a master closed while the server polls it is only
    // released (and the slave hung up) when that poll returns.
    uint64_t rounds_ = 0;
    std::condition_variable roundDone_;
    std::thread thread_;
};

}  // namespace tarvik
