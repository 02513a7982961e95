// tarvik_wire_session TRACE: one scripted session of the program on real time against
// the simulated bench, written as a wire trace. Both radio panels poll; VFO A is tuned
// three steps; the DSP code goes to the controller; the EEMEM image is saved and
// loaded back. scripts/wire-session.sh compares the trace with the one kept in
// tests/session/ (scripts/wire_compare.py): the same bytes in the same order, every
// documented pause in its place.
#include <QApplication>
#include <QToolButton>
#include <cstdio>

#include "app/main_window.h"
#include "tests/support/live_frame.h"
#include "trxpanel/spin_buttons.h"

using tarvik::test::LiveFrame;

namespace {
int fail(const char* what)
{
    std::fprintf(stderr, "tarvik_wire_session: %s\n", what);
    return 1;
}
}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvik_wire_session TRACE\n");
        return 2;
    }
    int rc = 0;
    {
        LiveFrame live({argv[1]});
        live.answerModal("TfrmLoadCode", "proceedButton");
        live.answerModal("TfrmLoading", "RzBitBtn_Exit");
        if (!live.waitReady(5000)) return fail("the controller was not ready");

        // Both panels open and poll for a while.
        if (!live.click("RzBitBtn_DSP") || !live.click("RzBitBtn_DDS")) return fail("no panel buttons");
        LiveFrame::run(2000);

        // Three steps up on VFO A in one go: one frequency write, the last one.
        auto* spin = live.frame().findChild<tarvik::SpinButtons*>("RzSpin_VFOA");
        if (!spin) return fail("no VFO A spin buttons");
        for (int i = 0; i < 3; ++i) spin->up()->click();
        LiveFrame::run(1000);

        // The DSP code to the controller, through its confirmation and loader windows.
        if (!live.click("Menu_CodeOnly")) return fail("code loader item disabled");
        if (!LiveFrame::waitUntil([&] { return live.modalsAnswered() >= 2 && !QApplication::activeModalWidget(); },
                                  60000))
            return fail("the code load did not end");
        LiveFrame::run(1000);

        // The EEMEM image to a file and back.
        if (!live.click("Menu_LoadSaveEEMEM")) return fail("EEMEM item disabled");
        const size_t boxes = live.messages().shown().size();
        if (!live.click("RzBitBtn_SaveEemem")) return fail("no Save from EEMEM");
        if (!LiveFrame::waitUntil([&] { return live.messages().shown().size() > boxes; }, 30000))
            return fail("the EEMEM save did not end");
        std::fprintf(stderr, "save: %s\n", live.messages().lastText().c_str());
        LiveFrame::run(500);
        if (!live.click("RzBitBtn_LoadEemem")) return fail("no Load to EEMEM");
        if (!LiveFrame::waitUntil([&] { return live.messages().shown().size() > boxes + 1; }, 60000))
            return fail("the EEMEM load did not end");
        std::fprintf(stderr, "load: %s\n", live.messages().lastText().c_str());
        LiveFrame::run(1000);
        live.close();
        LiveFrame::run(500);
        for (const auto& m : live.messages().shown())
            if (m.icon != tarvik::MsgIcon::Information) {
                std::fprintf(stderr, "tarvik_wire_session: box: %s\n", m.text.c_str());
                rc = 1;
            }
    }
    return rc;
}
