#include "cat/cat_rig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cat/cat_modes.h"
#include "common/decimal.h"
#include "common/runtime.h"
#include "core/fm_slots.h"

namespace tarvik {

namespace {

std::string upper(std::string_view s)
{
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
}

bool parseLong(const std::string& s, long& out)
{
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// Hz as a client sends it ("14074000", "14074000.000000"), inside the receiver's range.
bool parseFrequency(const std::string& s, int32_t& hz)
{
    double d = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, d);
    if (ec != std::errc() || p != end || !std::isfinite(d)) return false;
    const double r = std::round(d);
    if (r < CatLowHz || r > CatHighHz) return false;
    hz = static_cast<int32_t>(r);
    return true;
}

const char* vfoText(Vfo v) { return v == Vfo::A ? "VFOA" : "VFOB"; }

std::string decimal(double v)
{
    return fixedDecimal(v, 6);
}

bool flagOf(const DdsStatus& s, char letter)
{
    switch (letter) {
    case 'R': return s.Rit;
    case 'X': return s.Xit;
    case 'N': return s.NoiseReduction;
    default: return false;
    }
}

// A frequency as rigctld prints one in a channel: "14.0740000 MHz", "2.4000 kHz", "0.0 Hz".
std::string hamlibFreq(double hz)
{
    if (hz >= 1e6) return fixedDecimal(hz / 1e6, 7) + " MHz";
    if (hz >= 1e3) return fixedDecimal(hz / 1e3, 4) + " kHz";
    return fixedDecimal(hz, 1) + " Hz";
}

bool parseChannel(const std::string& s, int& channel)
{
    long v = 0;
    if (!parseLong(s, v) || v < 1 || v > ChannelCount) return false;
    channel = int(v);
    return true;
}

CatAnswer withKeys(const CatCommand& cmd, std::vector<std::string> values)
{
    CatAnswer a;
    for (size_t i = 0; i < values.size(); ++i)
        a.values.emplace_back(i < cmd.keys.size() ? cmd.keys[i] : "", std::move(values[i]));
    return a;
}

}  // namespace

CatRig::CatRig(CatHost& host) : host_(host) {}

// The host may be gone already (the frame's link goes before its child objects):
// nothing of it is touched here. A request still queued goes with owner_.
CatRig::~CatRig() = default;

void CatRig::start()
{
    if (started_) return;
    started_ = true;
    ++generation_;
}

void CatRig::stop()
{
    if (!started_) return;
    host_.link().cancel(Slot);
    requested_ = false;
    ++generation_;
    failAll(rigerr::Io);
    started_ = false;
}

std::optional<CatAnswer> CatRig::staticAnswer(const CatCommand& cmd, const std::vector<std::string>& args)
{
    const bool query = !args.empty() && args[0] == "?";
    switch (cmd.op) {
    case CatOp::DumpState: {
        CatAnswer a;
        for (std::string& line : dumpStateLines()) a.values.emplace_back("", std::move(line));
        return a;
    }
    case CatOp::ChkVfo: return withKeys(cmd, {"0"});  // no VFO argument on commands
    case CatOp::SetVfoOpt:
        if (args[0] == "0") return CatAnswer::ok();
        // Commands with a VFO argument are not offered: clients then name no VFO.
        return CatAnswer::fail(args[0] == "1" ? rigerr::NotAvailable : rigerr::Invalid);
    case CatOp::GetLockMode: return withKeys(cmd, {"0"});
    case CatOp::SetLockMode:
        if (args[0] == "0") return CatAnswer::ok();
        return CatAnswer::fail(args[0] == "1" ? rigerr::NotAvailable : rigerr::Invalid);
    case CatOp::Quit: return CatAnswer::ok();
    case CatOp::SetChannel: return CatAnswer::fail(rigerr::NotImplemented);
    case CatOp::GetLevel:
        if (query) return CatAnswer{rigerr::Ok, {{"", catLevelList()}}};
        break;
    case CatOp::GetFunc:
    case CatOp::SetFunc:
        if (query) return CatAnswer{rigerr::Ok, {{"", catFuncList()}}};
        break;
    case CatOp::SetMode:
    case CatOp::SetSplitMode:
        if (query) return CatAnswer{rigerr::Ok, {{"", hamlibModeList()}}};
        break;
    default: break;
    }
    return std::nullopt;
}

std::optional<CatAnswer> CatRig::decode(const CatCommand& cmd, const std::vector<std::string>& args,
                                        const CatRights& rights, Call& c) const
{
    const auto invalid = CatAnswer::fail(rigerr::Invalid);
    c.cmd = &cmd;
    switch (cmd.op) {
    case CatOp::GetSplitFreq:
    case CatOp::GetSplitMode:
        c.target = Target::Other;
        [[fallthrough]];
    case CatOp::GetFreq:
    case CatOp::GetMode:
    case CatOp::GetVfo:
    case CatOp::GetPtt:
    case CatOp::GetSplitVfo:
    case CatOp::GetRit:
    case CatOp::GetXit:
    case CatOp::GetPowerstat:
        c.need = Need::Status;
        c.letter = cmd.op == CatOp::GetRit ? 'R' : cmd.op == CatOp::GetXit ? 'X' : 0;
        return std::nullopt;
    case CatOp::GetLevel: {
        const std::string l = upper(args[0]);
        if (l == "STRENGTH") c.level = Level::Strength;
        else if (l == "RFPOWER") c.level = Level::RfPower;
        else if (l == "SWR") c.level = Level::Swr;
        else return invalid;
        c.need = c.level == Level::Strength ? Need::Status : Need::Power;
        return std::nullopt;
    }
    case CatOp::GetFunc:
    case CatOp::SetFunc: {
        const std::string f = upper(args[0]);
        c.letter = f == "RIT" ? 'R' : f == "XIT" ? 'X' : f == "NR" ? 'N' : 0;
        if (c.letter == 0) return invalid;
        c.need = cmd.op == CatOp::GetFunc ? Need::Status : Need::Job;
        if (cmd.op == CatOp::SetFunc) {
            long v = 0;
            if (!parseLong(args[1], v)) return invalid;
            c.on = v != 0;
        }
        return std::nullopt;
    }
    case CatOp::SetSplitFreq:
        c.target = Target::Other;
        [[fallthrough]];
    case CatOp::SetFreq:
        c.need = Need::Job;
        if (!parseFrequency(args[0], c.hz)) return invalid;
        return std::nullopt;
    case CatOp::SetSplitMode:
        c.target = Target::Other;
        [[fallthrough]];
    case CatOp::SetMode: {
        c.need = Need::Job;
        const auto m = modeFromHamlib(args[0]);
        if (!m) return invalid;
        c.mode = *m;
        if (args.size() > 1 && (!parseLong(args[1], c.passband) || c.passband < -1)) return invalid;
        return std::nullopt;
    }
    case CatOp::SetVfo:
    case CatOp::SetSplitVfo: {
        c.need = Need::Job;
        size_t vfoArg = 0;
        if (cmd.op == CatOp::SetSplitVfo) {
            if (args[0] != "0" && args[0] != "1") return invalid;
            c.on = args[0] == "1";
            vfoArg = 1;
        }
        if (vfoArg >= args.size()) return std::nullopt;  // the current VFO
        const std::string v = upper(args[vfoArg]);
        if (v == "VFOA" || v == "MAIN" || v == "MAINA") c.vfo = VfoName::A;
        else if (v == "VFOB" || v == "SUB" || v == "MAINB") c.vfo = VfoName::B;
        else if (v == "CURRVFO" || v == "VFO") c.vfo = VfoName::Current;
        else if (v == "TX") c.vfo = VfoName::Tx;
        else if (v == "RX") c.vfo = VfoName::Rx;
        else return invalid;  // VFOC, MEM, the sub receiver's VFOs: none here
        return std::nullopt;
    }
    case CatOp::SetPtt: {
        c.need = Need::Job;
        long v = 0;
        if (!parseLong(args[0], v) || v < 0 || v > 3) return invalid;
        c.on = v != 0;  // 1 TX, 2 TX mic, 3 TX data: the transceiver has one transmit
        // Going back to receive is always allowed; transmitting only with the right.
        if (c.on && !rights.ptt) return CatAnswer::fail(rigerr::Rejected);
        if (host_.telemetrySource() != 'U') return CatAnswer::fail(rigerr::NotAvailable);
        return std::nullopt;
    }
    case CatOp::SetRit:
    case CatOp::SetXit: {
        c.need = Need::Job;
        c.letter = cmd.op == CatOp::SetRit ? 'R' : 'X';
        long v = 0;
        if (!parseLong(args[0], v)) return invalid;
        // The controller switches RIT and XIT but takes no offset from the PC: an offset
        // of 0 (back on the VFO's frequency) is switching it off, any other is not offered.
        if (v != 0) return CatAnswer::fail(rigerr::NotAvailable);
        c.on = false;
        return std::nullopt;
    }
    case CatOp::GetMem:
        if (!host_.memories()) return CatAnswer::fail(rigerr::NotAvailable);
        return std::nullopt;
    case CatOp::SetMem:
    case CatOp::GetChannel: {
        if (!parseChannel(args[0], c.channel)) return invalid;
        long readOnly = 1;
        if (cmd.op == CatOp::GetChannel && args.size() > 1 && !parseLong(args[1], readOnly)) return invalid;
        const EememIniData_type* image = host_.memories();
        if (!image) return CatAnswer::fail(rigerr::NotAvailable);
        c.on = cmd.op == CatOp::SetMem || readOnly == 0;  // tune to it
        c.need = c.on ? Need::Job : Need::Status;
        if (!c.on) return std::nullopt;
        const FmSlot& m = fmSlot(*image, channelSlot(c.channel));
        // Only what the panel itself could tune to: its range and its four modes.
        if (m.Freq < CatLowHz || m.Freq > CatHighHz || m.Mode < 0 || m.Mode > 3)
            return CatAnswer::fail(rigerr::Rejected);
        c.hz = m.Freq;
        c.mode = static_cast<uint8_t>(m.Mode);
        return std::nullopt;
    }
    default: return invalid;  // the static commands never come here
    }
}

void CatRig::execute(const CatCommand& cmd, const std::vector<std::string>& args,
                     const CatRights& rights, Done done)
{
    if (!started_) return finish(done, CatAnswer::fail(rigerr::Io));
    if (int(args.size()) < cmd.minArgs || int(args.size()) > cmd.maxArgs) {
        ++counters_.answeredAtOnce;
        return finish(done, CatAnswer::fail(rigerr::Invalid));
    }
    if (auto a = staticAnswer(cmd, args)) {
        ++counters_.answeredAtOnce;
        return finish(done, *a);
    }
    Call c;
    if (auto err = decode(cmd, args, rights, c)) {
        ++counters_.answeredAtOnce;
        return finish(done, *err);
    }
    // The selected channel and a channel's contents come from the image, not the radio.
    if (cmd.op == CatOp::GetMem || (cmd.op == CatOp::GetChannel && !c.on)) {
        ++counters_.answeredAtOnce;
        return finish(done, cmd.op == CatOp::GetMem ? withKeys(cmd, {std::to_string(channel_)})
                                                    : channelAnswer(c.channel));
    }
    if (!host_.controllerPresent()) {
        // No stale values while the controller is away.
        ++counters_.answeredAtOnce;
        return finish(done, CatAnswer::fail(rigerr::Io));
    }
    if (cmd.op == CatOp::GetPowerstat) {
        ++counters_.answeredAtOnce;
        return finish(done, withKeys(cmd, {"1"}));
    }
    if ((c.need == Need::Status && statusFresh()) || (c.need == Need::Power && powerFresh())) {
        ++counters_.answeredAtOnce;
        return finish(done, c.need == Need::Status ? fromStatus(c, host_.shared().status(), splitTx_)
                                                   : fromPower(c, power_, fullScaleFwd_, fullScaleZero_));
    }
    pending_.push_back({nextId_++, c, std::move(done), appClock().nowMs() + AnswerDeadlineMs});
    if (!requested_) requestSlot();
}

Vfo CatRig::txVfo(const DdsStatus& s, const std::optional<Vfo>& splitTx)
{
    return splitTx ? *splitTx : otherVfo(s.ActiveVfo);
}

bool CatRig::statusFresh() const
{
    const DdsShared& s = host_.shared();
    return s.known() && appClock().nowMs() - s.readAtMs() <= FreshMs;
}

bool CatRig::powerFresh() const
{
    return powerAtMs_ >= 0 && appClock().nowMs() - powerAtMs_ <= FreshMs;
}

CatAnswer CatRig::fromStatus(const Call& c, const DdsStatus& s, const std::optional<Vfo>& splitTx)
{
    const CatCommand& cmd = *c.cmd;
    const Vfo active = s.ActiveVfo;
    const Vfo v = c.target == Target::Active ? active : txVfo(s, splitTx);
    switch (cmd.op) {
    case CatOp::GetFreq:
    case CatOp::GetSplitFreq:
        return withKeys(cmd, {std::to_string(s.vfo(v).Frequency)});
    case CatOp::GetMode:
    case CatOp::GetSplitMode: {
        const VfoRecord& r = s.vfo(v);
        const char* name = hamlibModeName(r.Mode);
        if (!name) return CatAnswer::fail(rigerr::Protocol);
        return withKeys(cmd, {name, std::to_string(passbandHz(r.Mode, r.Filter))});
    }
    case CatOp::GetVfo: return withKeys(cmd, {vfoText(active)});
    case CatOp::GetPtt: return withKeys(cmd, {s.DdsTransmitting ? "1" : "0"});
    case CatOp::GetSplitVfo:
        return withKeys(cmd, {s.Split ? "1" : "0", vfoText(s.Split ? txVfo(s, splitTx) : active)});
    case CatOp::GetRit:
    case CatOp::GetXit:
        // Off is an offset of 0; while on, the controller does not say by how much.
        if (flagOf(s, c.letter)) return CatAnswer::fail(rigerr::NotAvailable);
        return withKeys(cmd, {"0"});
    case CatOp::GetFunc: return withKeys(cmd, {flagOf(s, c.letter) ? "1" : "0"});
    case CatOp::GetLevel:
        // Hamlib's strength is dB relative to S9; the status has dB above S0, S9 at 54.
        return withKeys(cmd, {std::to_string(int(s.SignalLevel) - 54)});
    default: return CatAnswer::fail(rigerr::Invalid);
    }
}

CatAnswer CatRig::fromPower(const Call& c, const PowerReading& p, uint16_t fullScaleFwd,
                            bool fullScaleZero)
{
    if (c.level == Level::Swr) return withKeys(*c.cmd, {decimal(p.Swr / 100.0)});
    // The forward power as a part of the meter's full scale ("$$$SWR_F"); a controller
    // never calibrated (full scale 0) reads 0, as the panel's bar lights nothing.
    const uint16_t fs = fullScaleFwd ? fullScaleFwd : DdsFallbackFullScaleFwd;
    const double part = fullScaleZero ? 0.0 : std::clamp(double(p.Forward) / fs, 0.0, 1.0);
    return withKeys(*c.cmd, {decimal(part)});
}

CatAnswer CatRig::channelAnswer(int channel) const
{
    const EememIniData_type* image = host_.memories();
    if (!image) return CatAnswer::fail(rigerr::NotAvailable);
    const int index = channelSlot(channel);
    const FmSlot& m = fmSlot(*image, index);
    const char* mode = m.Mode >= 0 && m.Mode <= 255 ? hamlibModeName(static_cast<uint8_t>(m.Mode)) : nullptr;
    const int width = mode ? passbandHz(static_cast<uint8_t>(m.Mode), static_cast<uint8_t>(m.Filter)) : 0;
    CatAnswer a;
    for (std::string line : {
             "Channel: " + std::to_string(channel) + ", Name: '" + fmSlots()[size_t(index)].label + "'",
             std::string("VFO: MEM, Antenna: 0, Split: OFF"),
             "Freq:   " + hamlibFreq(m.Freq) + "\tMode:   " + (mode ? mode : "") + "\tWidth:   " + hamlibFreq(width),
             std::string("txFreq: 0.0 Hz\ttxMode: \ttxWidth: 0.0 Hz"),
             std::string("Shift: None, Offset: 0.0 Hz, Step: 0.0 Hz, RIT: 0.0 Hz, XIT: 0.0 Hz"),
             std::string("CTCSS: 0.0Hz, CTCSSsql: 0.0Hz, DCS: 0.0, DCSsql: 0.0"),
             std::string("Functions: "),
             std::string("Levels: "),
         })
        a.values.emplace_back("", std::move(line));
    return a;
}

// ---- The slot's exchange, on the link's thread ----

// What the exchange is given when the slot is asked for: the first waiting call and
// the rig's state it needs. It runs on the link's thread and touches nothing else.
struct CatRig::Job {
    uint64_t id = 0;
    Call call;
    int64_t deadline = 0;
    RadioIo* radio = nullptr;
    char route = 'U';
    // The shared status when the slot was asked for (readAtMs -1: none).
    DdsStatus status;
    int64_t statusAtMs = -1;
    std::optional<Vfo> splitTx;
    uint16_t fullScaleFwd = 0;
    bool fullScaleZero = false;
    PowerReading power;

