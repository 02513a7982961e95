#include "cat/cat_usb_host.h"

#include <QTimer>

#include "common/runtime.h"
#include "link/usb_session.h"
#include "trxpanel/dds_link.h"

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
    const auto bytes = c.encode();
    statusRead = false;
    if (!writeExchange(usb_, "$$$DDS_B", 0, bytes.data(), DdsCommand::Size)) return false;
    appClock().pause(50);
    statusRead = readStatus(after);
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
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(500);
    connect(statusTimer_, &QTimer::timeout, this, &HeadlessCatHost::statusPoll);
    queueTimer_ = new QTimer(this);
    queueTimer_->setInterval(UsbLink::TickMs);
    queueTimer_->setSingleShot(true);  // re-armed after each tick, as the frame's
    connect(queueTimer_, &QTimer::timeout, this, &HeadlessCatHost::queueTick);
    // The first look at the controller is taken before any client can ask (and before
    // the link's thread owns the session), so a client that connects at once hears the
    // radio, not "absent" from a poll not yet made.
    present_ = usb_.CheckConnection();
    statusTimer_->start();
    if (link_.mode() == UsbLink::Mode::Inline)
        queueTimer_->start();
    else
        link_.start();
}

HeadlessCatHost::~HeadlessCatHost() { link_.stop(); }

void HeadlessCatHost::statusPoll() { link_.requestStatusPoll(); }

void HeadlessCatHost::queueTick()
{
    queueTimer_->stop();
    if (link_.mode() != UsbLink::Mode::Inline) return;
    link_.tick();
    queueTimer_->start();
}

}  // namespace tarvik
