#include "trxpanel/dds_panel_logic.h"

#include <algorithm>

#include "trxpanel/status_check.h"

namespace tarvik {

// ---- Status ----

void DdsPanelLogic::takeStatus(const DdsStatusRead& r, int64_t nowMs)
{
    const bool ok = r.ok;
    if (ok) {
        std::copy(r.block.begin(), r.block.end(), StatusBlock);
        StatusSeen = true;
    }
    const DdsStatus before = Status;
    Status = DdsStatus::decode(StatusBlock);
    for (Vfo v : {Vfo::A, Vfo::B}) {
        const int32_t local = before.vfo(v).Frequency;
        int32_t& f = Status.vfo(v).Frequency;
        if (ok)
            f = Guard.settle(v, f, local, writePendingFor(v), nowMs);
        else if (Guard.holding(v))
            f = local;  // a read that said nothing never undoes a step
    }
}

bool DdsPanelLogic::writePendingFor(Vfo v) const
{
    for (const auto& [n, w] : writes_)
        if (w == v) return true;
    return false;
}

// ---- Presence ----

bool DdsPanelLogic::setPresent(bool present, bool force, bool* dropped)
{
    if (dropped) *dropped = false;
    if (present == Present && !force) return false;
    Present = present;
    if (!present && Entry.EntryActive) {
        Entry.EntryActive = false;
        if (dropped) *dropped = true;
    }
    return true;
}

// ---- Commands ----

bool DdsPanelLogic::setCommand(char letter, Vfo v, int value)
{
    if (!Present) return false;
    // These move frequencies at the controller: what the panel tuned is no longer
    // what the next status should agree with.
    if (letter == 'W' || letter == '>' || letter == '<' || letter == 'Q') Guard = TuningGuard();
    Command.CommandLetter = letter;
    Command.CommandVfo = static_cast<uint8_t>(v);
    if (value >= 0) Command.CommandValue = static_cast<uint8_t>(value);
    return true;
}

std::optional<int> DdsPanelLogic::toggleFilter(Vfo v)
{
    if (!Present || Status.ModeInForce > 1) return std::nullopt;  // CW has no wide/narrow choice here
    VfoRecord& r = Status.vfo(v);
    r.Filter = r.Filter != 0 ? 0 : 1;
    return r.Filter;
}

uint64_t DdsPanelLogic::commandRequested()
{
    const uint64_t seq = ++commandSeq_;
    commandOpen_ = seq;
    return seq;
}

void DdsPanelLogic::commandAnswered(uint64_t seq)
{
    // An answer to an earlier command leaves a later one open.
    if (commandOpen_ <= seq) commandOpen_ = 0;
}

// ---- Frequencies ----

bool DdsPanelLogic::tune(Vfo v, int direction)
{
    // Nothing to build on before the first good status.
    if (!Present || !inReceiverRange(Status.vfo(v).Frequency)) return false;
    VfoRecord& r = Status.vfo(v);
    // Tuning stops at the edges of the receiver's range.
    const int64_t f = std::clamp<int64_t>(int64_t(r.Frequency) + int64_t(direction) * TuningStep,
                                          ReceiverLowHz, ReceiverHighHz);
    if (f == r.Frequency) return false;
    r.Frequency = static_cast<int32_t>(f);
    Guard.tuned(v, r.Frequency);
    Frequency = {r.Frequency, v};
    return true;
}

bool DdsPanelLogic::enterFrequency(Vfo v, int32_t hz)
{
    if (!inReceiverRange(hz)) return false;
    Status.vfo(v).Frequency = hz;
    Guard.tuned(v, hz);
    Frequency = {hz, v};
    return true;
}

uint64_t DdsPanelLogic::frequencyRequested()
{
    const uint64_t seq = ++writeSeq_;
    writes_[seq] = Frequency.FrequencyVfo;
    return seq;
}

void DdsPanelLogic::frequencyAnswered(uint64_t seq, Vfo v, bool ok, int64_t atMs)
{
    writes_.erase(writes_.begin(), writes_.upper_bound(seq));
    if (ok)
        Guard.written(v, atMs);
    else
        Guard.writeFailed(v);
}

void DdsPanelLogic::frequencyDropped()
{
    // A failed status poll dropped it: nothing of it reaches the controller.
    for (const auto& [n, v] : writes_) Guard.writeFailed(v);
    writes_.clear();
}

// ---- Typed frequency ----

std::optional<std::pair<Vfo, int32_t>> DdsPanelLogic::takeHeldEntry()
{
    auto held = pendingEntry_;
    pendingEntry_.reset();
    return held;
}

// ---- Power ----

void DdsPanelLogic::takePower(bool ok, const uint8_t* six)
{
    if (ok) std::copy(six, six + sizeof PowerBlock, PowerBlock);
}

void DdsPanelLogic::takeFullScales(const FullScales& fs)
{
    DdsFullScaleFwd = fs.Fwd;
    DdsFullScaleRef = fs.Ref;
}

PowerBars DdsPanelLogic::powerBars() const
{
    return tarvik::powerBars(PowerReading::decode(PowerBlock), DdsFullScaleFwd, DdsFullScaleRef);
}

// ---- Closing ----

bool DdsPanelLogic::beginClose()
{
    if (Closing) return false;
    Closing = true;
    pendingEntry_.reset();
    closeStep_ = 1;
    return true;
}

DdsPanelLogic::CloseTick DdsPanelLogic::closeTick()
{
    if (!Closing) return CloseTick::Ignored;  // opened again meanwhile
    if (closeStep_ == 1) {
        closeStep_ = 2;
        return CloseTick::SecondWait;
    }
    return CloseTick::Finished;
}

bool DdsPanelLogic::reopen()
{
    if (!Closing) return false;
    Closing = false;
    closeStep_ = 0;
    return true;
}

}  // namespace tarvik
