#pragma once
// The message facade shown as Qt message boxes.
#include "common/messages.h"

class QWidget;

namespace tarvik {

class QtMessages final : public Messages {
public:
    MsgButton show(MsgIcon icon, const std::string& caption, const std::string& text,
                   int buttons) override;
};

}  // namespace tarvik
