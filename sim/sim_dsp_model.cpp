/*
 * Simulates the DSP's parameter store, its telemetry and its serial line. Parameters are held per
 * colour set, per mode class and per number, with a second copy as backup; board commands and
 * serial frames both change them through applyWrite(), which acts on the active colour in
 * Switches[10]. The read commands build fixed-layout blocks from that state, and telemetryBlock()
 * adds levels that move with time. SimDspSerial parses incoming write frames and sends the first
 * part of the same telemetry block, either from tick() or from its own timer.
 */
#include "sim/sim_dsp_model.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "common/clock.h"
#include "sim/sim_dsp_pty.h"

namespace tarvik {

namespace {
// Parameters the simulated DSP uses; the others report 255 (not in use).
bool inUse(int n)
{
    static const int used[] = {11, 12, 13, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 35, 36, 37,
                               38, 39, 41, 42, 43, 44, 45, 46, 47, 51, 52, 53, 54, 55, 56, 57,
                               58, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74, 75, 76, 77,
                               78, 79, 81, 82, 83, 84, 85, 86, 91, 92, 93, 94, 95};
    return std::find(std::begin(used), std::end(used), n) != std::end(used);
}

QString toB64(const uint8_t* p, size_t n)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)).toBase64());
}

void fromB64(const QJsonValue& v, uint8_t* p, size_t n)
{
    const QByteArray b = QByteArray::fromBase64(v.toString().toLatin1());
    // Data of any other length is ignored, so a missing key or a state saved with another layout
    // leaves the target unchanged.
    if (size_t(b.size()) == n) std::copy(b.begin(), b.end(), p);
}
}  // namespace

// The model starts on a signal of its own, so telemetry works before install() switches signal_ to
// the one shared through the board.
SimDspModel::SimDspModel(bool deterministic)
    : Deterministic(deterministic), ownSignal_(std::make_shared<SimSignal>(deterministic)),
      signal_(ownSignal_.get())
{
    seedDefaults();
}

void SimDspModel::seedDefaults()
{
    for (int c = 1; c <= 3; ++c)
        for (int m = 0; m < 2; ++m)
            for (int n = 1; n <= 100; ++n) {
                uint8_t v = 255;
                if (inUse(n)) {
                    // Parameter 11 in the first mode class becomes 77 + 10 = 87 for green, 89 for
                    // colour 2 and 90 for colour 3. The formula stays below 254, so a seeded value
                    // cannot be mistaken for the two special ones: 254 follows green, 255 is not
                    // in use.
                    v = uint8_t((n * 7 + m * 5) % 100 + 10);
                    // Every third parameter of the yellow and red sets follows green.
                    if (c > 1 && n % 3 == 0) v = 254;
                    else if (c > 1) v = uint8_t(v + c);
                }
                values_[size_t(c)][size_t(m)][size_t(n)] = v;
            }
    // The backup starts equal to the live values, so a restore works before the first
    // copyToBackup().
    backup_ = values_;
    // Entry 0 is only a filler that lets switches be indexed from 1; entry 10 is the active
    // colour, here green.
    Switches = {0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1};
    Encoders = {11, 21, 31, 41, 51, 61, 71, 81, 91, 12};
}

uint8_t SimDspModel::stored(int colour, int cw, int n) const
{
    // Out of range reads like a parameter that is not in use, and setStored() drops such a write,
    // so callers need no range check.
    if (colour < 1 || colour > 3 || n < 1 || n > 100) return 255;
    return values_[size_t(colour)][size_t(cw ? 1 : 0)][size_t(n)];
}

void SimDspModel::setStored(int colour, int cw, int n, uint8_t v)
{
    if (colour < 1 || colour > 3 || n < 1 || n > 100) return;
    values_[size_t(colour)][size_t(cw ? 1 : 0)][size_t(n)] = v;
}

// Resolves 254 to the green value of the same mode class. With the seeded values in the first
// class, parameter 12 is 254 in the red set, so the result is green's 84 + 10 = 94.
uint8_t SimDspModel::effective(int n) const
{
    const int c = std::clamp<int>(Switches[10], 1, 3);
    uint8_t v = stored(c, cwClass(), n);
    if (v == 254 && c > 1) v = stored(1, cwClass(), n);
    return v;
}

