/*
 * Converts slot fields between text and stored integers, and judges whether a value may go into a
 * slot. parseCell takes typed text through parseField, which sends frequencies to parseFrequency
 * and looks up other fields by name, then alias, then number; checkField then passes, marks or
 * refuses the result. fieldText goes the other way and shows a code without a name as its number,
 * which parseField can read back. The same name tables serve parsing, display and the choices
 * listed in messages.
 */
#include "memories/memory_values.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace tarvik {

namespace {

struct Name {
    int32_t code;
    const char* text;
};

// The DDS panel's names: its mode boxes, filter, front-end and colour buttons.
constexpr std::array<Name, 4> ModeNames = {{{0, "LSB"}, {1, "USB"}, {2, "CWL"}, {3, "CWH"}}};
constexpr std::array<Name, 2> FilterNames = {{{0, "Wide"}, {1, "Narrow"}}};
constexpr std::array<Name, 2> Ip3Names = {{{1, "Best IP3"}, {0, "Best NF"}}};
constexpr std::array<Name, 3> ColourNames = {{{1, "Green"}, {2, "Yellow"}, {3, "Red"}}};
// Other words a user or a file may use for the same codes: CHIRP's and Hamlib's CW
// (the carrier above the beat note) and CWR, short forms of the buttons' captions.
constexpr std::array<Name, 2> ModeAliases = {{{3, "CW"}, {2, "CWR"}}};
constexpr std::array<Name, 2> FilterAliases = {{{0, "W"}, {1, "N"}}};
constexpr std::array<Name, 2> Ip3Aliases = {{{1, "IP3"}, {0, "NF"}}};

// parseField looks here after the names, but fieldText and fieldNames do not, so a typed "CW" is
// stored as 3 and shown as "CWH". A field without aliases gives nullptr with n at 0, which keeps
// the caller's loop from running.
const Name* aliasesOf(SlotField f, size_t& n)
{
    switch (f) {
    case SlotField::Mode: n = ModeAliases.size(); return ModeAliases.data();
    case SlotField::Filter: n = FilterAliases.size(); return FilterAliases.data();
    case SlotField::IP3: n = Ip3Aliases.size(); return Ip3Aliases.data();
    default: n = 0; return nullptr;
    }
}

const Name* namesOf(SlotField f, size_t& n)
{
    switch (f) {
    case SlotField::Mode: n = ModeNames.size(); return ModeNames.data();
    case SlotField::Filter: n = FilterNames.size(); return FilterNames.data();
    case SlotField::IP3: n = Ip3Names.size(); return Ip3Names.data();
    case SlotField::Colour: n = ColourNames.size(); return ColourNames.data();
    case SlotField::Freq: break;
    }
    n = 0;
    return nullptr;
}

// The casts are needed because isspace is undefined for a negative char, which a byte of UTF-8
// text can be.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return s.size() >= suffix.size() && equalNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

const char* fieldWord(SlotField f)
{
    switch (f) {
    case SlotField::Freq: return "frequency";
    case SlotField::Mode: return "mode";
    case SlotField::Filter: return "filter";
    case SlotField::IP3: return "IP3/NF";
    case SlotField::Colour: return "colour";
    }
    return "";
}

// "a mode", "an IP3/NF choice".
std::string aField(SlotField f) { return f == SlotField::IP3 ? "an IP3/NF choice" : std::string("a ") + fieldWord(f); }

std::string knownList(SlotField f)
{
    size_t n = 0;
    const Name* names = namesOf(f, n);
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (!s.empty()) s += ", ";
        s += names[i].text;
        s += " " + std::to_string(names[i].code);
    }
    return s;
}

}  // namespace

const char* slotFieldTitle(SlotField f)
{
    switch (f) {
    case SlotField::Freq: return "Frequency (MHz)";
    case SlotField::Mode: return "Mode";
    case SlotField::Filter: return "Filter";
    case SlotField::IP3: return "IP3/NF";
    case SlotField::Colour: return "Colour";
    }
    return "";
}

