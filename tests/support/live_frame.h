#pragma once
// The program as a user runs it: the real frame on real time against the simulated
// bench, offscreen, driven only through its own buttons, menu items and modal windows.
// The scripted wire session and the responsiveness benchmarks share it; window tests
// stay on virtual time (fixtures.h).
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/messages.h"
#include "tests/support/ui_probe.h"

namespace tarvik {
class LinkContext;
class SettingsStore;
class TfrmMain;
}  // namespace tarvik

namespace tarvik::test {

class LiveFrame {
public:
    struct Options {
        std::string tracePath;  // a wire trace of every device operation, when given
    };
    explicit LiveFrame(const Options& options);
    ~LiveFrame();

    TfrmMain& frame() { return *frame_; }
    RecordingMessages& messages() { return messages_; }
    LinkContext& link() { return *link_; }
    const std::string& valeFolder() const { return vale_; }

    // Runs the event loop until pred() holds or ms have passed; whether it held.
    static bool waitUntil(const std::function<bool()>& pred, int ms);
    static void run(int ms);
    // The status pane says "Quelta v... ready".
    bool ready() const;
    // Milliseconds from the frame's construction to ready(), once it was seen.
    int64_t readyAfterMs() const { return readyAfterMs_; }
    bool waitReady(int ms);

    // A button or a menu item of the frame or of any of its windows, by name.
    bool click(const QString& name);
    // The frame closes as the user's Exit closes it.
    void close();

    // Windows are answered as a user would: the named button is clicked as soon as it
    // is enabled in the window of that object name, the modal one when there is one
    // (else a window of that name that is up without being modal, as the loader
    // window is).
    void answerModal(const QString& window, const QString& button);
    // How many windows were answered so far.
    int modalsAnswered() const { return answered_; }

private:
    void watchModals();

    QTemporaryDir temp_;
    std::string vale_;
    RealClock clock_;
    RecordingMessages messages_;
    std::unique_ptr<LinkContext> link_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<TfrmMain> frame_;
    QElapsedTimer started_;
    int64_t readyAfterMs_ = -1;
    QTimer modalWatch_;
    std::vector<std::pair<QString, QString>> answers_;
    bool clicking_ = false;  // a click is on its way
    int answered_ = 0;
};

}  // namespace tarvik::test
