#include "app/memories_host.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "core/frame.h"
#include "memories/memories_host.h"
#include "memories/memory_values.h"
#ifdef TARVIK_HAVE_TRXPANEL
#include "trxpanel/dds_window.h"
#include "trxpanel/trxpanel_feature.h"
#endif
#ifdef TARVIK_HAVE_CONFIG
#include "config/config_feature.h"
#endif

namespace tarvik {

namespace {

class FrameMemoriesHost final : public QObject, public MemoriesHost {
public:
    explicit FrameMemoriesHost(Frame& frame) : QObject(frame.frameWidget()), frame_(frame) {}

    bool hasRadio() const override
    {
#ifdef TARVIK_HAVE_TRXPANEL
        return true;
#else
        return false;
#endif
    }

    void tune([[maybe_unused]] const FmSlot& slot, std::function<void(const TuneResult&)> done) override
    {
#ifdef TARVIK_HAVE_TRXPANEL
        // The panel's own commands from its own slots: the frequency as typed digits
        // send it (slot 18), the mode as its mode box does (slot 19). The panel shows
        // what the controller then reports.
        TfrmDDS* panel = openDdsPanel(frame_);
        const Vfo v = panel->logic().Status.ActiveVfo;
        if (!panel->TuneTo(slot.Freq, slot.Mode)) {
            done({false, "The DDS panel could not send " + mhzText(slot.Freq) + " MHz."});
            return;
        }
        done({true, std::string("Sent to VFO ") + (v == Vfo::A ? "A" : "B") + " through the DDS panel: " +
                        mhzText(slot.Freq) + " MHz " + fieldText(SlotField::Mode, slot.Mode) + "."});
#else
        done({false, "This program has no transceiver panel."});
#endif
    }

    void readVfoA(std::function<void(const std::optional<FmSlot>&)> done) override
    {
#ifdef TARVIK_HAVE_TRXPANEL
        // VFO A as the DDS panel shows it: it polls the controller ten times a second.
        // A panel just opened waits for its first status; one that never comes (the
        // controller went) is no VFO A.
        QPointer<TfrmDDS> panel = openDdsPanel(frame_);
        auto waited = std::make_shared<int>(0);
        auto* timer = new QTimer(this);
        timer->setInterval(PollMs);
        auto take = [panel, waited, timer, done]() {
            if (panel && panel->logic().StatusSeen) {
                const VfoRecord& a = panel->logic().Status.vfo(Vfo::A);
                done(FmSlot{a.Frequency, a.Mode, a.Filter, a.FrontEnd, a.ColourSet});
            } else if (panel && (*waited += PollMs) < WaitMs) {
                return;
            } else {
                done(std::nullopt);
            }
            timer->stop();
            timer->deleteLater();
        };
        connect(timer, &QTimer::timeout, this, take);
        if (panel && panel->logic().StatusSeen) {
            take();
            return;
        }
        timer->start();
#else
        done(std::nullopt);
#endif
    }

    bool hasTransfers() const override
    {
#ifdef TARVIK_HAVE_CONFIG
        return true;
#else
        return false;
#endif
    }

    void sendToController(std::function<void(bool)> done) override { transfer(true, std::move(done)); }
    void readFromController(std::function<void(bool)> done) override { transfer(false, std::move(done)); }

private:
    static constexpr int PollMs = 50;
    static constexpr int WaitMs = 2000;

    void transfer([[maybe_unused]] bool load, std::function<void(bool)> done)
    {
#ifdef TARVIK_HAVE_CONFIG
        if (!requestEememTransfer(frame_, load, this, done)) done(false);
#else
        done(false);
#endif
    }

    Frame& frame_;
};

}  // namespace

MemoriesHost* makeFrameMemoriesHost(Frame& frame) { return new FrameMemoriesHost(frame); }

}  // namespace tarvik
