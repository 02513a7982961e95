#include "config/config_feature.h"

#include <QAction>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <map>

#include "common/messages.h"
#include "config/eemem_window.h"
#include "config/i2c_window.h"
#include "core/eemem_ini.h"
#include "core/frame.h"

namespace tarvik {

namespace {
QPointer<TfrmEEMEM>& eememRef(Frame& frame)
{
    static std::map<Frame*, QPointer<TfrmEEMEM>> refs;
    return refs[&frame];
}

void centreOnScreen(QWidget* w)
{
    if (const QScreen* s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
}
}  // namespace

TfrmEEMEM* eememWindow(Frame& frame) { return eememRef(frame).data(); }

TfrmEEMEM* openEememWindow(Frame& frame)
{
    if (!frame.ValeFolderTest()) return nullptr;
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

void installConfig(Frame& frame)
{
    // The frame read the image from its Vale folder; a simulated run may have moved to
    // its demo folder since, while the subsystems were installed.
    const EememIniRead read = ReadEememIni(frame.regIniData().ValeFolder, frame.eememIniData());
    if (!read.read()) {
        // Nothing else has filled the image yet: it holds the factory defaults, and the
        // user is told they are not the file's.
        ReadEememIniText("", frame.eememIniData());
        frame.messages().warning(read.failureText() +
                                 ".\r\nUntil it can be read, the EEMEM settings shown are the "
                                 "factory defaults, and nothing is loaded from or saved to it.");
    }
    QObject::connect(frame.items().Menu_LoadSaveEEMEM, &QAction::triggered, frame.frameWidget(),
                     [&frame] { openEememWindow(frame); });
    frame.markBuilt(frame.items().Menu_LoadSaveEEMEM);
    QObject::connect(frame.items().Menu_I2C, &QAction::triggered, frame.frameWidget(),
                     [&frame] { Menu_I2CClick(frame); });
    frame.markBuilt(frame.items().Menu_I2C);
}

}  // namespace tarvik
