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

// The host may be gone already (the frame tears its request slots down before its
// child objects): nothing of it is touched here, and the registered exchange holds
// only a token that dies with this object.
CatRig::~CatRig() = default;

void CatRig::start()
{
    if (started_) return;
    started_ = true;
    std::weak_ptr<int> alive = token_;
    host_.exchanges().set(Slot, [this, alive] {
        if (alive.lock()) serve();
    });
}

void CatRig::stop()
{
    if (!started_) return;
    host_.exchanges().clear(Slot);
    host_.queue().cancel(Slot);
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
        return finish(done, c.need == Need::Status ? fromStatus(c, host_.shared().status()) : fromPower(c));
    }
    pending_.push_back({c, std::move(done), appClock().nowMs() + AnswerDeadlineMs});
    host_.queue().request(Slot);
}

Vfo CatRig::txVfo(const DdsStatus& s) const { return splitTx_ ? *splitTx_ : otherVfo(s.ActiveVfo); }

bool CatRig::statusFresh() const
{
    const DdsShared& s = host_.shared();
    return s.known() && appClock().nowMs() - s.readAtMs() <= FreshMs;
}

bool CatRig::powerFresh() const
{
    return powerAtMs_ >= 0 && appClock().nowMs() - powerAtMs_ <= FreshMs;
}

CatAnswer CatRig::fromStatus(const Call& c, const DdsStatus& s) const
{
    const CatCommand& cmd = *c.cmd;
    const Vfo active = s.ActiveVfo;
    const Vfo v = c.target == Target::Active ? active : txVfo(s);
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
        return withKeys(cmd, {s.Split ? "1" : "0", vfoText(s.Split ? txVfo(s) : active)});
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

CatAnswer CatRig::fromPower(const Call& c) const
{
    if (c.level == Level::Swr) return withKeys(*c.cmd, {decimal(power_.Swr / 100.0)});
    // The forward power as a part of the meter's full scale ("$$$SWR_F"); a controller
    // never calibrated (full scale 0) reads 0, as the panel's bar lights nothing.
    const uint16_t fs = fullScaleFwd_ ? fullScaleFwd_ : DdsFallbackFullScaleFwd;
    const double part = fullScaleZero_ ? 0.0 : std::clamp(double(power_.Forward) / fs, 0.0, 1.0);
    return withKeys(*c.cmd, {decimal(part)});
}

bool CatRig::readStatus(DdsStatus& s)
{
    ++counters_.statusReads;
    if (!host_.radio().readStatus(s)) {
        host_.shared().forget();  // the next reader asks again rather than hear old news
        return false;
    }
    host_.shared().publish(s, appClock().nowMs(), this);
    return true;
}

bool CatRig::currentStatus(DdsStatus& s)
{
    if (statusFresh()) {
        s = host_.shared().status();
        return true;
    }
    return readStatus(s);
}

bool CatRig::panelCommand(char letter, Vfo v, uint8_t value, DdsStatus& s)
{
    const DdsCommand cmd{letter, static_cast<uint8_t>(v), value};
    DdsStatus after;
    bool statusRead = false;
    if (!host_.radio().command(cmd, after, statusRead)) return false;
    ++counters_.statusReads;
    if (!statusRead) {
        host_.shared().forget();
        return false;
    }
    host_.shared().publish(after, appClock().nowMs(), this);
    s = after;
    return true;
}

bool CatRig::readPower()
{
    if (fullScaleFwd_ == 0 && !fullScaleZero_) {
        uint16_t fs = 0;
        if (host_.radio().readFullScale(fs)) {
            fullScaleFwd_ = fs;
            fullScaleZero_ = fs == 0;
        }
    }
    if (!host_.radio().readPower(power_)) {
        powerAtMs_ = -1;
        return false;
    }
    powerAtMs_ = appClock().nowMs();
    return true;
}

CatAnswer CatRig::runJob(const Call& c)
{
    const auto ok = CatAnswer::ok();
    const auto io = CatAnswer::fail(rigerr::Io);
    // Not taken: the controller answered, but its status does not show the change.
    const auto rejected = CatAnswer::fail(rigerr::Rejected);
    DdsStatus s;
    if (!currentStatus(s)) return io;
    const Vfo active = s.ActiveVfo;
    const Vfo other = otherVfo(active);
    const Vfo v = c.target == Target::Active ? active : txVfo(s);
    switch (c.cmd->op) {
    case CatOp::SetFreq:
    case CatOp::SetSplitFreq:
        if (!host_.radio().writeFrequency(v, c.hz) || !readStatus(s)) return io;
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
        if (c.vfo == VfoName::Tx && s.Split) want = txVfo(s);
        if (want != active && !panelCommand(want == Vfo::A ? 'A' : 'B', Vfo::A, 0, s)) return io;
        return s.ActiveVfo == want ? ok : rejected;
    }
    case CatOp::SetPtt:
        switch (host_.radio().ptt(host_.telemetrySource(), c.on)) {
        case MoxSetResult::NotOnUsb: return CatAnswer::fail(rigerr::NotAvailable);
        case MoxSetResult::ReadFailed:
        case MoxSetResult::SendFailed: return io;
        case MoxSetResult::AlreadyThere:
        case MoxSetResult::Switched: break;
        }
        // The switch went out: the meters read anew, the status shows it to the panel
        // and the next reader.
        powerAtMs_ = -1;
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
            splitTx_ = tx;
        } else {
            splitTx_.reset();
        }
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
        const CatAnswer a = tuneToMemory(c, s);
        if (a.error != rigerr::Ok) return a;
        channel_ = c.channel;
        return c.cmd->op == CatOp::SetMem ? a : channelAnswer(c.channel);
    }
    default: return CatAnswer::fail(rigerr::Invalid);
    }
}