Bytes SimDspModel::statusBlock() const
{
    // Byte 0 is fixed at 1, switches fill 1 to 10, parameters sit at their own number from 11 to
    // 100, encoders follow at 101 to 110, and the last two bytes stay 0.
    Bytes b(113, 0);
    b[0] = 1;
    for (int i = 1; i <= 10; ++i) b[size_t(i)] = Switches[size_t(i)];
    for (int n = 11; n <= 100; ++n) b[size_t(n)] = effective(n);
    for (int k = 0; k < 10; ++k) b[size_t(101 + k)] = Encoders[size_t(k)];
    return b;
}

Bytes SimDspModel::setValuesBlock() const
{
    Bytes b(90, 0);
    const int c = std::clamp<int>(Switches[10], 1, 3);
    // Sent as stored, with 254 left in, so the reader can tell a followed value from one set by
    // hand. Parameter 11 is byte 0 and parameter 100 is byte 89.
    for (int n = 11; n <= 100; ++n) b[size_t(n - 11)] = stored(c, cwClass(), n);
    return b;
}

Bytes SimDspModel::telemetryBlock(bool tx, int64_t now) const
{
    Bytes b(30, 0);
    b[0] = b[1] = 0x7E;
    // Time is frozen at 0 in deterministic mode, so each wave gives a constant set by its phase
    // and tests see repeatable blocks.
    const double t = Deterministic ? 0.0 : double(now) / 1000.0;
    auto wave = [t](double period, double phase) { return std::sin(2 * M_PI * t / period + phase); };
    // Levels below full scale, in dB, per test point; a slow drift of a few dB.
    static const double base[9] = {0, 30, 28, 20, 12, 14, 16, 18, 24};
    // Byte positions of test points 1 to 8; entry 0 is unused here and in base, as points count
    // from 1.
    static const int offsets[9] = {0, 2, 17, 7, 9, 13, 15, 11, 5};
    for (int tp = 1; tp <= 8; ++tp) {
        const double below = base[tp] + (tx ? -6 : 0) + 4 * wave(7.0 + tp, tp);
        // 20 dB below full scale gives 32768 / 10, stored as 3276. The lower clamp keeps the level
        // from reaching 0. These words go out high byte first.
        const auto v = uint16_t(std::clamp(32768.0 * std::pow(10.0, -below / 20.0), 1.0, 65535.0));
        b[size_t(offsets[tp])] = uint8_t(v >> 8);
        b[size_t(offsets[tp] + 1)] = uint8_t(v & 0xFF);
    }
    // The S-meter reads the radio's one signal, as the transceiver's status does.
    const int smeter = std::clamp(signal_->levelAt(now), 0, 255);
    // Ranges from 20 to 40, so it fits the six low bits of byte 4 beside the transmit and hang
    // flags.
    const int ad603 = int(std::lround(30 + 10 * wave(13.0, 1.1)));
    const bool hang = !tx && wave(5.0, 0.0) > 0.6;
    b[4] = uint8_t((tx ? 0x80 : 0) | (hang ? 0x40 : 0) | (ad603 & 0x3F));
    b[19] = uint8_t(tx ? 0 : smeter);
    b[20] = (!tx && wave(3.0, 2.0) > 0.95) ? 1 : 0;
    // One segment per S-unit (6 dB) up to S9, then one per 10 dB up to S9+30.
    const int bars = tx ? 0 : std::clamp(smeter < 60 ? smeter / 6 : 9 + (smeter - 54) / 10, 0, 12);
    // Sets the lowest bits, one per segment: nine give 0x1FF. The top four of the twelve bits
    // share byte 21 with adcSteps, making 0x41 there and 0xFF in byte 22.
    const uint16_t pattern = uint16_t((1u << bars) - 1);
    const int adcSteps = 4;
    b[21] = uint8_t((adcSteps << 4) | ((pattern >> 8) & 0x0F));
    b[22] = uint8_t(pattern & 0xFF);
    b[23] = uint8_t(tx ? 64 + 6 : 28 + 30 + int(std::lround(8 * wave(9.0, 0.7))));
    if (tx) {
        const auto fwd = uint16_t(std::lround(1000 + 80 * wave(4.0, 0.0)));
        const auto ref = uint16_t(std::lround(40 + 10 * wave(6.0, 1.0)));
        // The standing wave ratio times 100: forward 1000 and reflected 40 give a root of 0.2 and
        // 1.2 / 0.8, so 150. Forward stays at 920 or more and reflected at 50 or less, which keeps
        // the divisor well above 0.
        const auto swr = uint16_t(std::lround(100 * (1 + std::sqrt(double(ref) / fwd)) /
                                              (1 - std::sqrt(double(ref) / fwd))));
        // Low byte first, unlike the test point words. While receiving, these six bytes stay 0.
        b[24] = uint8_t(fwd & 0xFF);
        b[25] = uint8_t(fwd >> 8);
        b[26] = uint8_t(ref & 0xFF);
        b[27] = uint8_t(ref >> 8);
        b[28] = uint8_t(swr & 0xFF);
        b[29] = uint8_t(swr >> 8);
    }
    return b;
}

