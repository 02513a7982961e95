/*
 * Opens the modal calibration window from the frame's menu and prepares sample calibrations for a
 * simulated run. With --simulate on the command line, installCalib has the samples copied and
 * named in the settings before it adds the menu items. Each choice of a calibration item builds a
 * new window, which lives until its modal loop ends.
 */
#include "calib/calib_feature.h"

#include <QCoreApplication>
#include <filesystem>

#include "calib/cal_window.h"
#include "core/frame.h"
#include "core/model.h"
#ifdef TARVIK_HAVE_REPORTS
#include "calib/cal_summary_report.h"
#endif

namespace tarvik {

namespace {

// The first candidate that is a folder wins, the build's own path before the installed ones; empty
// when none is.
std::string demoSource()
{
    const std::string here = QCoreApplication::applicationDirPath().toStdString();
    for (const std::string& c : {std::string(TARVIK_DEMO_CALDATA_DIR), here + "/../share/tarvik/Caldata",
                                 here + "/Caldata"})
        if (!c.empty() && std::filesystem::is_directory(c)) return c;
    return {};
}

}  // namespace

void runCalibrationWindow(Frame& frame, CalChannel channel)
{
    TfrmCal w(frame, channel, frame.frameWidget());
    w.SetUp();
    w.exec();
}

std::string prepareDemoCalibrations(Frame& frame)
{
    namespace fs = std::filesystem;
    RegIniData_type& reg = frame.model().regIniData();
    std::error_code ec;
    // One missing file is enough to go on; with both there, neither the folder nor the settings
    // are touched.
    if (fs::exists(reg.FwdCalFile, ec) && fs::exists(reg.RefCalFile, ec)) return {};
    const std::string src = demoSource();
    if (src.empty()) return {};
    const fs::path dst = fs::path(frame.places().programDataFolder) / "Caldata";
    fs::create_directories(dst, ec);
    fs::copy(src, dst, fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
    if (ec) return {};
    // A copy can take over its source's read-only mode, so the owner gets write access.
    for (auto& e : fs::directory_iterator(dst, ec))
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    const fs::path fwd = dst / "Demo_100W.fwd", ref = dst / "Demo_100W.ref";
    // Each setting is judged alone: when only the reflected file is missing, only RefCalFile
    // changes.
    if (!fs::exists(reg.FwdCalFile, ec) && fs::exists(fwd, ec)) reg.FwdCalFile = fwd.string();
    if (!fs::exists(reg.RefCalFile, ec) && fs::exists(ref, ec)) reg.RefCalFile = ref.string();
    WriteMainSettings(frame.settings(), reg);
    return dst.string();
}

void installCalib(Frame& frame)
{
    if (QCoreApplication::arguments().contains("--simulate")) prepareDemoCalibrations(frame);
    std::vector<MenuHook> items = {
        {"Menu_FwdCal", [&frame] { runCalibrationWindow(frame, CalChannel::Forward); }},
        {"Menu_RefCal", [&frame] { runCalibrationWindow(frame, CalChannel::Reflected); }},
    };
#ifdef TARVIK_HAVE_REPORTS
    // The summary shows in the report window; without reports/ the item stays disabled.
    items.push_back({"Menu_CalSummary", [&frame] { openCalSummary(frame); }});
#endif
    frame.addMenuItems(std::move(items));
}

}  // namespace tarvik