    Outcome run();

private:
    bool fresh() const { return statusAtMs >= 0 && appClock().nowMs() - statusAtMs <= FreshMs; }
    bool readStatus(DdsStatus& s);
    bool currentStatus(DdsStatus& s);
    bool panelCommand(char letter, Vfo v, uint8_t value, DdsStatus& s);
    bool readPower();
    CatAnswer runJob();
    // A memory's frequency and mode onto the active VFO: the frequency write, then the
    // mode command when the mode differs, each checked against the status after it.
    CatAnswer tuneToMemory(DdsStatus& s);
    Outcome* out_ = nullptr;
};

// What it found, taken by the rig on the user-interface thread.
struct CatRig::Outcome {
    uint64_t id = 0;
    uint64_t generation = 0;
    bool ran = false;  // false: the call was past its deadline when the slot came
    CatAnswer answer;
    bool statusFailed = false, powerFailed = false;
    // The last word on the transceiver's status: read (to publish) or failed (forget).
    enum class News { None, Read, Failed } news = News::None;
    DdsStatus status;
    int64_t statusAtMs = -1;
    uint64_t statusReads = 0;
    bool powerRead = false, powerStale = false;
    PowerReading power;
    int64_t powerAtMs = -1;
    bool fullScaleRead = false;
    uint16_t fullScaleFwd = 0;
    std::optional<Vfo> splitTx;
    bool splitTxSet = false;
    int channelTuned = 0;  // the channel memory now on the active VFO (0: none)
};

bool CatRig::Job::readStatus(DdsStatus& s)
{
    ++out_->statusReads;
    if (!radio->readStatus(s)) {
        // The next reader asks again rather than hear old news.
        statusAtMs = -1;
        out_->news = Outcome::News::Failed;
        return false;
    }
    status = s;
    statusAtMs = appClock().nowMs();
    out_->news = Outcome::News::Read;
    out_->status = s;
    out_->statusAtMs = statusAtMs;
    return true;
}

bool CatRig::Job::currentStatus(DdsStatus& s)
{
    if (fresh()) {
        s = status;
        return true;
    }
    return readStatus(s);
}

bool CatRig::Job::panelCommand(char letter, Vfo v, uint8_t value, DdsStatus& s)
{
    const DdsCommand cmd{letter, static_cast<uint8_t>(v), value};
    DdsStatus after;
    bool statusRead = false;
    if (!radio->command(cmd, after, statusRead)) return false;
    ++out_->statusReads;
    if (!statusRead) {
        statusAtMs = -1;
        out_->news = Outcome::News::Failed;
        return false;
    }
    status = after;
    statusAtMs = appClock().nowMs();
    out_->news = Outcome::News::Read;
    out_->status = after;
    out_->statusAtMs = statusAtMs;
    s = after;
    return true;
}

bool CatRig::Job::readPower()
{
    if (fullScaleFwd == 0 && !fullScaleZero) {
        uint16_t fs = 0;
        if (radio->readFullScale(fs)) {
            fullScaleFwd = fs;
            fullScaleZero = fs == 0;
            out_->fullScaleRead = true;
            out_->fullScaleFwd = fs;
        }
    }
    if (!radio->readPower(power)) {
        out_->powerStale = true;
        return false;
    }
    out_->powerRead = true;
    out_->power = power;
    out_->powerAtMs = appClock().nowMs();
    return true;
}

CatAnswer CatRig::Job::runJob()
{
    const auto ok = CatAnswer::ok();
    const auto io = CatAnswer::fail(rigerr::Io);
    // Not taken: the controller answered, but its status does not show the change.
    const auto rejected = CatAnswer::fail(rigerr::Rejected);
    const Call& c = call;
    DdsStatus s;
    if (!currentStatus(s)) return io;
    const Vfo active = s.ActiveVfo;
    const Vfo other = otherVfo(active);
    const Vfo v = c.target == Target::Active ? active : txVfo(s, splitTx);
    switch (c.cmd->op) {
    case CatOp::SetFreq:
    case CatOp::SetSplitFreq:
        if (!radio->writeFrequency(v, c.hz) || !readStatus(s)) return io;
        return s.vfo(v).Frequency == c.hz ? ok : rejected;
    case CatOp::SetMode:
    case CatOp::SetSplitMode: {
        if (s.vfo(v).Mode != c.mode && !panelCommand('M', v, c.mode, s)) return io;
        const auto filter = filterForPassband(c.mode, c.passband);
        auto filterOk = [&] { return !filter || (s.vfo(v).Filter != 0) == (*filter != 0); };
        if (s.vfo(v).Mode == c.mode && !filterOk() && !panelCommand('F', v, *filter, s)) return io;
        return s.vfo(v).Mode == c.mode && filterOk() ? ok : rejected;
    }
    case CatOp::SetVfo: {
        Vfo want = active;
        if (c.vfo == VfoName::A) want = Vfo::A;
        if (c.vfo == VfoName::B) want = Vfo::B;
        if (c.vfo == VfoName::Tx && s.Split) want = txVfo(s, splitTx);
        if (want != active && !panelCommand(want == Vfo::A ? 'A' : 'B', Vfo::A, 0, s)) return io;
        return s.ActiveVfo == want ? ok : rejected;
    }
    case CatOp::SetPtt:
        switch (radio->ptt(route, c.on)) {
        case MoxSetResult::NotOnUsb: return CatAnswer::fail(rigerr::NotAvailable);
        case MoxSetResult::ReadFailed:
        case MoxSetResult::SendFailed: return io;
        case MoxSetResult::AlreadyThere:
        case MoxSetResult::Switched: break;
        }
        // The switch went out: the meters read anew, the status shows it to the panel
        // and the next reader.
        out_->powerStale = true;
        readStatus(s);
        return ok;
    case CatOp::SetSplitVfo: {
        if (c.on) {
            // Split receives on the active VFO and transmits on the other: a client
            // naming the active one as its transmit VFO asks for what cannot be.
            const Vfo tx = c.vfo == VfoName::A ? Vfo::A
                         : c.vfo == VfoName::B ? Vfo::B
                         : c.vfo == VfoName::Rx ? active
                                                : other;
            if (tx == active) return CatAnswer::fail(rigerr::Invalid);
            splitTx = tx;
        } else {
            splitTx.reset();
        }
        out_->splitTx = splitTx;
        out_->splitTxSet = true;
        if (s.Split != c.on && !panelCommand('S', Vfo::A, 0, s)) return io;
        return s.Split == c.on ? ok : rejected;
    }
    case CatOp::SetRit:
    case CatOp::SetXit:
    case CatOp::SetFunc:
        // The panel's RIT, XIT and NR TK buttons: each command switches over.
        if (flagOf(s, c.letter) != c.on && !panelCommand(c.letter, Vfo::A, 0, s)) return io;
        return flagOf(s, c.letter) == c.on ? ok : rejected;
    case CatOp::SetMem:
    case CatOp::GetChannel: {
        // The rig notes the channel and, for `h`, answers with it (from its image).
        const CatAnswer a = tuneToMemory(s);
        if (a.error == rigerr::Ok) out_->channelTuned = c.channel;
        return a;
    }
    default: return CatAnswer::fail(rigerr::Invalid);
    }
}

CatAnswer CatRig::Job::tuneToMemory(DdsStatus& s)
{
    const Vfo v = s.ActiveVfo;
    if (!radio->writeFrequency(v, call.hz) || !readStatus(s)) return CatAnswer::fail(rigerr::Io);
    if (s.vfo(v).Mode != call.mode && !panelCommand('M', v, call.mode, s)) return CatAnswer::fail(rigerr::Io);
    const bool taken = s.vfo(v).Frequency == call.hz && s.vfo(v).Mode == call.mode;
    return taken ? CatAnswer::ok() : CatAnswer::fail(rigerr::Rejected);
}

CatRig::Outcome CatRig::Job::run()
{
    Outcome o;
    out_ = &o;
    o.id = id;
    // A call that waited past its deadline (behind a long transfer) is not run late:
    // its client has heard "timeout" already, or will at the next poll.
    if (appClock().nowMs() > deadline) return o;
    o.ran = true;
    switch (call.need) {
    case Need::Job: o.answer = runJob(); break;
    case Need::Status: {
        DdsStatus st;
        o.statusFailed = !readStatus(st);
        o.answer = o.statusFailed ? CatAnswer::fail(rigerr::Io) : fromStatus(call, st, splitTx);
        break;
    }
    case Need::Power:
        o.powerFailed = !readPower();
        o.answer = o.powerFailed ? CatAnswer::fail(rigerr::Io)
                                 : fromPower(call, power, fullScaleFwd, fullScaleZero);
        break;
    }
    out_ = nullptr;
    return o;
}

// ---- The rig, on the user-interface thread ----

void CatRig::requestSlot()
{
    expire();  // may answer a call, whose client may bring the next one (and ask)
    if (!started_ || requested_ || pending_.empty()) return;
    if (!host_.controllerPresent()) {
        failAll(rigerr::Io);
        return;
    }
    const Pending& first = pending_.front();
    Job job;
    job.id = first.id;
    job.call = first.call;
    job.deadline = first.deadline;
    job.radio = &host_.radio();
    job.route = host_.telemetrySource();
    if (host_.shared().known()) {
        job.status = host_.shared().status();
        job.statusAtMs = host_.shared().readAtMs();
    }
    job.splitTx = splitTx_;
    job.fullScaleFwd = fullScaleFwd_;
    job.fullScaleZero = fullScaleZero_;
    job.power = power_;
    requested_ = true;
    const uint64_t generation = generation_;
    host_.link().request<Outcome>(
        Slot, &owner_,
        [job, generation](TUsb&) mutable {
            Outcome o = job.run();
            o.generation = generation;
            return o;
        },
        [this](const Outcome& o) { take(o); },
        // A failed status poll dropped the request: poll() asks again or fails the
        // calls when the controller has gone.
        [this] { requested_ = false; });
}

void CatRig::take(const Outcome& o)
{
    if (o.generation != generation_ || !started_) return;  // from before a stop()
    requested_ = false;
    ++counters_.slotRuns;
    counters_.statusReads += o.statusReads;
    if (o.news == Outcome::News::Read)
        host_.shared().publish(o.status, o.statusAtMs, this);
    else if (o.news == Outcome::News::Failed)
        host_.shared().forget();
    if (o.fullScaleRead) {
        fullScaleFwd_ = o.fullScaleFwd;
        fullScaleZero_ = o.fullScaleFwd == 0;
    }
    if (o.powerRead) {
        power_ = o.power;
        powerAtMs_ = o.powerAtMs;
    } else if (o.powerStale) {
        powerAtMs_ = -1;
    }
    if (o.splitTxSet) splitTx_ = o.splitTx;
    if (o.channelTuned) channel_ = o.channelTuned;
    if (o.ran) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (it->id == o.id) {
                Pending first = std::move(*it);
                pending_.erase(it);
                ++counters_.answeredBySlot;
                // `h` with a tune answers with the channel it tuned to.
                if (o.channelTuned && first.call.cmd->op == CatOp::GetChannel)
                    finish(first.done, channelAnswer(o.channelTuned));
                else
                    finish(first.done, o.answer);
                break;
            }
    }
    answerWaiting(o.statusFailed, o.powerFailed);
    expire();
    if (started_ && !pending_.empty() && !requested_) requestSlot();
}

