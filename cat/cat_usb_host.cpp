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
    appClock().processMessages();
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

HeadlessCatHost::HeadlessCatHost(TUsb& usb, QObject* parent)
    : QObject(parent), usb_(usb), radio_(usb)
{
    exchanges_.set(0, [this] {
        present_ = usb_.CheckConnection();
        if (!present_) {
            queue_.clearAll();
            shared_.forget();
        }
    });
    statusTimer_ = new QTimer(this);
    statusTimer_->setInterval(500);
    connect(statusTimer_, &QTimer::timeout, this, &HeadlessCatHost::statusPoll);
    queueTimer_ = new QTimer(this);
    queueTimer_->setInterval(10);
    queueTimer_->setSingleShot(true);  // re-armed after each tick, as the frame's
    connect(queueTimer_, &QTimer::timeout, this, &HeadlessCatHost::queueTick);
    // The first look at the controller is taken before any client can ask, so a client
    // that connects at once hears the radio, not "absent" from a poll not yet made.
    present_ = usb_.CheckConnection();
    statusTimer_->start();
    queueTimer_->start();
}

HeadlessCatHost::~HeadlessCatHost() = default;

void HeadlessCatHost::statusPoll() { queue_.request(0); }

void HeadlessCatHost::queueTick()
{
    queueTimer_->stop();
    queue_.tick(usb_.Connected, [this](int slot) { exchanges_.run(slot); });
    queueTimer_->start();
}

}  // namespace tarvik