CatAnswer CatRig::tuneToMemory(const Call& c, DdsStatus& s)
{
    const Vfo v = s.ActiveVfo;
    if (!host_.radio().writeFrequency(v, c.hz) || !readStatus(s)) return CatAnswer::fail(rigerr::Io);
    if (s.vfo(v).Mode != c.mode && !panelCommand('M', v, c.mode, s)) return CatAnswer::fail(rigerr::Io);
    const bool taken = s.vfo(v).Frequency == c.hz && s.vfo(v).Mode == c.mode;
    return taken ? CatAnswer::ok() : CatAnswer::fail(rigerr::Rejected);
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

void CatRig::serve()
{
    if (!started_ || running_) return;
    running_ = true;
    ++counters_.slotRuns;
    expire();
    if (!host_.controllerPresent()) {
        failAll(rigerr::Io);
        running_ = false;
        return;
    }
    if (!pending_.empty()) {
        Pending first = std::move(pending_.front());
        pending_.pop_front();
        bool statusFailed = false, powerFailed = false;
        CatAnswer a;
        switch (first.call.need) {
        case Need::Job: a = runJob(first.call); break;
        case Need::Status: {
            DdsStatus s;
            statusFailed = !readStatus(s);
            a = statusFailed ? CatAnswer::fail(rigerr::Io) : fromStatus(first.call, s);
            break;
        }
        case Need::Power:
            powerFailed = !readPower();
            a = powerFailed ? CatAnswer::fail(rigerr::Io) : fromPower(first.call);
            break;
        }
        ++counters_.answeredBySlot;
        finish(first.done, a);
        answerWaiting(statusFailed, powerFailed);
    }
    if (started_ && !pending_.empty()) host_.queue().request(Slot);
    running_ = false;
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
                                       : fromStatus(p.call, host_.shared().status());
            ready.emplace_back(std::move(p), std::move(a));
        } else if (n == Need::Power && (powerFailed || powerFresh())) {
            CatAnswer a = powerFailed ? CatAnswer::fail(rigerr::Io) : fromPower(p.call);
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
    if (!pending_.empty() && !running_ && !host_.queue().isPending(Slot)) host_.queue().request(Slot);
}

void CatRig::finish(Done& done, const CatAnswer& a)
{
    Done d = std::move(done);
    done = nullptr;
    if (d) d(a);
}

}  // namespace tarvik
