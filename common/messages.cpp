/*
 * Answers message boxes without waiting for anyone: one class records them and can take queued
 * answers, the other prints them, and both otherwise return what firstButton() picks.
 */
#include "common/messages.h"

#include <cstdio>

namespace tarvik {

MsgButton firstButton(int buttons)
{
    // Tests the flags from the lowest bit up: BtnCancel | BtnRetry (34) gives BtnCancel. A set
    // without a known flag gives BtnOk.
    for (int b = 1; b <= BtnIgnore; b <<= 1)
        if (buttons & b) return static_cast<MsgButton>(b);
    return BtnOk;
}

MsgButton RecordingMessages::show(MsgIcon icon, const std::string& caption,
                                  const std::string& text, int buttons)
{
    shown_.push_back({icon, caption, text, buttons});
    if (!answers_.empty()) {
        // A queued answer is returned as it is, without comparing it with the buttons offered;
        // each one serves a single box.
        MsgButton b = answers_.front();
        answers_.pop_front();
        return b;
    }
    return firstButton(buttons);
}

MsgButton ConsoleMessages::show(MsgIcon icon, const std::string& caption, const std::string& text,
                                int buttons)
{
    const char* kind = icon == MsgIcon::Error     ? "error"
                       : icon == MsgIcon::Warning ? "warning"
                                                  : "note";
    std::fprintf(stderr, "tarvik %s: %s%s%s\n", kind, caption.c_str(), caption.empty() ? "" : ": ",
                 text.c_str());
    return firstButton(buttons);
}

}  // namespace tarvik