std::string mhzText(int32_t hz)
{
    // Widened to 64 bits so that INT32_MIN can be negated. The sign is printed apart from the
    // digits because -500000 Hz has 0 whole MHz, which would lose it; the result is "-0.500000".
    const int64_t v = hz;
    const int64_t a = v < 0 ? -v : v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%lld.%06lld", v < 0 ? "-" : "", static_cast<long long>(a / 1000000),
                  static_cast<long long>(a % 1000000));
    return buf;
}

// Gathers whole and fractional digits as integers, so no floating-point rounding can shift the
// result by 1 Hz. "7.074" gives whole 7 and frac 74 from three digits, padded to 74000, so 7 *
// 1000000 + 74000 = 7074000. "7074 kHz" gives 7074 * 1000, the same value.
std::optional<int32_t> parseFrequency(std::string_view text, std::string* why, bool decimalComma)
{
    auto fail = [why](std::string reason) -> std::optional<int32_t> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string_view t = trim(text);
    if (t.empty()) return fail("no frequency given");
    const std::string_view original = t;
    int decimals = 6;  // MHz unless a unit says otherwise
    // MHz and kHz are tested before Hz, since both also end in "hz".
    if (endsWithNoCase(t, "mhz")) t.remove_suffix(3);
    else if (endsWithNoCase(t, "khz")) t.remove_suffix(3), decimals = 3;
    else if (endsWithNoCase(t, "hz")) t.remove_suffix(2), decimals = 0;
    t = trim(t);
    int64_t whole = 0, frac = 0;
    int fracDigits = 0, digits = 0;
    bool point = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            ++digits;
            if (point) {
                if (++fracDigits > decimals) {
                    // Trailing zeros beyond the resolution are harmless: "7.0740000".
                    if (c != '0') return fail(quoted(original) + " is finer than 1 Hz");
                    continue;
                }
                frac = frac * 10 + (c - '0');
            } else {
                whole = whole * 10 + (c - '0');
                // Tested at each digit so that a long run cannot overflow: whole stays at or below
                // 10^12, and even times the largest scale, 10^6, it fits in 64 bits.
                if (whole > 1'000'000'000'000) return fail(quoted(original) + " is too large");
            }
        } else if ((c == '.' || (decimalComma && c == ',')) && !point) {
            point = true;
        } else {
            // A minus sign, a second point, and a comma while decimalComma is off all end here.
            return fail(quoted(original) + " is not a frequency in MHz");
        }
    }
    if (digits == 0) return fail(quoted(original) + " is not a frequency in MHz");
    // fracDigits also counts the surplus zeros skipped above, so it can exceed decimals.
    for (int i = std::min(fracDigits, decimals); i < decimals; ++i) frac *= 10;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const int64_t hz = whole * scale + frac;
    if (hz > INT32_MAX) return fail(quoted(original) + " is more than a slot can hold");
    return static_cast<int32_t>(hz);
}

std::string fieldText(SlotField f, int32_t value)
{
    if (f == SlotField::Freq) return mhzText(value);
    size_t n = 0;
    const Name* names = namesOf(f, n);
    for (size_t i = 0; i < n; ++i)
        if (names[i].code == value) return names[i].text;
    return std::to_string(value);
}

// The order is the table's, so a position is not a code: "Best IP3" comes first but has code 1,
// and "Green", at position 0, has code 1 as well.
std::vector<std::string> fieldNames(SlotField f)
{
    size_t n = 0;
    const Name* names = namesOf(f, n);
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i) v.emplace_back(names[i].text);
    return v;
}

// Frequencies have no name table, so without the early return each of them would look unknown.
bool fieldKnown(SlotField f, int32_t value)
{
    if (f == SlotField::Freq) return true;
    size_t n = 0;
    const Name* names = namesOf(f, n);
    for (size_t i = 0; i < n; ++i)
        if (names[i].code == value) return true;
    return false;
}

