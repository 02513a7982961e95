#pragma once
// TfrmMain: the MDI frame. Owns the request slots and the link that serves them (on a
// thread of its own in the program, inline in tests), the model the windows share, the
// serial port to the DSP and the program-wide settings records; asks for the status
// poll and shows its result; opens every other window. The controller session is
// handed in, so the same frame runs on the real device layer and on the simulated
// board. Subsystems see it only as a Frame.
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/model.h"
#include "core/settings.h"
#include "link/usb_link.h"
#include "link/usb_queue.h"

class QAction;
class QFontMetrics;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QTimer;

namespace tarvik {

class HelpViewer;
class LinkTimers;
class TParams;
class TUsb;
class ValeComPort;

class TfrmMain : public QMainWindow, public Frame {
    Q_OBJECT
public:
    // screenW/screenH: 0 takes the primary screen's size (tests pass their own).
    // linkMode: Thread in the program; Inline in tests, whose queue ticks are the
    // calls of Timer_USBqueueTimer().
    TfrmMain(TUsb& usb, SettingsStore& settings, const PlatformPlaces& places,
             QWidget* parent = nullptr, int screenW = 0, int screenH = 0,
             UsbLink::Mode linkMode = UsbLink::Mode::Inline);
    ~TfrmMain() override;

    // What the windows share (first: the members below refer into it).
    Model Shared;

    // The model's settings records, EEMEM image and DSP parameter set, by their old names.
    RegIniData_type& RegIniData;
    DebugFormData_type& DebugFormData;
    KvxIniData_type& KvxIniData;
    EememIniData_type& EememIniData;

    UsbQueue Queue;
    UsbLink Link;
    const std::shared_ptr<TParams>& Params;  // the model's, for tests

    // Frame
    UsbLink& link() override { return Link; }
    Model& model() override { return Shared; }
    UsbQueue& queue() override { return Queue; }
    TUsb& usb() override { return usb_; }
    ValeComPort& comPort() override { return *ValeComPort_; }
    bool comPortOpen() const override { return ComPortOpen; }
    void comPortClosed() override;
    void OpenDspPort() override;
    SettingsStore& settings() override { return settings_; }
    const PlatformPlaces& places() const override { return places_; }
    QWidget* frameWidget() override { return this; }
    QMdiArea* mdiArea() override { return mdi_; }
    void addMenuItems(std::vector<MenuHook> hooks) override;
    bool checkValeFolder() override;
    void ShowWebPage(const std::string& address) override;
    void setWebViewer(std::function<void(const std::string&)> viewer) override;
    std::string webPage(const std::string& key) const override;

    bool controllerPresent() const { return Shared.controllerPresent(); }
    // No place of the frame was stored: the program runs for the first time here.
    bool firstStart() const { return FirstStart; }
    // Whether a subsystem (or the frame itself) has bound the item or button.
    bool isBuilt(const QObject* item) const { return built_.contains(item); }
    HelpViewer* helpViewer() const;
    const std::vector<QAction*>& controllerMenus() const { return controllerMenus_; }

    // The status poll's and the queue's timers (a test drives an inline link's ticks).
    QTimer* Timer_USBstatus;
    QTimer* Timer_USBqueue;

    // The contents page of the program's help.
    static constexpr const char* HelpContentsPage = "qrc:/help/index.html";

public slots:
    void Timer_StartupTimer();
    void Timer_USBstatusTimer();
    void Timer_USBqueueTimer();
    // A status poll's result (the link's polled signal).
    void StatusPoll(const tarvik::LinkPresence& p);
    void Menu_ComPortClick();
    void Menu_UsbConnectionClick();
    void Menu_AboutClick();
    void MergeChildViewMenu(QMdiSubWindow* active);
    // Window → Tile: fixed-size panels down the left as they are, the others sharing
    // the rest (scrolling inside when it is less than they hold). Cascade: each in
    // turn, as much of it as the area shows.
    void TileSubWindows();
    void CascadeSubWindows();
    // The panels open at the end of a run are stored, and opened again at the next
    // start where they were.
    void SavePanels();
    void RestorePanels();
    // A run against the simulated controller: the start hint mentions its menu.
    void noteSimulatedRun();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Closing = false;
    bool ComPortOpen = false;
    bool RegistryKeyOk = true;
    bool FirstStart = false;

    // Controls, by their documented names.
    QLabel* RzStatusPane_left;
    QLabel* RzStatusPane_Quelta;
    QLabel* RzStatusPane_COM;
    QLabel* RzClockStatus1;
    QTimer* Timer_Startup;
    // "What to do" in the empty area while no panel is open.
    QLabel* StartHint = nullptr;
    // The frame's empty "View" menu; an active child's own menu named "Menu_View"
    // takes its place.
    QMenu* Menu_View;

    // An item of the frame's becomes usable (controller items follow the status poll).
    void markBuilt(QAction* action);
    void bindMenuItem(const MenuHook& hook);
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void setControllerMenus(bool enabled);
    void showComPane(const QString& text, bool ok);
    void updateClockPane();
    void buildStartHint();
    void updateStartHint();
    QString startHintText() const;
    int statusPanesWidth() const;
    QAction* webItem(QMenu* menu, const QString& caption, const std::string& key);

    TUsb& usb_;
    SettingsStore& settings_;
    PlatformPlaces places_;
    LinkTimers* linkTimers_ = nullptr;  // the status poll's and the queue's timers
    ValeComPort* ValeComPort_;
    QMdiArea* mdi_;
    QTimer* clockTimer_;
    QSet<const QObject*> built_;
    // The documented menu items and toolbar buttons that subsystems bind, by object name.
    std::map<std::string, QObject*> hookable_;
    QAction* Menu_Exit;
    QMenu* Menu_DSP_EEPROM;
    QAction* Menu_DSP_direct;
    QAction* Menu_ComPort;
    QAction* Menu_UsbConnection;
    QMenu* Menu_SwrCal;
    QAction* Menu_About;
    QAction* Menu_HelpContents;
    QAction* Menu_Tile;
    QAction* Menu_Cascade;
    QPointer<QMenu> childView_;
    std::vector<QAction*> controllerMenus_;
    int screenW_, screenH_;
    QPointer<HelpViewer> helpViewer_;
    bool pollDone_ = false;
    std::function<void(const std::string&)> webViewer_;
    bool simulated_ = false;
};

// A first start's frame: most of the screen, in its middle.
void firstStartGeometry(RegIniData_type& d, int screenW, int screenH);

// The clock pane's width: 113 pixels unless the locale's date and time need more.
int clockPaneWidth(const QFontMetrics& fm);

// "DATA_" + hhmmsszzz + ".RTF" in the temporary folder.
std::string dataFileName(const std::string& tempFolder, int h, int m, int s, int ms);

}  // namespace tarvik
