#include "config/config_feature.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "common/messages.h"
#include "common/runtime.h"
#include "config/eemem_window.h"
#include "config/i2c_window.h"
#include "core/eemem_ini.h"
#include "core/frame.h"
#include "core/model.h"

namespace tarvik {

namespace {
// The frame's one reference to the EEMEM window, kept in the frame's model.
struct EememRef {
    QPointer<TfrmEEMEM> window;
};
QPointer<TfrmEEMEM>& eememRef(Frame& frame) { return frame.model().kept<EememRef>().window; }

void centreOnScreen(QWidget* w)
{
    if (const QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
}
}  // namespace

TfrmEEMEM* eememWindow(Frame& frame) { return eememRef(frame).data(); }

TfrmEEMEM* openEememWindow(Frame& frame)
{
    if (!frame.checkValeFolder()) return nullptr;
    QPointer<TfrmEEMEM>& ref = eememRef(frame);
    if (!ref) {
        ref = new TfrmEEMEM(frame, frame.frameWidget());
        ref->setAttribute(Qt::WA_DeleteOnClose);
        centreOnScreen(ref);
    }
    ref->show();
    ref->raise();
    ref->activateWindow();
    return ref.data();
}

void Menu_I2CClick(Frame& frame)
{
    TfrmI2C dlg(frame, frame.frameWidget());
    centreOnScreen(&dlg);
    dlg.exec();
}

bool requestEememTransfer(Frame& frame, bool load, QObject* context, std::function<void(bool ok)> done)
{
    TfrmEEMEM* w = openEememWindow(frame);
    if (!w) return false;
    // One answer for this request: the transfer's result, or a failure when the window
    // closes first (closing it drops a transfer not started yet).
    struct Pending {
        QMetaObject::Connection result, closed;
        std::function<void(bool)> done;
        void answer(bool ok)
        {
            QObject::disconnect(result);
            QObject::disconnect(closed);
            if (auto d = std::move(done)) d(ok);
        }
    };
    auto p = std::make_shared<Pending>();
    p->done = std::move(done);
    p->result = QObject::connect(w, &TfrmEEMEM::transferDone, context, [p, load](bool wasLoad, bool ok) {
        if (wasLoad == load) p->answer(ok);
    });
    p->closed = QObject::connect(w, &QObject::destroyed, context, [p] { p->answer(false); });
    if (load) {
        // Refused at once (a file that cannot be read, defaults declined): nothing runs.
        if (!w->RzBitBtn_LoadEememClick()) p->answer(false);
    } else {
        w->RzBitBtn_SaveEememClick();
    }
    return true;
}

void installConfig(Frame& frame)
{
    // The frame read the image from its Vale folder; a simulated run may have moved to
    // its demo folder since, while the subsystems were installed.
    Model& model = frame.model();
    const EememIniRead read = ReadEememIni(model.regIniData().ValeFolder, model.eememImage());
    if (!read.read()) {
        // Nothing else has filled the image yet: it holds the factory defaults, and the
        // user is told they are not the file's.
        ReadEememIniText("", model.eememImage());
        appMessages().warning(read.failureText() +
                                 ".\r\nUntil it can be read, the EEMEM settings shown are the "
                                 "factory defaults, and nothing is loaded from or saved to it.");
    }
    frame.addMenuItems({
        {"Menu_LoadSaveEEMEM", [&frame] { openEememWindow(frame); }},
        {"Menu_I2C", [&frame] { Menu_I2CClick(frame); }},
    });
}

}  // namespace tarvik
