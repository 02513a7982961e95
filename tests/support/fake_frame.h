#pragma once
// A frame of the tests' own: everything a window may reach through Frame, with no
// TfrmMain behind it. Shows that a window needs nothing more than the interface, and
// lets a test run a window alone: mark, serve(), look.
#include <QMainWindow>
#include <memory>
#include <string>

#include "core/frame.h"
#include "core/model.h"
#include "link/usb_link.h"
#include "link/usb_queue.h"

class QMdiArea;

namespace tarvik {
class ValeComPort;
}

namespace tarvik::test {

class FakeFrame final : public Frame {
public:
    FakeFrame(TUsb& usb, SettingsStore& settings, const PlatformPlaces& places);
    ~FakeFrame() override;

    // Queue ticks until no slot is pending (as the frame's 10 ms timer would).
    void serve(int maxTicks = 4 * UsbQueue::SlotCount);

    UsbLink& link() override { return Link; }
    Model& model() override { return Shared; }
    UsbQueue& queue() override { return Queue; }
    TUsb& usb() override { return usb_; }
    ValeComPort& comPort() override { return *com_; }
    bool comPortOpen() const override { return ComPortOpen; }
    void comPortClosed() override { ComPortOpen = false; }
    void OpenDspPort() override { ++openDspPortCalls; }
    SettingsStore& settings() override { return settings_; }
    const PlatformPlaces& places() const override { return places_; }
    QWidget* frameWidget() override { return window_.get(); }
    QMdiArea* mdiArea() override { return mdi_; }
    // The table is kept, not bound: a test runs an entry's triggered() itself.
    void addMenuItems(std::vector<MenuHook> hooks) override
    {
        for (MenuHook& h : hooks) menuItems.push_back(std::move(h));
    }
    bool checkValeFolder() override { return true; }
    void ShowWebPage(const std::string& address) override
    {
        webPages.push_back(address);
        if (webViewer) webViewer(address);
    }
    void setWebViewer(std::function<void(const std::string&)> viewer) override
    {
        webViewer = std::move(viewer);
    }
    std::string webPage(const std::string& key) const override { return "https://example.org/" + key; }

    // The controller starts present; tests change it with Shared.setControllerPresent.
    Model Shared;
    UsbQueue Queue;
    bool ComPortOpen = false;
    // The model's records, by their old names.
    RegIniData_type& RegIniData;
    KvxIniData_type& KvxIniData;
    DebugFormData_type& DebugFormData;
    EememIniData_type& EememIniData;
    const std::shared_ptr<TParams>& Params;  // the model's, for tests
    std::vector<MenuHook> menuItems;
    std::vector<std::string> webPages;
    std::function<void(const std::string&)> webViewer;
    int openDspPortCalls = 0;

private:
    TUsb& usb_;

public:
    // The link, inline: serve() and the test's own ticks run its exchanges.
    UsbLink Link;

private:
    SettingsStore& settings_;
    PlatformPlaces places_;
    std::unique_ptr<QMainWindow> window_;
    QMdiArea* mdi_;
    ValeComPort* com_;
};

}  // namespace tarvik::test