void SimDspModel::applyWrite(uint8_t index, uint8_t value)
{
    // Counts every write that arrives, including those ignored below.
    ++Writes;
    // Index 10 is left out: the active colour changes through "$$$DSP_L" only, not through a
    // parameter write.
    if (index >= 1 && index <= 9) {
        if (index == 2 && value > 3) return;  // the DSP knows four modes
        Switches[index] = value;
    } else if (index >= 11 && index <= 100) {
        const int c = std::clamp<int>(Switches[10], 1, 3);
        // The green set has nothing to follow.
        if (value == 254 && c == 1) return;
        setStored(c, cwClass(), index, value);
    }
}

void SimDspModel::restoreFromBackup(uint8_t n, uint8_t colour, uint8_t mode)
{
    if (colour < 1 || colour > 3 || n < 1 || n > 100) return;
    // Modes 0 and 1 select the first class and higher ones the second. The colour is named by the
    // caller, so a set that is not active can be restored too.
    const size_t cw = mode > 1 ? 1 : 0;
    values_[colour][cw][n] = backup_[colour][cw][n];
}

// Takes all colours and both mode classes at once, replacing the earlier backup completely.
void SimDspModel::copyToBackup() { backup_ = values_; }

void SimDspModel::install(SimBoard& board)
{
    board_ = &board;
    // From here on the S-meter follows the signal shared on this board, with the model's own one
    // offered for sharing.
    signal_ = shareSimSignal(board, ownSignal_);
    board.setHandler("$$$DSP_A", {[this](SimBoard& b) {
                                      b.answer(statusBlock());
                                      return 0;
                                  },
                                  nullptr});
    board.setHandler("$$$DSP_G", {[this](SimBoard& b) {
                                      b.answer(setValuesBlock());
                                      return 0;
                                  },
                                  nullptr});
    board.setHandler("$$$DSP_T", {[this](SimBoard& b) {
                                      b.answer(telemetryBlock(b.transmitting, b.clock().nowMs()));
                                      return 0;
                                  },
                                  nullptr});
    board.setHandler("$$$SWR_F", {[](SimBoard& b) {
                                      b.answer({uint8_t(FullScaleFwd & 0xFF), uint8_t(FullScaleFwd >> 8),
                                                uint8_t(FullScaleRef & 0xFF), uint8_t(FullScaleRef >> 8)});
                                      return 0;
                                  },
                                  nullptr});
    board.setHandler("$$$DSP_Q", {[](SimBoard&) { return 2; },
                                  [this](SimBoard& b, const Bytes& d) {
                                      // Records the raw bytes before they are judged, so a write
                                      // the DSP ignores can still be seen on the board.
                                      b.written["$$$DSP_Q"] = d;
                                      applyWrite(d[0], d[1]);
                                      return 0;
                                  }});
    board.setHandler("$$$DSP_B", {[](SimBoard&) { return 3; },
                                  [this](SimBoard& b, const Bytes& d) {
                                      b.written["$$$DSP_B"] = d;
                                      restoreFromBackup(d[0], d[1], d[2]);
                                      return 0;
                                  }});
    board.setHandler("$$$DSP_W", {[this](SimBoard&) {
                                      copyToBackup();
                                      return 0;
                                  },
                                  nullptr});
    board.setHandler("$$$DSP_L", {[](SimBoard&) { return 2; },
                                  [this](SimBoard& b, const Bytes& d) {
                                      b.written["$$$DSP_L"] = d;
                                      // Any other colour is ignored and the old set stays active.
                                      if (d[0] >= 1 && d[0] <= 3) Switches[10] = d[0];
                                      return 0;
                                  }});
    board.setHandler("$$$DSP_V", {[](SimBoard&) { return 42; },
                                  [this](SimBoard& b, const Bytes& d) {
                                      b.written["$$$DSP_V"] = d;
                                      // Copies all 42 bytes requested above, so Ad603Received must
                                      // be at least that long.
                                      std::copy(d.begin(), d.end(), Ad603Received.begin());
                                      Ad603Stored = true;
                                      return 0;
                                  }});
}