void CatRig::answerWaiting(bool statusFailed, bool powerFailed)
{
    // Every read the last exchange answered: what it read, or the error it met. The
    // answers are made first, the callbacks run after (they may bring new calls).
    std::vector<std::pair<Pending, CatAnswer>> ready;
    std::deque<Pending> keep;
    for (Pending& p : pending_) {
        const Need n = p.call.need;
        if (n == Need::Status && (statusFailed || statusFresh())) {
            CatAnswer a = statusFailed ? CatAnswer::fail(rigerr::Io)
                                       : fromStatus(p.call, host_.shared().status(), splitTx_);
            ready.emplace_back(std::move(p), std::move(a));
        } else if (n == Need::Power && (powerFailed || powerFresh())) {
            CatAnswer a = powerFailed ? CatAnswer::fail(rigerr::Io)
                                      : fromPower(p.call, power_, fullScaleFwd_, fullScaleZero_);
            ready.emplace_back(std::move(p), std::move(a));
        } else {
            keep.push_back(std::move(p));
        }
    }
    pending_.swap(keep);
    for (auto& [p, a] : ready) {
        ++counters_.answeredBySlot;
        finish(p.done, a);
    }
}

void CatRig::failAll(int error)
{
    std::deque<Pending> all;
    all.swap(pending_);
    for (Pending& p : all) finish(p.done, CatAnswer::fail(error));
}

void CatRig::expire()
{
    const int64_t now = appClock().nowMs();
    std::vector<Pending> late;
    std::deque<Pending> keep;
    for (Pending& p : pending_) {
        if (p.deadline < now) late.push_back(std::move(p));
        else keep.push_back(std::move(p));
    }
    pending_.swap(keep);
    for (Pending& p : late) finish(p.done, CatAnswer::fail(rigerr::Timeout));
}

void CatRig::poll()
{
    if (!started_) return;
    if (!host_.controllerPresent()) {
        // Whatever comes after a controller that went away is read again.
        host_.shared().forget();
        powerAtMs_ = -1;
        fullScaleFwd_ = 0;
        fullScaleZero_ = false;
        failAll(rigerr::Io);
        return;
    }
    expire();
    // A failed status poll of the frame drops every pending request, ours too.
    if (!pending_.empty() && !requested_) requestSlot();
}

void CatRig::finish(Done& done, const CatAnswer& a)
{
    Done d = std::move(done);
    done = nullptr;
    if (d) d(a);
}

}  // namespace tarvik
