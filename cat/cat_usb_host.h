#pragma once
// The CAT server's exchanges over the controller session, and the host of a server
// without the frame (`tarvik-cli serve`).
#include <QObject>
#include <optional>

#include "cat/cat_host.h"


namespace tarvik {

class LinkTimers;
class TUsb;

// The exchanges over the controller session, with the DDS panel's own exchange code.
class UsbRadioIo final : public RadioIo {
public:
    explicit UsbRadioIo(TUsb& usb) : usb_(usb) {}
    bool readStatus(DdsStatus& out) override;
    bool writeFrequency(Vfo v, int32_t hz) override;
    bool command(const DdsCommand& c, DdsStatus& after, bool& statusRead) override;
    MoxSetResult ptt(char route, bool transmit) override;
    bool readPower(PowerReading& out) override;
    bool readFullScale(uint16_t& forward) override;

private:
    TUsb& usb_;
};

// The host of a server without the frame: its own request slots served by a link of
// its own (on its own thread in `tarvik-cli serve`), the status poll every 500 ms (a
// failed poll drops every pending request, as the frame's does), the route through
// the controller.
class HeadlessCatHost final : public QObject, public CatHost {
    Q_OBJECT
public:
    explicit HeadlessCatHost(TUsb& usb, UsbLink::Mode mode = UsbLink::Mode::Thread,
                             QObject* parent = nullptr);
    ~HeadlessCatHost() override;

    UsbLink& link() override { return link_; }
    bool controllerPresent() const override { return present_; }
    char telemetrySource() const override { return 'U'; }
    RadioIo& radio() override { return radio_; }
    DdsShared& shared() override { return shared_; }
    const EememIniData_type* memories() const override { return memories_ ? &*memories_ : nullptr; }
    void setMemories(const EememIniData_type& image) { memories_ = image; }

    // The status poll (slot 0) and one queue tick (an inline link's), as the frame's
    // timers run them.
    void statusPoll();
    void queueTick();

private:
    TUsb& usb_;
    UsbQueue queue_;
    UsbLink link_;
    UsbRadioIo radio_;
    DdsShared shared_;
    std::optional<EememIniData_type> memories_;
    bool present_ = false;
    LinkTimers* timers_;
};

}  // namespace tarvik
