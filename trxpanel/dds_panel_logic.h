#pragma once
// Everything the DDS panel knows and decides, without widgets: the transceiver's
// status and the blocks it came from, the command and frequency write to send next,
// the typed frequency, the power full scales, the tuning rate, presence and the close
// steps, and the bookkeeping of the writes and commands on their way. TfrmDDS holds
// one, asks the link for the slots with what it holds, hands the results back here and
// mirrors the state into its controls.
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "core/dds_command.h"
#include "core/dds_status.h"
#include "core/meter_scale.h"
#include "core/trx_exchanges.h"
#include "trxpanel/dds_link.h"
#include "trxpanel/manual_entry.h"
#include "trxpanel/tuning_guard.h"

namespace tarvik {

class DdsPanelLogic {
public:
    // ---- State ----
    DdsStatus Status;
    uint8_t StatusBlock[DdsStatus::Size] = {};
    uint8_t PowerBlock[6] = {};
    DdsCommand Command;
    FrequencyWrite Frequency;
    ManualEntry Entry;
    uint16_t DdsFullScaleFwd = 0;  // 0 until "$$$SWR_F" has been read
    uint16_t DdsFullScaleRef = 0;
    int TuningStep = 10;
    bool Closing = false;
    // The controller answered its last status poll. While it does not, the panel is
    // dimmed, says so, and its controls send nothing.
    bool Present = true;
    // A status that can be right has been read since the window opened.
    bool StatusSeen = false;
    TuningGuard Guard;

    // ---- Status ----
    // A status read at nowMs (ok: it may be shown). A failed or refused read leaves the
    // block as it was, and the last good state is decoded again; the panel's tuned
    // frequencies are kept while their writes are on their way.
    void takeStatus(const DdsStatusRead& r, int64_t nowMs);
    // A frequency write for v is queued or on the wire.
    bool writePendingFor(Vfo v) const;

    // ---- Presence ----
    // Follows the controller's presence; false when nothing changed (and not forced).
    // Going absent ends a half-typed frequency: dropped says so.
    bool setPresent(bool present, bool force, bool* dropped = nullptr);

    // ---- Commands ----
    // Sets the command to send (value < 0: the value the previous command left).
    // False while the controller is absent: nothing is to be sent.
    bool setCommand(char letter, Vfo v, int value);
    // The filter of v inverted locally: its new byte, or nothing when the click is
    // ignored (no controller, or a CW mode in force).
    std::optional<int> toggleFilter(Vfo v);
    // A command was requested / answered / dropped from the queue unrun.
    uint64_t commandRequested();
    void commandAnswered(uint64_t seq);
    void commandDropped() { commandOpen_ = 0; }
    // A command was requested and has not been answered yet.
    bool commandOpen() const { return commandOpen_ != 0; }

    // ---- Frequencies ----
    // One step of the tuning rate on v (direction +1 up, -1 down), stopping at the
    // edges of the receiver's range. True when the frequency moved: Frequency is the
    // write to send.
    bool tune(Vfo v, int direction);
    // A typed frequency for v: false (nothing changes) outside the receiver's range,
    // else Frequency is the write to send.
    bool enterFrequency(Vfo v, int32_t hz);
    // A frequency write was requested (for Frequency) / answered / dropped unrun.
    uint64_t frequencyRequested();
    void frequencyAnswered(uint64_t seq, Vfo v, bool ok, int64_t atMs);
    void frequencyDropped();

    // ---- Typed frequency ----
    // A complete entry waits for its last digit to have been on show.
    void holdEntry() { pendingEntry_ = {Entry.EntryVfo, Entry.value()}; }
    void dropHeldEntry() { pendingEntry_.reset(); }
    std::optional<std::pair<Vfo, int32_t>> takeHeldEntry();

    // ---- Power ----
    // A power read: a failed one shows the last reading again.
    void takePower(bool ok, const uint8_t* six);
    void takeFullScales(const FullScales& fs);
    PowerBars powerBars() const;

    // ---- Closing ----
    // The close starts: false when it runs already.
    bool beginClose();
    enum class CloseTick { Ignored, SecondWait, Finished };
    CloseTick closeTick();
    // Opened again while the close runs: true when a close was called off.
    bool reopen();

private:
    // Frequency writes requested and not yet answered, by request number: the VFO each
    // is for. A write's answer settles it and every earlier one (replaced, or answered).
    std::map<uint64_t, Vfo> writes_;
    uint64_t writeSeq_ = 0;
    // The last command requested (its number), and the one not yet answered (0: none).
    uint64_t commandSeq_ = 0, commandOpen_ = 0;
    // A typed frequency waiting for its last digit's time on show.
    std::optional<std::pair<Vfo, int32_t>> pendingEntry_;
    // The close runs in two steps: 0 not closing, 1 the first wait, 2 the second.
    int closeStep_ = 0;
};

}  // namespace tarvik
