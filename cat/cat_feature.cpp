#include "cat/cat_feature.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "cat/cat_dialog.h"
#include "cat/cat_rig.h"
#include "cat/cat_server.h"
#include "cat/cat_usb_host.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"

namespace tarvik {

namespace {

// The frame as the CAT server's host: its link, its status poll's verdict, its
// telemetry route, and the transceiver's status its DDS panel shares in the model.
class FrameCatHost final : public CatHost {
public:
    explicit FrameCatHost(Frame& f) : frame_(f), radio_(f.usb()), shared_(f.model().ddsShared()) {}
    UsbLink& link() override { return frame_.link(); }
    bool controllerPresent() const override { return frame_.model().controllerPresent(); }
    char telemetrySource() const override { return frame_.model().telemetrySource(); }
    RadioIo& radio() override { return radio_; }
    DdsShared& shared() override { return *shared_; }
    // The program's image: what QueltaEemem.ini held when last read or written.
    const EememIniData_type* memories() const override { return &frame_.model().eememImage(); }

private:
    Frame& frame_;
    UsbRadioIo radio_;
    std::shared_ptr<DdsShared> shared_;
};

// Kept with the frame: the host, the rig and the server, made once.
class CatService final : public QObject {
public:
    explicit CatService(Frame& frame)
        : QObject(frame.frameWidget()), frame(frame), host(frame), rig(host)
    {
        server = new CatServer(rig, this);
    }
    // The server (and its clients' sessions) goes before the rig they call into.
    ~CatService() override { delete server; }
    // Listens with these settings; the reason in a message box when it cannot.
    bool apply(const CatSettings& s)
    {
        if (!s.Enabled) {
            // A transmitter a client keyed does not stay on the air with the server gone.
            server->unkeyBeforeStop(int(CatRig::AnswerDeadlineMs) + 500);
            server->stop();
            return true;
        }
        if (server->reconfigure(s)) return true;
        server->unkeyBeforeStop(int(CatRig::AnswerDeadlineMs) + 500);
        std::string error;
        if (server->start(s, error)) return true;
        appMessages().show(MsgIcon::Warning, "", error, BtnOk);
        return false;
    }

    Frame& frame;
    FrameCatHost host;
    CatRig rig;
    CatServer* server;
};

// The frame's service, made by installCat and kept by the frame's widget; the model
// holds the reference to it.
struct ServiceRef {
    QPointer<CatService> service;
};

CatService* service(Frame& frame) { return frame.model().kept<ServiceRef>().service.data(); }

}  // namespace

void installCat(Frame& frame)
{
    auto* svc = new CatService(frame);
    frame.model().kept<ServiceRef>().service = svc;
    auto openDialog = [svc = QPointer<CatService>(svc)] {
        if (!svc) return;
        CatServerDialog dlg(*svc->server, svc->frame.settings(), svc->frame.frameWidget());
        if (dlg.exec() == QDialog::Accepted) svc->apply(dlg.chosen());
    };
    frame.addMenuItems({{.item = "catServerAction",
                         .triggered = openDialog,
                         .menu = "Menu_Setup",
                         .text = "CAT server",
                         .separator = true}});
    const CatSettings s = ReadCatSettings(frame.settings());
    if (s.Enabled) svc->apply(s);
}

bool startCatServer(Frame& frame, const std::string& port)
{
    CatService* svc = service(frame);
    if (!svc) return false;
    CatSettings s = ReadCatSettings(frame.settings());
    s.Enabled = true;
    if (!port.empty()) {
        const bool digits = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
        const int p = digits ? std::stoi(port) : -1;
        if (p < 1 || p > 65535) {
            appMessages().show(MsgIcon::Warning, "", "--cat-server needs a port from 1 to 65535, not \"" +
                                                         printableText(port) + "\"", BtnOk);
            return false;
        }
        s.Port = p;
    }
    return svc->apply(s);
}

CatServer* catServer(Frame& frame)
{
    CatService* svc = service(frame);
    return svc ? svc->server : nullptr;
}

}  // namespace tarvik
