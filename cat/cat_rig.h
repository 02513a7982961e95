#pragma once
// CatRig: what each CAT command does with the transceiver. It answers reads from the
// status the program last read when that is fresh, and otherwise, like every write,
// through its request slot: the exchange of slot 29 runs on the link's thread when the
// queue reaches it, so a client can never put a second exchange on the wire, and one
// status read there answers every client waiting for one. The rig itself lives on the
// user-interface thread: the slot's work takes what it needs when the slot is asked
// for and brings back what it read, and the rig answers from that.
//
// Plain C++ over the link: the server, the tests and the fuzz target drive it alike.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <string>
#include <vector>

#include "cat/cat_commands.h"
#include "cat/cat_host.h"
#include "cat/rigctl_protocol.h"
#include "link/request_slots.h"

namespace tarvik {

// What one client may do beyond reading and tuning.
struct CatRights {
    bool ptt = false;
};

class CatRig {
public:
    // The request slot no window uses.
    static constexpr int Slot = Slots::CatServer;
    // A status (or power reading) at most this old answers a read without asking the
    // controller. The DDS panel polls every 100 ms and its read takes some 60 ms, so
    // while it is open its statuses are always fresh enough and clients cost the
    // controller nothing; with the panel closed, clients polling as fast as they like
    // cause at most four status reads a second.
    static constexpr int64_t FreshMs = 250;
    // A client waits at most this long for the queue to reach the slot (a long
    // transfer holds it); then it hears "timeout" instead of an answer that would
    // arrive after a Hamlib client has given up (its own timeout is 2 s).
    static constexpr int64_t AnswerDeadlineMs = 1500;

    using Done = std::function<void(const CatAnswer&)>;

    explicit CatRig(CatHost& host);
    ~CatRig();

    // Registers the slot exchange; stop() clears it and answers whatever still waits.
    void start();
    void stop();
    bool started() const { return started_; }

    // Runs one command. done is called now (a bad argument, an absent controller, a
    // fresh status) or once the slot exchange has run; never twice, never after stop().
    void execute(const CatCommand& cmd, const std::vector<std::string>& args,
                 const CatRights& rights, Done done);
    // Called every 100 ms or so: answers calls past their deadline, asks for the slot
    // again when a failed status poll dropped the request, and answers everything with
    // an error when the controller has gone.
    void poll();

    struct Counters {
        uint64_t answeredAtOnce = 0;   // from a fresh status, or refused at once
        uint64_t answeredBySlot = 0;
        uint64_t statusReads = 0;      // status reads of this server (not the panel's)
        uint64_t slotRuns = 0;
    };
    const Counters& counters() const { return counters_; }
    size_t waiting() const { return pending_.size(); }

    // What one exchange of the slot was given and what it found (cat_rig.cpp).
    struct Job;
    struct Outcome;

private:
    enum class Target { Active, Other };
    enum class VfoName { A, B, Current, Tx, Rx };
    enum class Level { Strength, RfPower, Swr };
    enum class Need { Status, Power, Job };
    // A command with its arguments checked and decoded.
    struct Call {
        const CatCommand* cmd = nullptr;
        Need need = Need::Status;
        Target target = Target::Active;
        int32_t hz = 0;
        uint8_t mode = 0;
        long passband = -1;
        bool on = false;
        char letter = 0;  // the panel command a function or RIT/XIT toggles
        VfoName vfo = VfoName::Current;
        Level level = Level::Strength;
        int channel = 0;  // a channel memory, 1 to 24
    };
    struct Pending {
        uint64_t id;
        Call call;
        Done done;
        int64_t deadline;
    };
    friend struct Job;

    // The decoded call, or the error to answer at once.
    std::optional<CatAnswer> decode(const CatCommand& cmd, const std::vector<std::string>& args,
                                    const CatRights& rights, Call& call) const;
    static std::optional<CatAnswer> staticAnswer(const CatCommand& cmd,
                                                 const std::vector<std::string>& args);
    // The VFO a split transmits on, as the split commands name it: the one a client
    // chose with `S 1 VFO`, else the one that is not active. (A Hamlib client reads
    // the split frequency with the VFO it names made active for the moment.)
    static Vfo txVfo(const DdsStatus& s, const std::optional<Vfo>& splitTx);
    bool statusFresh() const;
    bool powerFresh() const;
    static CatAnswer fromStatus(const Call& c, const DdsStatus& s, const std::optional<Vfo>& splitTx);
    static CatAnswer fromPower(const Call& c, const PowerReading& p, uint16_t fullScaleFwd,
                               bool fullScaleZero);
    // `h`: the channel as rigctld's get_channel shows one.
    CatAnswer channelAnswer(int channel) const;

    // Asks for the slot with the first waiting call; takes what the exchange brought.
    void requestSlot();
    void take(const Outcome& o);

    void answerWaiting(bool statusFailed, bool powerFailed);
    void failAll(int error);
    void expire();
    void finish(Done& done, const CatAnswer& a);

    CatHost& host_;
    bool started_ = false;
    // The slot is asked for, or its exchange runs: no second request meanwhile.
    bool requested_ = false;
    // Which start the slot was asked for under: an answer from before a stop() is
    // not taken.
    uint64_t generation_ = 0;
    uint64_t nextId_ = 1;
    std::deque<Pending> pending_;
    std::optional<Vfo> splitTx_;
    int channel_ = 1;  // the channel memory `e` reports: the one last selected
    PowerReading power_;
    int64_t powerAtMs_ = -1;
    uint16_t fullScaleFwd_ = 0;  // 0: not read since the controller came
    bool fullScaleZero_ = false;  // read, and 0: a meter never calibrated
    Counters counters_;
    // The owner of the slot's requests: what is still queued goes with the rig, and
    // an answer arriving after it has gone is dropped.
    QObject owner_;
};

}  // namespace tarvik
