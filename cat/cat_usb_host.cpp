#include "cat/cat_usb_host.h"

#include <QTimer>

#include "core/trx_exchanges.h"
#include "link/link_timers.h"
#include "link/usb_session.h"

namespace tarvik {

bool UsbRadioIo::readStatus(DdsStatus& out)
{
    uint8_t block[DdsStatus::Size];
    if (!readDdsStatusBlock(usb_, block)) return false;
    out = DdsStatus::decode(block);
    return true;
}

bool UsbRadioIo::writeFrequency(Vfo v, int32_t hz) { return tarvik::writeFrequency(usb_, {hz, v}); }

bool UsbRadioIo::command(const DdsCommand& c, DdsStatus& after, bool& statusRead)
{
    // The panel's command exchange (slot 19): the command, 50 ms, the status.
    uint8_t block[DdsStatus::Size];
    statusRead = false;
    if (!runDdsCommand(usb_, c, block, &statusRead)) return false;
    if (statusRead) after = DdsStatus::decode(block);
    return true;
}

MoxSetResult UsbRadioIo::ptt(char route, bool transmit) { return runMoxExchangeTo(usb_, route, transmit); }

bool UsbRadioIo::readPower(PowerReading& out)
{
    uint8_t block[6];
    if (!readPowerBlock(usb_, block)) return false;
    out = PowerReading::decode(block);
    return true;
}

bool UsbRadioIo::readFullScale(uint16_t& forward)
{
    bool ok = false;
    forward = readFullScales(usb_, &ok).Fwd;
    return ok;
}

HeadlessCatHost::HeadlessCatHost(TUsb& usb, UsbLink::Mode mode, QObject* parent)
    : QObject(parent), usb_(usb), link_(usb, queue_, mode), radio_(usb)
{
    // The status poll runs on the link; a failed one drops every pending request.
    connect(&link_, &UsbLink::polled, this, [this](const LinkPresence& p) {
        present_ = p.present;
        if (!present_) shared_.forget();
    });
    // The frame's timers: the status poll every 500 ms, the queue's ticks.
    timers_ = new LinkTimers(link_, this);
    // The first look at the controller is taken before any client can ask (and before
    // the link's thread owns the session), so a client that connects at once hears the
    // radio, not "absent" from a poll not yet made.
    present_ = usb_.CheckConnection();
    timers_->status->start();
    timers_->startQueue();
}

HeadlessCatHost::~HeadlessCatHost() { link_.stop(); }

void HeadlessCatHost::statusPoll() { timers_->poll(); }

void HeadlessCatHost::queueTick() { timers_->tick(); }

}  // namespace tarvik
