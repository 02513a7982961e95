#include "dspload/dspload_feature.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <filesystem>

#include "app/main_window.h"
#include "dspload/loader_window.h"
#include "dspload/params.h"
#include "dspload/vale_folder_window.h"
#include "link/vale_com_port.h"

namespace tarvik {

namespace {

struct SlotLoader {
    int slot;
    int flags;
};
// Which loader each slot runs.
constexpr SlotLoader SlotLoaders[] = {
    {43, LoaderCode | LoaderParams},
    {44, LoaderCode},
    {50, LoaderParams},
    {51, LoaderUpload},
};

void ensureParams(TfrmMain& frame)
{
    if (!frame.Params) frame.Params = std::make_shared<TParams>(frame.settings(), frame.places());
}

std::string demoSource()
{
    const std::string here = QCoreApplication::applicationDirPath().toStdString();
    for (const std::string& c : {std::string(TARVIK_DEMO_VALE_DIR),
                                 here + "/../share/tarvik/vale-demo", here + "/vale-demo"})
        if (std::filesystem::is_directory(c)) return c;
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
    if (!fs::exists(dst / "kvx.ini", ec)) {
        fs::create_directories(dst, ec);
        fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
        if (ec) return {};
        // The repository's files may be read-only (installed copies): the demo folder
        // is the user's, and the upload writes into it.
        for (auto& e : fs::recursive_directory_iterator(dst, ec))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return dst.string();
}

void runLoaderSlot(TfrmMain& frame, int slot)
{
    int flags = 0;
    for (const SlotLoader& s : SlotLoaders)
        if (s.slot == slot) flags = s.flags;
    if (flags == 0) return;
    ensureParams(frame);
    std::unique_ptr<QDialog> dlg;
    switch (slot) {
    case 43: dlg = std::make_unique<TfrmLoadCodeParams>(&frame); break;
    case 44: dlg = std::make_unique<TfrmLoadCode>(&frame); break;
    case 50: dlg = std::make_unique<TfrmLoadParams>(&frame); break;
    default: dlg = std::make_unique<TfrmDownloadParams>(*frame.Params, &frame); break;
    }
    if (dlg->exec() != QDialog::Accepted) return;
    dlg.reset();
    TfrmLoading loading(*frame.Params, &frame.usb(), nullptr, &frame);
    loading.SetUp({LoaderUsb, flags, frame.RegIniData.ValeFolder, ""});
    loading.exec();
}

void Menu_DSP_directClick(TfrmMain& frame)
{
    if (!frame.ComPortOpen) return;
    ensureParams(frame);
    {
        TfrmDirectDSP dlg(&frame);
        if (dlg.exec() != QDialog::Accepted) return;
    }
    TfrmLoading loading(*frame.Params, nullptr, &frame.comPort(), &frame);
    loading.SetUp({LoaderDirect, LoaderCode | LoaderParams, frame.RegIniData.ValeFolder,
                   frame.RegIniData.ComPort});
    loading.exec();
    // The direct senders close the port; it stays closed until it is opened again.
    if (!frame.comPort().isOpen()) {
        frame.ComPortOpen = false;
        frame.Menu_DSP_direct->setEnabled(false);
    }
}

void installDspLoad(TfrmMain& frame)
{
    // A simulated run works on its own copy of the sample Vale folder unless the user
    // has chosen one that exists.
    if (QCoreApplication::arguments().contains("--simulate") &&
        !QDir(QString::fromStdString(frame.RegIniData.ValeFolder)).exists()) {
        const std::string demo = prepareDemoValeFolder(frame.places());
        if (!demo.empty()) {
            frame.RegIniData.ValeFolder = demo;
            WriteMainSettings(frame.settings(), frame.RegIniData);
            ReadKvxIni(demo, frame.KvxIniData);
        }
    }
    ensureParams(frame);

    const std::pair<QAction*, int> menus[] = {{frame.Menu_CodeAndParams, 43},
                                              {frame.Menu_CodeOnly, 44},
                                              {frame.Menu_ParamsOnly, 50},
                                              {frame.Menu_UploadParams, 51}};
    for (auto [action, slot] : menus) {
        QObject::connect(action, &QAction::triggered, &frame, [&frame, slot = slot] {
            if (frame.ValeFolderTest()) frame.Queue.request(slot);
        });
        frame.Exchanges.set(slot, [&frame, slot = slot] { runLoaderSlot(frame, slot); });
        frame.markBuilt(action);
    }
    QObject::connect(frame.Menu_DSP_direct, &QAction::triggered, &frame,
                     [&frame] { Menu_DSP_directClick(frame); });
    frame.markBuilt(frame.Menu_DSP_direct);
    QObject::connect(frame.Menu_ValeFolder, &QAction::triggered, &frame, [&frame] {
        TfrmSelectValeDir dlg(frame.RegIniData, frame.settings(), &frame);
        dlg.exec();
    });
    frame.markBuilt(frame.Menu_ValeFolder);
    QObject::connect(frame.Menu_ParamFile, &QAction::triggered, &frame, [&frame] {
        TfrmParamFile dlg(frame.RegIniData.ValeFolder, frame.KvxIniData, &frame);
        dlg.exec();
    });
    frame.markBuilt(frame.Menu_ParamFile);
}

}  // namespace tarvik
