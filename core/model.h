#pragma once
// Model: what several windows share, kept on the user-interface thread and announced
// by signals when it changes. Windows connect their update slots to it instead of
// asking on timers of their own; exchanges on the link's thread never touch it (their
// results come back to the user-interface thread, which updates it).
//
// Held here: the controller's presence as the status poll last found it (with its
// description, serial number and firmware version), the telemetry route, the EEMEM
// settings image, the DSP parameter set, and the state a subsystem shares between its
// windows and servers (shared<T>(): the transceiver's status that the DDS panel and
// the CAT server both read, for one).
#include <QObject>
#include <map>
#include <memory>
#include <typeindex>

#include "core/eemem_ini.h"
#include "link/usb_link.h"

namespace tarvik {

class TParams;

class Model : public QObject {
    Q_OBJECT
public:
    explicit Model(QObject* parent = nullptr) : QObject(parent) {}

    // The controller, as the last status poll found it.
    bool controllerPresent() const { return controller_.present; }
    const LinkPresence& controller() const { return controller_; }
    // A poll's result: presenceChanged when the controller came or went, then
    // controllerPolled for every poll.
    void setController(const LinkPresence& p);
    void setControllerPresent(bool present);

    // 'U': the DSP is reached through the controller; 'S': over its own serial port.
    char telemetrySource() const { return telemetrySource_; }
    void setTelemetrySource(char route);

    // The controller's EEMEM settings image (QueltaEemem.ini's contents). Code that
    // replaces it says so with eememImageChanged().
    EememIniData_type& eememImage() { return eememImage_; }
    void setEememImage(const EememIniData_type& image);

    // The DSP parameter set, made by the first subsystem that needs it.
    std::shared_ptr<TParams>& params() { return params_; }

    // The one object of type T that the windows of a subsystem share, made on first
    // use and kept as long as anyone holds it.
    template <class T>
    std::shared_ptr<T> shared()
    {
        std::shared_ptr<void>& p = shared_[std::type_index(typeid(T))];
        if (!p) p = std::make_shared<T>();
        return std::static_pointer_cast<T>(p);
    }

signals:
    void presenceChanged(bool present);
    void controllerPolled(const tarvik::LinkPresence& presence);
    void telemetrySourceChanged(char route);
    void eememImageChanged();

private:
    LinkPresence controller_;
    bool polledOnce_ = false;
    char telemetrySource_ = 'U';
    EememIniData_type eememImage_;
    std::shared_ptr<TParams> params_;
    std::map<std::type_index, std::shared_ptr<void>> shared_;
};

}  // namespace tarvik
