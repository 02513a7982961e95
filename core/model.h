#pragma once
// Model: what several windows share, kept on the user-interface thread and announced
// by signals when it changes. Windows connect their update slots to it instead of
// asking on timers of their own; exchanges on the link's thread never touch it (their
// results come back to the user-interface thread, which updates it).
//
// Held here: the controller's presence as the status poll last found it (with its
// description, serial number and firmware version), the telemetry route, the settings
// records and the files the frame named at start, the EEMEM settings image, the DSP
// parameter set, the transceiver's status that the DDS panel
// and the CAT server both read, and what each subsystem keeps with the frame (kept<T>():
// the reference to its one window, its service).
#include <QObject>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "core/dds_shared.h"
#include "core/eemem_ini.h"
#include "core/settings.h"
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

    // The settings records, read by the frame at start and written back by the windows
    // that change them.
    RegIniData_type& regIniData() { return regIniData_; }
    KvxIniData_type& kvxIniData() { return kvxIniData_; }
    DebugFormData_type& debugFormData() { return debugFormData_; }

    // The temporary folder and the report data file, named by the frame once it has
    // started.
    const std::string& tempFolder() const { return tempFolder_; }
    const std::string& dataFileName() const { return dataFileName_; }
    void setTempFolder(std::string folder) { tempFolder_ = std::move(folder); }
    void setDataFileName(std::string file) { dataFileName_ = std::move(file); }

    // The controller's EEMEM settings image (QueltaEemem.ini's contents). Code that
    // replaces it says so with eememImageChanged().
    EememIniData_type& eememImage() { return eememImage_; }
    void setEememImage(const EememIniData_type& image);

    // The DSP parameter set: made once by the frame's owner before any window opens
    // (its paths come from the settings as they are then).
    void setParams(std::shared_ptr<TParams> set) { params_ = std::move(set); }
    TParams& params() { return *params_; }
    const std::shared_ptr<TParams>& paramsRef() const { return params_; }

    // The transceiver's status as the DDS panel and the CAT server last read it, made
    // with the model; whoever holds it may outlive the model.
    const std::shared_ptr<DdsShared>& ddsShared() const { return ddsShared_; }

    // What one subsystem keeps with the frame, one object of each of its own types
    // (the reference to its one window, its service), found by type rather than by a
    // name: made at the subsystem's first ask, dropped with the model. Each type is one
    // subsystem's own; nothing shared between subsystems is kept here.
    template <class T>
    T& kept()
    {
        std::shared_ptr<void>& p = kept_[std::type_index(typeid(T))];
        if (!p) p = std::make_shared<T>();
        return *std::static_pointer_cast<T>(p);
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
    RegIniData_type regIniData_;
    KvxIniData_type kvxIniData_;
    DebugFormData_type debugFormData_;
    std::string tempFolder_;
    std::string dataFileName_;
    EememIniData_type eememImage_;
    std::shared_ptr<TParams> params_;
    std::shared_ptr<DdsShared> ddsShared_ = std::make_shared<DdsShared>();
    std::map<std::type_index, std::shared_ptr<void>> kept_;
};

}  // namespace tarvik