// For the mode, "cwr" gives 2 through its alias, and "7" gives 7 although no mode has that code.
// On failure why, when given, receives the reason.
std::optional<int32_t> parseField(SlotField f, std::string_view text, std::string* why, bool decimalComma)
{
    if (f == SlotField::Freq) return parseFrequency(text, why, decimalComma);
    const std::string_view t = trim(text);
    size_t n = 0;
    const Name* names = namesOf(f, n);
    for (size_t i = 0; i < n; ++i)
        if (equalNoCase(t, names[i].text)) return names[i].code;
    const Name* aliases = aliasesOf(f, n);
    for (size_t i = 0; i < n; ++i)
        if (equalNoCase(t, aliases[i].text)) return aliases[i].code;
    // A number: optional minus and decimal digits (the range is checkField's business).
    int64_t v = 0;
    size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) ++i;
    // Nothing is left after the optional minus. An empty text and a lone "-" get different
    // messages, and neither may pass as 0.
    if (i == t.size()) {
        if (why) *why = t.empty() ? std::string("no ") + fieldWord(f) + " given"
                                  : quoted(t) + " is not " + aField(f) + " (" + knownList(f) + ")";
        return std::nullopt;
    }
    for (; i < t.size(); ++i) {
        // v is tested before it is multiplied, so it cannot grow past 10,000,000,009. The exact
        // 32-bit limits are tested after the sign is applied, because the negative side reaches
        // one further.
        if (t[i] < '0' || t[i] > '9' || v > 1'000'000'000) {
            if (why) *why = quoted(t) + " is not " + aField(f) + " (" + knownList(f) + ")";
            return std::nullopt;
        }
        v = v * 10 + (t[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) {
        if (why) *why = quoted(t) + " is out of range";
        return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

// 100000 Hz is refused in a group held to the tuned range and marked in the others. For the
// remaining fields the byte range decides refusal and the name table decides marking: mode 7 and
// colour 0 are marked, while 256 is refused.
ValueCheck checkField(FmGroup g, SlotField f, int32_t value)
{
    if (f == SlotField::Freq) {
        const bool inRange = value >= TunedLowHz && value <= TunedHighHz;
        if (inRange) return ValueCheck::ok();
        const std::string range = "outside 1.8 to 54 MHz";
        if (fmGroupTunedRange(g)) return ValueCheck::refused(mhzText(value) + " MHz is " + range);
        if (value < 0) return ValueCheck::refused("a frequency is not negative");
        return ValueCheck::marked(mhzText(value) + " MHz is " + range + ", the receiver's range");
    }
    if (value < 0 || value > 255) {
        return ValueCheck::refused(std::string("the ") + fieldWord(f) + " is one byte: 0 to 255, not " +
                                   std::to_string(value));
    }
    if (!fieldKnown(f, value)) {
        return ValueCheck::marked(std::string(fieldWord(f)) + " " + std::to_string(value) +
                                  " is not one the program knows (" + knownList(f) + "); kept as the number");
    }
    return ValueCheck::ok();
}

int32_t fieldOf(const FmSlot& s, SlotField f)
{
    switch (f) {
    case SlotField::Freq: return s.Freq;
    case SlotField::Mode: return s.Mode;
    case SlotField::Filter: return s.Filter;
    case SlotField::IP3: return s.IP3;
    case SlotField::Colour: return s.Colour;
    }
    return 0;
}

void setField(FmSlot& s, SlotField f, int32_t value)
{
    switch (f) {
    case SlotField::Freq: s.Freq = value; break;
    case SlotField::Mode: s.Mode = value; break;
    case SlotField::Filter: s.Filter = value; break;
    case SlotField::IP3: s.IP3 = value; break;
    case SlotField::Colour: s.Colour = value; break;
    }
}

ValueCheck checkSlot(FmGroup g, const FmSlot& s)
{
    ValueCheck worst;
    for (int i = 0; i < SlotFieldCount; ++i) {
        const SlotField f = static_cast<SlotField>(i);
        ValueCheck c = checkField(g, f, fieldOf(s, f));
        // Strictly greater, so among equally serious results the message of the first field in
        // SlotField order is kept.
        if (c.level > worst.level) worst = std::move(c);
    }
    return worst;
}

CellInput parseCell(FmGroup g, SlotField f, std::string_view text, bool decimalComma)
{
    CellInput in;
    std::string why;
    const auto v = parseField(f, text, &why, decimalComma);
    if (!v) {
        in.check = ValueCheck::refused(why);
        return in;
    }
    in.check = checkField(g, f, *v);
    // A marked value is handed on too, with its remark in check; a refused one is not.
    if (in.check.level != ValueCheck::Refused) in.value = v;
    return in;
}

}  // namespace tarvik
