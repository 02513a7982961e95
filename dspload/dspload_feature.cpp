/*
 * Connects the DSP loaders to the program's menus. installDspLoad, called with the frame, may
 * first switch a simulated run to a private copy of the sample Vale folder, then adds the menu
 * items. The four USB items go through startUsbLoader, which asks for confirmation and leaves a
 * window open while the link works. The direct item runs a modal loader on the frame's serial port
 * instead.
 */
#include "dspload/dspload_feature.h"

#include <QCoreApplication>
#include <QDir>
#include <filesystem>

#include "common/file_io.h"
#include "core/frame.h"
#include "core/model.h"
#include "core/params.h"
#include "dspload/loader_window.h"
#include "dspload/vale_folder_window.h"
#include "link/usb_link.h"
#include "link/vale_com_port.h"
#include "link/request_slots.h"

namespace tarvik {

namespace {

struct SlotLoader {
    int slot;
    int flags;
};
// Which loader each slot runs.
constexpr SlotLoader SlotLoaders[] = {
    {Slots::LoadCodeAndParams, LoaderCode | LoaderParams},
    {Slots::LoadCode, LoaderCode},
    {Slots::LoadParams, LoaderParams},
    {Slots::UploadParams, LoaderUpload},
};

// Tries the configured folder first, then two places relative to the program, and takes the first
// that exists. An empty string means there is no sample to copy.
std::string demoSource()
{
    const std::string here = QCoreApplication::applicationDirPath().toStdString();
    for (const std::string& c : {std::string(TARVIK_DEMO_VALE_DIR),
                                 here + "/../share/tarvik/vale-demo", here + "/vale-demo"})
        if (!c.empty() && isFolder(c)) return c;
    return {};
}

}  // namespace

std::string prepareDemoValeFolder(const PlatformPlaces& places)
{
    namespace fs = std::filesystem;
    const std::string src = demoSource();
    if (src.empty()) return {};
    const fs::path dst = fs::path(places.programDataFolder) / "vale-demo";
    std::error_code ec;
    // The presence of kvx.ini marks the copy as made. Later runs then keep the folder as it is,
    // with whatever was changed in it. If the file is missing, the copy runs again but skips files
    // already there.
    if (!fs::exists(dst / "kvx.ini", ec)) {
        fs::create_directories(dst, ec);
        fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        if (ec) return {};
        // The repository's files may be read-only (installed copies): the demo folder
        // is the user's, and the upload writes into it.
        std::error_code walk;
        // The walk has its own error code, so a file whose permissions cannot be changed does not
        // end it. The write right is added to the existing rights, not put in their place.
        for (fs::recursive_directory_iterator it(dst, walk), end; !walk && it != end;
             it.increment(walk))
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return dst.string();
}

// Returns the loader window, or null when the slot is not in SlotLoaders or the user declines. The
// window deletes itself when it ends, so the caller must not delete it or rely on the pointer
// afterwards.
TfrmLoading* startUsbLoader(Frame& frame, int slot)
{
    int flags = 0;
    for (const SlotLoader& s : SlotLoaders)
        if (s.slot == slot) flags = s.flags;
    if (flags == 0) return nullptr;
    std::unique_ptr<QDialog> dlg;
    switch (slot) {
    case Slots::LoadCodeAndParams: dlg = std::make_unique<TfrmLoadCodeParams>(frame.frameWidget()); break;
    case Slots::LoadCode: dlg = std::make_unique<TfrmLoadCode>(frame.frameWidget()); break;
    case Slots::LoadParams: dlg = std::make_unique<TfrmLoadParams>(frame.frameWidget()); break;
    // Slots without flags have already returned, so of the four in the table only UploadParams
    // arrives here.
    default: dlg = std::make_unique<TfrmDownloadParams>(frame.model().params(), frame.frameWidget()); break;
    }
    // Asked here, before anything is requested of the link.
    if (dlg->exec() != QDialog::Accepted) return nullptr;
    dlg.reset();
    // The loader window shows the transfer as the link runs it; the program goes on.
    auto* loading = new TfrmLoading(frame.model().params(), nullptr, nullptr, frame.frameWidget());
    loading->setAttribute(Qt::WA_DeleteOnClose);
    // Covers a dialog that finishes by its result as well as one that is closed. Should both
    // schedule the deletion, deleteLater still deletes the object once.
    QObject::connect(loading, &QDialog::finished, loading, &QObject::deleteLater);
    // The constructor was given neither a TUsb nor a port, so the link and slot are supplied here,
    // before SetUp and show.
    loading->UseLink(frame.link(), slot);
    loading->SetUp({LoaderUsb, flags, frame.model().regIniData().ValeFolder, ""});
    loading->show();
    return loading;
}

void Menu_DSP_directClick(Frame& frame)
{
    if (!frame.comPortOpen()) return;
    {
        // The inner block destroys the confirmation dialog before the loader window is created.
        TfrmDirectDSP dlg(frame.frameWidget());
        if (dlg.exec() != QDialog::Accepted) return;
    }
    TfrmLoading loading(frame.model().params(), nullptr, &frame.comPort(), frame.frameWidget());
    loading.SetUp({LoaderDirect, LoaderCode | LoaderParams, frame.model().regIniData().ValeFolder,
                   frame.model().regIniData().ComPort});
    // Modal, unlike the USB loader: the function waits here, which lets the window live on the
    // stack and the port be checked straight afterwards.
    loading.exec();
    // The direct senders close the port; it stays closed until it is opened again.
    if (!frame.comPort().isOpen()) frame.comPortClosed();
}

void installDspLoad(Frame& frame)
{
    // A simulated run works on its own copy of the sample Vale folder unless the user
    // has chosen one that exists.
    if (QCoreApplication::arguments().contains("--simulate") &&
        !QDir(QString::fromStdString(frame.model().regIniData().ValeFolder)).exists()) {
        const std::string demo = prepareDemoValeFolder(frame.places());
        if (!demo.empty()) {
            Model& m = frame.model();
            // The new folder is set and saved before its kvx.ini is read, so the file names in the
            // model belong to the folder now in use. Without a demo folder the settings stay
            // untouched.
            m.regIniData().ValeFolder = demo;
            WriteMainSettings(frame.settings(), m.regIniData());
            ReadKvxIni(demo, m.kvxIniData());
        }
    }

    std::vector<MenuHook> items;
    const std::pair<const char*, int> loaders[] = {{"Menu_CodeAndParams", Slots::LoadCodeAndParams},
                                                   {"Menu_CodeOnly", Slots::LoadCode},
                                                   {"Menu_ParamsOnly", Slots::LoadParams},
                                                   {"Menu_UploadParams", Slots::UploadParams}};
    for (auto [item, slot] : loaders)
        items.push_back({item, [&frame, slot = slot] {
                             // slot is copied into each handler, while frame is held by reference
                             // and must outlive the menu items. The folder is checked at each
                             // click, because it can change after installation.
                             if (frame.checkValeFolder()) startUsbLoader(frame, slot);
                         }});
    items.push_back({"Menu_DSP_direct", [&frame] { Menu_DSP_directClick(frame); }});
    items.push_back({"Menu_ValeFolder", [&frame] {
                         // The model is asked for at the time of the click, so the dialog works on
                         // the current settings and not on those at installation.
                         Model& m = frame.model();
                         TfrmSelectValeDir dlg(m.regIniData(), frame.settings(), frame.frameWidget());
                         dlg.exec();
                     }});
    items.push_back({"Menu_ParamFile", [&frame] {
                         Model& m = frame.model();
                         TfrmParamFile dlg(m.regIniData().ValeFolder, m.kvxIniData(), frame.frameWidget());
                         dlg.exec();
                     }});
    frame.addMenuItems(std::move(items));
}

}  // namespace tarvik
