#pragma once
// Frame: what a subsystem's windows and exchanges may reach of the main window. The
// frame (TfrmMain) implements it; tests hand a window a small fake instead. Nothing
// below app/ knows the frame's own class.
#include <functional>
#include <memory>
#include <string>

#include "core/eemem_ini.h"
#include "core/settings.h"
#include "link/usb_queue.h"

class QAction;
class QMdiArea;
class QMenu;
class QPushButton;
class QWidget;

namespace tarvik {

class Messages;
class Model;
class TParams;
class TUsb;
class UsbLink;
class ValeComPort;

// The frame's menu items and toolbar buttons that subsystems hook into. An item starts
// disabled; the subsystem that builds its window connects it and calls markBuilt().
struct FrameItems {
    QAction* Menu_InternetUpdates = nullptr;
    QAction* Menu_CodeAndParams = nullptr;
    QAction* Menu_ParamsOnly = nullptr;
    QAction* Menu_CodeOnly = nullptr;
    QAction* Menu_UploadParams = nullptr;
    QAction* Menu_AD603 = nullptr;
    QAction* Menu_DSP_direct = nullptr;
    QAction* Menu_PortDiagnostic = nullptr;
    QAction* Menu_TftFlash = nullptr;
    QAction* Menu_ValeFolder = nullptr;
    QAction* Menu_ParamFile = nullptr;
    QAction* Menu_DDSclockOffsets = nullptr;
    QAction* Menu_LoadSaveEEMEM = nullptr;
    QAction* Menu_hardware = nullptr;
    QAction* Menu_FwdCal = nullptr;
    QAction* Menu_RefCal = nullptr;
    QAction* Menu_CalSummary = nullptr;
    QAction* Menu_I2C = nullptr;
    QAction* Menu_RTC = nullptr;
    QAction* Menu_YantI2Caddress = nullptr;
    QAction* Menu_Usrow = nullptr;
    QAction* Menu_ProjectsBrowser = nullptr;
    QMenu* Menu_Setup = nullptr;  // for items of our own beyond the documented ones
    QPushButton* RzBitBtn_Debug = nullptr;
    QPushButton* RzBitBtn_DSP = nullptr;
    QPushButton* RzBitBtn_DDS = nullptr;
};

class Frame {
public:
    virtual ~Frame() = default;

    // The controller link: a window requests its slot with the work of its exchange
    // and gets the result back as a call on the user-interface thread (usb_link.h).
    virtual UsbLink& link() = 0;
    // What the windows share, with signals when it changes (model.h).
    virtual Model& model() = 0;
    // The request slots underneath the link (which slots are pending).
    virtual UsbQueue& queue() = 0;
    // The controller session: only for the work of an exchange running on the link,
    // never from a window's handler.
    virtual TUsb& usb() = 0;
    // The DSP's serial port.
    virtual ValeComPort& comPort() = 0;
    virtual bool comPortOpen() const = 0;
    // An exchange closed the DSP's port (the direct senders do): the frame follows.
    virtual void comPortClosed() = 0;
    virtual void OpenDspPort() = 0;

    // Program-wide state (kept in the model).
    virtual bool controllerPresent() const = 0;
    virtual char telemetrySource() const = 0;  // 'U' through the controller, 'S' serial
    virtual void setTelemetrySource(char route) = 0;

    // The settings records and where they live.
    virtual RegIniData_type& regIniData() = 0;
    virtual KvxIniData_type& kvxIniData() = 0;
    virtual DebugFormData_type& debugFormData() = 0;
    // The controller's EEMEM settings image, read from QueltaEemem.ini at start.
    virtual EememIniData_type& eememIniData() = 0;
    virtual SettingsStore& settings() = 0;
    virtual const PlatformPlaces& places() const = 0;
    // The temporary folder and the report data file named at start.
    virtual const std::string& tempFolder() const = 0;
    virtual const std::string& dataFileName() const = 0;
    // The DSP parameter set (the model's), made once with the frame.
    virtual TParams& params() = 0;

    // Windows: the parent of modal dialogs and the MDI area of the child windows.
    virtual QWidget* frameWidget() = 0;
    virtual QMdiArea* mdiArea() = 0;
    virtual const FrameItems& items() const = 0;
    // A built window's item becomes usable (controller items follow the status poll).
    virtual void markBuilt(QAction* action) = 0;

    // "Cannot find your Vale folder :  " + folder, and false, when it is missing.
    virtual bool ValeFolderTest() = 0;
    virtual void ShowWebPage(const std::string& address) = 0;
    // The program's web window, handed in by the subsystem that builds it; until then
    // ShowWebPage gives the address to the desktop.
    virtual void setWebViewer(std::function<void(const std::string&)> viewer) = 0;
    // A web address from the "Web" settings, by key.
    virtual std::string webPage(const std::string& key) const = 0;
    // Every message box goes through here (the program-wide facade).
    virtual Messages& messages() = 0;
};

}  // namespace tarvik
