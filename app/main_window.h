#pragma once
// TfrmMain: the MDI frame. Owns the request slots and their timers, the serial port
// to the DSP and the program-wide settings records; runs the status poll; opens every
// other window. The controller session is handed in, so the same frame runs on the
// real device layer and on the simulated board.
#include <QMainWindow>
#include <QSet>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "link/usb_queue.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QPushButton;
class QTimer;

namespace tarvik {

class TParams;
class TUsb;
class ValeComPort;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // screenW/screenH: 0 takes the primary screen's size (tests pass their own).
    TfrmMain(TUsb& usb, SettingsStore& settings, const PlatformPlaces& places,
             QWidget* parent = nullptr, int screenW = 0, int screenH = 0);
    ~TfrmMain() override;

    // Program-wide state.
    bool ControllerPresent = false;
    char TelemetrySource = 'U';
    bool Closing = false;
    bool VersionPending = true;
    bool ComPortOpen = false;
    std::string TempFolder;
    std::string DataFileName;

    RegIniData_type RegIniData;
    DebugFormData_type DebugFormData;
    KvxIniData_type KvxIniData;
    bool RegistryKeyOk = true;

    UsbQueue Queue;
    SlotExchanges Exchanges;
    // The DSP parameter set, created with the frame once its subsystem is built.
    std::shared_ptr<TParams> Params;

    TUsb& usb() { return usb_; }
    SettingsStore& settings() { return settings_; }
    const PlatformPlaces& places() const { return places_; }
    ValeComPort& comPort() { return *ValeComPort_; }
    QMdiArea* mdiArea() const { return mdi_; }

    // "Cannot find your Vale folder :  " + folder, and false, when it is missing.
    bool ValeFolderTest();
    void ShowWebPage(const std::string& address);
    void OpenDspPort();
    std::string webPage(const std::string& key) const;

    // A window whose feature is built marks its menu item or button usable; items of
    // windows not built yet stay disabled whatever the poll says.
    void markBuilt(QAction* action);
    bool isBuilt(QAction* action) const { return built_.contains(action); }
    const std::vector<QAction*>& controllerMenus() const { return controllerMenus_; }

    // Controls, by their documented names.
    QLabel* RzStatusPane_left;
    QLabel* RzStatusPane_Quelta;
    QLabel* RzStatusPane_COM;
    QLabel* RzClockStatus1;
    QPushButton* RzBitBtn_Debug;
    QPushButton* RzBitBtn_DSP;
    QPushButton* RzBitBtn_DDS;
    QTimer* Timer_Startup;
    QTimer* Timer_USBstatus;
    QTimer* Timer_USBqueue;

    QAction* Menu_Exit;
    QAction* Menu_InternetUpdates;
    QMenu* Menu_DSP_EEPROM;
    QAction* Menu_CodeAndParams;
    QAction* Menu_ParamsOnly;
    QAction* Menu_CodeOnly;
    QAction* Menu_UploadParams;
    QAction* Menu_AD603;
    QAction* Menu_DSP_direct;
    QAction* Menu_PortDiagnostic;
    QAction* Menu_TftFlash;
    QAction* Menu_ComPort;
    QAction* Menu_UsbConnection;
    QAction* Menu_ValeFolder;
    QAction* Menu_ParamFile;
    QAction* Menu_DDSclockOffsets;
    QAction* Menu_LoadSaveEEMEM;
    QAction* Menu_hardware;
    QMenu* Menu_SwrCal;
    QAction* Menu_FwdCal;
    QAction* Menu_RefCal;
    QAction* Menu_CalSummary;
    QAction* Menu_I2C;
    QAction* Menu_RTC;
    QAction* Menu_YantI2Caddress;
    QAction* Menu_Usrow;
    QAction* Menu_About;
    QAction* Menu_ProjectsBrowser;

public slots:
    void Timer_StartupTimer();
    void Timer_USBstatusTimer();
    void Timer_USBqueueTimer();
    void StatusPoll();
    void Menu_ComPortClick();
    void Menu_UsbConnectionClick();
    void Menu_AboutClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void setControllerMenus(bool enabled);
    void showComPane(const QString& text, bool ok);
    void updateClockPane();
    QAction* webItem(QMenu* menu, const QString& caption, const std::string& key);

    TUsb& usb_;
    SettingsStore& settings_;
    PlatformPlaces places_;
    ValeComPort* ValeComPort_;
    QMdiArea* mdi_;
    QTimer* clockTimer_;
    QSet<QAction*> built_;
    std::vector<QAction*> controllerMenus_;
    int screenW_, screenH_;
    bool pollDone_ = false;
};

// "DATA_" + hhmmsszzz + ".RTF" in the temporary folder.
std::string dataFileName(const std::string& tempFolder, int h, int m, int s, int ms);

}  // namespace tarvik
