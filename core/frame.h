#pragma once
// Frame: what a subsystem's windows and exchanges may reach of the main window. The
// frame (TfrmMain) implements it; tests hand a window a small fake instead. Nothing
// below app/ knows the frame's own class.
//
// Only what is the frame's is here: the link and the request slots it owns, the DSP's
// serial port it opens and shows, the settings store, the windows' parent and MDI area,
// its menus and toolbar buttons (which a subsystem binds through a table of MenuHook),
// the web pages it shows. What the windows share, the settings records read at start
// among it, is the model's (model.h); message boxes go through appMessages().
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "link/usb_queue.h"

class QMdiArea;
class QWidget;

namespace tarvik {

class Model;
class TUsb;
class UsbLink;
class ValeComPort;

// One row of a subsystem's menu table. Without `menu`, `item` is the object name of a
// menu item or toolbar button the frame already has (disabled until a subsystem binds
// it); with `menu` and `text`, the frame adds an item of that object name and caption to
// the named menu (before the item named `before`, else at its end, after a separator
// when asked). Either way `triggered` runs when the user chooses it, and the item is
// usable from then on: the frame's controller items, and items of our own that say
// `needsController`, follow the status poll. A name or menu the frame does not have,
// or an item bound twice, throws std::logic_error.
struct MenuHook {
    std::string item;
    std::function<void()> triggered;
    bool needsController = false;
    std::string menu = {};
    std::string text = {};
    std::string before = {};
    bool separator = false;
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
    // The DSP's serial port: the frame owns it, opens it at start and from its COM
    // port item, and shows its state in the status bar.
    virtual ValeComPort& comPort() = 0;
    virtual bool comPortOpen() const = 0;
    // An exchange closed the DSP's port (the direct senders do): the frame follows.
    virtual void comPortClosed() = 0;
    virtual void OpenDspPort() = 0;

    // The settings store the frame was started with, and the program's places.
    virtual SettingsStore& settings() = 0;
    virtual const PlatformPlaces& places() const = 0;

    // Windows: the parent of modal dialogs and the MDI area of the child windows.
    virtual QWidget* frameWidget() = 0;
    virtual QMdiArea* mdiArea() = 0;
    // A subsystem's menu table: its items and toolbar buttons bound by object name.
    virtual void addMenuItems(std::vector<MenuHook> hooks) = 0;

    // "Cannot find your Vale folder :  " + folder, and false, when it is missing.
    virtual bool checkValeFolder() = 0;
    virtual void ShowWebPage(const std::string& address) = 0;
    // The program's web window, handed in by the subsystem that builds it; until then
    // ShowWebPage gives the address to the desktop.
    virtual void setWebViewer(std::function<void(const std::string&)> viewer) = 0;
    // A web address from the "Web" settings, by key.
    virtual std::string webPage(const std::string& key) const = 0;
};

}  // namespace tarvik
