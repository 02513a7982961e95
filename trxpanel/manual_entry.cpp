#include "trxpanel/manual_entry.h"

namespace tarvik {

void ManualEntry::start(Vfo v)
{
    EntryActive = true;
    EntryVfo = v;
    EntryCount = 0;
    PointTyped = false;
}

ManualEntry::Result ManualEntry::key(Key k, int digit)
{
    if (!EntryActive) return Result::Ignored;
    switch (k) {
    case Key::Escape:
        EntryActive = false;
        return Result::Cancelled;
    case Key::Backspace:
        if (EntryCount == 0) return Result::Ignored;
        if (PointTyped && EntryCount == 2) {
            PointTyped = false;  // the point goes first, the digits stay
            return Result::Changed;
        }
        --EntryCount;
        if (EntryCount < 2) PointTyped = false;
        return Result::Changed;
    case Key::Digit:
        if (digit < 0 || digit > 9) return Result::Ignored;
        EntryDigits[EntryCount++] = static_cast<char>('0' + digit);
        if (EntryCount < Digits) return Result::Changed;
        EntryActive = false;
        return Result::Complete;
    case Key::Point:
        // The megahertz are at most two digits; a later point means nothing.
        if (PointTyped || EntryCount > 2) return Result::Ignored;
        if (EntryCount < 2) {
            EntryDigits[1] = EntryCount == 1 ? EntryDigits[0] : '0';
            EntryDigits[0] = '0';
            EntryCount = 2;
        }
        PointTyped = true;
        return Result::Changed;
    case Key::Enter:
        if (EntryCount == 0) return Result::Ignored;
        EntryActive = false;
        return Result::Complete;
    case Key::Other:
        break;
    }
    return Result::Ignored;
}

std::string ManualEntry::text() const
{
    std::string s;
    for (int i = 0; i < EntryCount; ++i) {
        // The dots only appear once a digit follows them, so "14_" before "14.2_" ...
        if (i == 2 || i == 5) s += '.';
        s += EntryDigits[i];
    }
    // ... unless the point was typed: "7." shows as "07._".
    if (PointTyped && EntryCount == 2) s += '.';
    if (EntryCount < Digits) s += '_';
    return s;
}

int32_t ManualEntry::value() const
{
    int32_t f = 0;
    for (int i = 0; i < Digits; ++i) f = f * 10 + (i < EntryCount ? EntryDigits[i] - '0' : 0);
    return f;
}

}  // namespace tarvik
