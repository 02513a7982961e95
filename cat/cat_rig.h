#pragma once
// CatRig: what each CAT command does with the transceiver. It answers reads from the
// status the program last read when that is fresh, and otherwise, like every write,
// through its request slot: the exchange of slot 29 runs when the frame's queue
// reaches it, so a client can never put a second exchange on the wire, and one status
// read there answers every client waiting for one.
//
// Plain C++: the server, the tests and the fuzz target drive it alike.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cat/cat_commands.h"
#include "cat/cat_host.h"
#include "cat/rigctl_protocol.h"

namespace tarvik {

// What one client may do beyond reading and tuning.
struct CatRights {
    bool ptt = false;
};

class CatRig {
public:
    // The request slot no window uses.
    static constexpr int Slot = 29;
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
    // The exchange of slot 29.
    void serve();

    struct Counters {
        uint64_t answeredAtOnce = 0;   // from a fresh status, or refused at once
        uint64_t answeredBySlot = 0;
        uint64_t statusReads = 0;      // status reads of this server (not the panel's)
        uint64_t slotRuns = 0;
    };
    const Counters& counters() const { return counters_; }
    size_t waiting() const { return pending_.size(); }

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
        Call call;
        Done done;
        int64_t deadline;
    };

    // The decoded call, or the error to answer at once.
    std::optional<CatAnswer> decode(const CatCommand& cmd, const std::vector<std::string>& args,
                                    const CatRights& rights, Call& call) const;
    static std::optional<CatAnswer> staticAnswer(const CatCommand& cmd,
                                                 const std::vector<std::string>& args);
    // The VFO a split transmits on, as the split commands name it: the one a client
    // chose with `S 1 VFO`, else the one that is not active. (A Hamlib client reads
    // the split frequency with the VFO it names made active for the moment.)
    Vfo txVfo(const DdsStatus& s) const;
    bool statusFresh() const;
    bool powerFresh() const;
    CatAnswer fromStatus(const Call& c, const DdsStatus& s) const;
    CatAnswer fromPower(const Call& c) const;
    CatAnswer runJob(const Call& c);
    // `h`: the channel as rigctld's get_channel shows one.
    CatAnswer channelAnswer(int channel) const;
    // A memory's frequency and mode onto the active VFO: the frequency write, then the
    // mode command when the mode differs, each checked against the status after it.
    CatAnswer tuneToMemory(const Call& c, DdsStatus& s);

    // The exchanges, each publishing what it read.
    bool readStatus(DdsStatus& s);
    bool currentStatus(DdsStatus& s);
    bool panelCommand(char letter, Vfo v, uint8_t value, DdsStatus& s);
    bool readPower();

    void answerWaiting(bool statusFailed, bool powerFailed);
    void failAll(int error);
    void expire();
    void finish(Done& done, const CatAnswer& a);

    CatHost& host_;
    bool started_ = false;
    bool running_ = false;
    std::deque<Pending> pending_;
    std::optional<Vfo> splitTx_;
    int channel_ = 1;  // the channel memory `e` reports: the one last selected
    PowerReading power_;
    int64_t powerAtMs_ = -1;
    uint16_t fullScaleFwd_ = 0;  // 0: not read since the controller came
    bool fullScaleZero_ = false;  // read, and 0: a meter never calibrated
    // Held by the registered slot exchange, which runs nothing once this is gone.
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    Counters counters_;
};

}  // namespace tarvik
