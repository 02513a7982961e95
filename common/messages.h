#pragma once
// Every message box and modal question of the program goes through Messages, so that
// tests can record what would have been shown and answer the questions.
#include <deque>
#include <string>
#include <vector>

namespace tarvik {

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons as a bit set; show() returns the one that was pressed.
enum MsgButton : int {
    BtnNone = 0,
    BtnOk = 1,
    BtnCancel = 2,
    BtnAbort = 4,
    BtnYes = 8,
    BtnNo = 16,
    BtnRetry = 32,
    BtnIgnore = 64,
};

class Messages {
public:
    virtual ~Messages() = default;
    virtual MsgButton show(MsgIcon icon, const std::string& caption, const std::string& text,
                           int buttons) = 0;

    MsgButton warning(const std::string& text) { return show(MsgIcon::Warning, "", text, BtnOk); }
    MsgButton error(const std::string& text) { return show(MsgIcon::Error, "", text, BtnOk); }
    MsgButton information(const std::string& text)
    {
        return show(MsgIcon::Information, "", text, BtnOk);
    }
};

// Records every box; answers from a queue, or with the first button offered.
class RecordingMessages final : public Messages {
public:
    struct Shown {
        MsgIcon icon;
        std::string caption;
        std::string text;
        int buttons;
    };
    MsgButton show(MsgIcon icon, const std::string& caption, const std::string& text,
                   int buttons) override;
    void answerNext(MsgButton b) { answers_.push_back(b); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() { shown_.clear(); }
    std::string lastText() const { return shown_.empty() ? std::string() : shown_.back().text; }

private:
    std::vector<Shown> shown_;
    std::deque<MsgButton> answers_;
};

// For the command-line tool: writes the text to stderr and takes the first button.
class ConsoleMessages final : public Messages {
public:
    MsgButton show(MsgIcon icon, const std::string& caption, const std::string& text,
                   int buttons) override;
};

MsgButton firstButton(int buttons);

}  // namespace tarvik