void SimDspModel::save(QJsonObject& out) const
{
    // The whole table is written as one block, unused zero entries included. Changing its
    // dimensions changes the length, and fromB64() then skips older saved states.
    out["values"] = toB64(&values_[0][0][0], sizeof values_);
    out["backup"] = toB64(&backup_[0][0][0], sizeof backup_);
    out["switches"] = toB64(Switches.data(), Switches.size());
    out["encoders"] = toB64(Encoders.data(), Encoders.size());
    out["ad603"] = toB64(Ad603Received.data(), Ad603Received.size());
}

void SimDspModel::load(const QJsonObject& in)
{
    fromB64(in["values"], &values_[0][0][0], sizeof values_);
    fromB64(in["backup"], &backup_[0][0][0], sizeof backup_);
    fromB64(in["switches"], Switches.data(), Switches.size());
    fromB64(in["encoders"], Encoders.data(), Encoders.size());
    fromB64(in["ad603"], Ad603Received.data(), Ad603Received.size());
}

SimDspModel& ensureSimDspModel(SimBoard& board, bool deterministic)
{
    // A model already on the board is returned as it is, and the deterministic argument then has
    // no effect.
    if (auto* m = board.model<SimDspModel>()) return *m;
    auto m = std::make_shared<SimDspModel>(deterministic);
    SimDspModel& ref = *m;
    board.addModel(std::move(m));
    return ref;
}

// ---- Serial line ----

SimDspSerial::SimDspSerial(SimDspModel& model, SimDspPty& pty, SimBoard& board)
    : model_(model), pty_(pty), board_(board)
{
    // Keep whatever else listens on the line (the direct loader's DSP).
    auto previous = pty_.onBytes;
    pty_.onBytes = [this, previous](const uint8_t* d, size_t n) {
        if (previous) previous(d, n);
        onBytes(d, n);
    };
}

SimDspSerial::~SimDspSerial() { stopStreaming(); }

// Collects frames of five bytes: 7E, index, value, 7E, 7E. So 7E 0B 14 7E 7E writes 20 to
// parameter 11. partial_ lives on between calls, so a frame may arrive in pieces.
void SimDspSerial::onBytes(const uint8_t* d, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        partial_.push_back(d[i]);
        if (partial_.front() != 0x7E) {
            partial_.clear();  // out of step: wait for the next marker
            continue;
        }
        if (partial_.size() == 5) {
            if (partial_[3] == 0x7E && partial_[4] == 0x7E) {
                model_.applyWrite(partial_[1], partial_[2]);
                partial_.clear();
            } else {
                // Drops only the first marker and moves on to the next one, as a real frame may
                // start inside the rejected bytes. After 7E 7E 0B 14 7E the last four are kept,
                // and one more 7E completes the frame.
                partial_.erase(partial_.begin());
                while (!partial_.empty() && partial_.front() != 0x7E) partial_.erase(partial_.begin());
            }
        }
    }
}

void SimDspSerial::tick(int64_t now)
{
    if (now - last_ < PeriodMs) return;
    // Counted from the actual send time, so a late tick sends one frame and does not catch up on
    // missed ones.
    last_ = now;
    sendFrame(now);
}

void SimDspSerial::sendFrame(int64_t now)
{
    Bytes b = model_.telemetryBlock(board_.transmitting, now);
    // The line carries bytes 0 to 23 only; the forward, reflected and ratio words are left to the
    // "$$$DSP_T" answer.
    b.resize(24);
    // Only frames the line accepted are counted.
    if (pty_.send(b)) ++frames_;
}

void SimDspSerial::startStreaming(int periodMs)
{
    // Created on first use and then kept, so a later call just restarts it with the new period.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout,
                         [this] { sendFrame(board_.clock().nowMs()); });
    }
    timer_->start(periodMs);
}

void SimDspSerial::stopStreaming()
{
    if (timer_) timer_->stop();
}

}  // namespace tarvik
