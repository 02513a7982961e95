/*
 * Moves the controller's EEMEM image between its struct and an INI file. One template, visitKeys,
 * pairs each key with its field and default; Reader and Writer are the visitors that carry values
 * in and out, so both directions use the same names. Numbers and operation names that cannot be
 * understood become defaults and are listed as fallbacks for the caller to show. Writing starts
 * from the text already in the file and sets the keys over it. A file that exists but cannot be
 * read is neither taken for defaults nor replaced.
 */
#include "core/eemem_ini.h"

#include <cctype>

#include "common/ini_file.h"
#include "common/runtime.h"
#include "core/settings.h"

namespace tarvik {

const std::array<const char*, PcaOperationCount> PcaOperationNames = {
    "no_action",          "set_bits",         "clear_bits",
    "toggle_bits",        "load_dataword",    "load_upper_byte",
    "load_lower_byte",    "group_word_step",  "group_upper_byte_step",
    "group_lower_byte_step", "load_dataword_at_startup", "set_bits_Tx_only",
    "set_bits_Rx_only",   "toggle_bits_Tx_only", "toggle_bits_Rx_only",
};

const std::array<const char*, BandCount> BandNames = {"160m", "80m", "40m", "30m", "20m",
                                                       "17m",  "15m", "12m", "10m", "6m"};

// The search starts at 1 because 0 (no_action) is also the answer for an unknown name; a caller
// that must tell the two apart compares the text, as Reader::op does. The match is exact, case
// included: "set_bits" gives 1, "Set_Bits" gives 0.
uint8_t OperationIndex(const std::string& text)
{
    for (int i = 1; i < PcaOperationCount; ++i)
        if (text == PcaOperationNames[size_t(i)]) return static_cast<uint8_t>(i);
    return 0;
}

// The whole string must be a number: decimal digits with an optional sign, or 0x and hex digits
// without one. A blank or a trailing letter makes it fail, and value is left untouched on failure.
bool parseIniInt(const std::string& t, int32_t& value)
{
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        // Ten characters are the prefix and eight digits, which fill 32 bits exactly, so the shift
        // below loses no digit.
        if (t.size() > 10) return false;
        uint32_t v = 0;
        for (size_t i = 2; i < t.size(); ++i) {
            const char c = t[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return false;
            v = v << 4 | uint32_t(d);
        }
        // Hex is taken as a bit pattern: 0xFFFFFFFF gives -1, although the decimal 4294967295 is
        // refused further down.
        value = static_cast<int32_t>(v);
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    // Refuses both an empty string and a lone sign.
    if (i == t.size()) return false;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        v = v * 10 + (t[i] - '0');
        // One past INT32_MAX is let through until the sign is applied, so -2147483648 is accepted
        // and 2147483648 fails the check below. Leaving the loop here also keeps v from
        // overflowing on a long run of digits.
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

namespace {

constexpr int32_t D = 0;  // the zero default of the assignment tables, for readability

struct SlotDefault {
    int32_t freq, mode, ip3;  // Filter is 0 and Colour 1 in every default
};
// 160 m to 6 m.
constexpr SlotDefault BandlastDefaults[BandCount] = {
    {1850000, 0, 1},  {3727000, 0, 1},  {7040000, 0, 1},  {10100000, 2, 1}, {14307000, 1, 0},
    {18110000, 1, 0}, {21150000, 1, 0}, {24930000, 2, 0}, {28500000, 1, 0}, {50150000, 1, 0}};
constexpr SlotDefault BandssbDefaults[BandCount] = {
    {1949000, 0, 1},  {3727000, 0, 1},  {7155000, 0, 1},  {10100000, 2, 1}, {14276000, 1, 0},
    {18110000, 1, 0}, {21295000, 1, 0}, {24930000, 2, 0}, {28495000, 1, 0}, {50150000, 1, 0}};
constexpr SlotDefault BandcwDefaults[BandCount] = {
    {1820000, 2, 1},  {3520000, 2, 1},  {7020000, 2, 1},  {10100000, 2, 1}, {14020000, 2, 0},
    {18070000, 2, 0}, {21020000, 2, 0}, {24920000, 2, 0}, {28020000, 2, 0}, {50090000, 2, 0}};
constexpr SlotDefault Mem67Defaults[6] = {{5000000, 1, 1},  {9996000, 1, 1},  {10000000, 1, 1},
                                          {14996000, 1, 0}, {15000000, 1, 0}, {20000000, 1, 0}};
constexpr SlotDefault Mem68Defaults[6] = {{1836000, 2, 0},  {3560000, 2, 0},  {7030000, 2, 0},
                                          {10116000, 2, 0}, {14060000, 2, 1}, {18096000, 2, 1}};
constexpr SlotDefault Mem69Defaults[6] = {{3215000, 1, 0}, {4319000, 1, 0}, {5070000, 1, 0},
                                          {6150000, 1, 0}, {6195000, 1, 0}, {17550000, 1, 1}};
// The sixth repeats the third, as the controller's own defaults do.
constexpr SlotDefault Mem60Defaults[6] = {{5258500, 2, 1}, {5278500, 2, 1}, {5288500, 2, 1},
                                          {5298500, 2, 1}, {5403500, 2, 1}, {5288500, 2, 1}};
// The power-on frequency is 700 Hz above the VFO default.
constexpr SlotDefault PowerOnDefault = {3272700, 0, 1};
constexpr SlotDefault VfoDefault = {3272000, 0, 1};

// Walks every key of the file in the order the writer first writes them, handing the
// visitor the section, the key, the field and its default. Reading and writing share
// this one list.
template <class Image, class V>
void visitKeys(Image& d, V& v)
{
    // Image is deduced as const when writing and plain when reading, so one body serves both; a
    // new field needs its line only here.
    const std::string rf = "rfconfig";
    v.i(rf, "ddsclock", d.ddsclock, 175000000);
    v.i(rf, "lsboffset", d.lsboffset, 10751000);
    v.i(rf, "usboffset", d.usboffset, 10753700);
    v.i(rf, "cwoffset", d.cwoffset, 10752350);
    v.i(rf, "cwoffsetenable", d.cwoffsetenable, 0);

    const std::string enc = "encoderparams";
    v.i(enc, "encoder1", d.encoder1, 22);
    v.i(enc, "encoder2", d.encoder2, 11);
    v.i(enc, "encoder3", d.encoder3, 61);
    v.i(enc, "encoder4", d.encoder4, 62);
    v.i(enc, "encoder5", d.encoder5, 81);
    v.i(enc, "encoder6", d.encoder6, 91);
    v.i(enc, "encoder7", d.encoder7, 82);
    v.i(enc, "encoder8", d.encoder8, 51);
    v.i(enc, "potA", d.potA, 72);
    v.i(enc, "potB", d.potB, 77);

    for (int c = 0; c < 26; ++c)
        v.i("rxbuttonassign", "rxbutton" + std::string(1, char('A' + c)),
            d.rxbuttonassign[size_t(c)], D);
    for (int c = 0; c < 26; ++c)
        v.i("txbuttonassign", "txbutton" + std::string(1, char('A' + c)),
            d.txbuttonassign[size_t(c)], D);
    // Keys count from 1 and the array from 0: rxtouchpad15 is element 14.
    for (int p = 0; p < 15; ++p)
        v.i("rxtouchpadassign", "rxtouchpad" + std::to_string(p + 1), d.rxtouchpadassign[size_t(p)],
            D);
    for (int p = 0; p < 15; ++p)
        v.i("txtouchpadassign", "txtouchpad" + std::to_string(p + 1), d.txtouchpadassign[size_t(p)],
            D);

    const std::string dp = "ddsparams";
    v.i(dp, "44CWmode", d.CWmode44, 2);
    v.i(dp, "SoftwareFlywheel", d.SoftwareFlywheel, 0);
    v.i(dp, "Autodim", d.Autodim, 1);
    v.i(dp, "ParamResetMode", d.ParamResetMode, 1);
    v.i(dp, "DisplayBright", d.DisplayBright, 255);
    v.i(dp, "DisplayDimmed", d.DisplayDimmed, 80);
    v.i(dp, "AutoDimSeconds", d.AutoDimSeconds, 30);
    v.i(dp, "DisplayKeyValue", d.DisplayKeyValue, 0);
    v.i(dp, "DSPDDSKeysDisplay", d.DSPDDSKeysDisplay, 0);
    v.i(dp, "MenuTimeout", d.MenuTimeout, 0);
    v.i(dp, "MoxTimeout", d.MoxTimeout, 5);

    const std::string tp = "touchpanel";
    v.i(tp, "TouchCalLeft", d.TouchCalLeft, 200);
    v.i(tp, "TouchCalRight", d.TouchCalRight, 840);
    v.i(tp, "TouchCalTop", d.TouchCalTop, 168);
    v.i(tp, "TouchCalBottom", d.TouchCalBottom, 915);

    // One stored frequency takes five keys: the stem "Last160m" gives Last160mFreq, Last160mMode,
    // Last160mFilter, Last160mIP3 and Last160mColour.
    auto slot = [&v](const std::string& section, const std::string& stem, auto& s,
                     const SlotDefault& def) {
        v.i(section, stem + "Freq", s.Freq, def.freq);
        v.i(section, stem + "Mode", s.Mode, def.mode);
        v.i(section, stem + "Filter", s.Filter, 0);
        v.i(section, stem + "IP3", s.IP3, def.ip3);
        v.i(section, stem + "Colour", s.Colour, 1);
    };
    for (int b = 0; b < BandCount; ++b)
        slot("bandlast", "Last" + std::string(BandNames[size_t(b)]), d.bandlast[size_t(b)],
             BandlastDefaults[b]);
    for (int b = 0; b < BandCount; ++b)
        slot("bandssb", "SSB" + std::string(BandNames[size_t(b)]), d.bandssb[size_t(b)],
             BandssbDefaults[b]);
    for (int b = 0; b < BandCount; ++b)
        slot("bandcw", "CW" + std::string(BandNames[size_t(b)]), d.bandcw[size_t(b)],
             BandcwDefaults[b]);
    // The pointer carries no length, so defs must have six entries, one for each k.
    auto bank = [&slot](const std::string& name, auto& mem, const SlotDefault* defs) {
        // "mem67" holds "Mem6761" ... "Mem6766".
        for (int k = 0; k < 6; ++k)
            slot(name, "Mem" + name.substr(3) + std::to_string(61 + k), mem[size_t(k)], defs[k]);
    };
    bank("mem67", d.mem67, Mem67Defaults);
    bank("mem68", d.mem68, Mem68Defaults);
    bank("mem69", d.mem69, Mem69Defaults);
    bank("mem60", d.mem60, Mem60Defaults);
    slot("poweron", "PowerOn", d.poweron, PowerOnDefault);
    for (int k = 0; k < 7; ++k) slot("vfo", "VFO" + std::to_string(k + 1), d.vfo[size_t(k)], VfoDefault);

    for (int n = 0; n < 8; ++n) {
        auto& t = d.PCA9555tasks[size_t(n)];
        const std::string stem = "PCA9555_Task" + std::to_string(n + 1);
        // Kept in the file by name, not by number. No default is passed, as a missing key reads as
        // no_action.
        v.op("PCA9555tasks", stem + "_Operation", t.Operation);
        v.u8("PCA9555tasks", stem + "_Address", t.Address, 1);
        v.u8("PCA9555tasks", stem + "_Group", t.Group, 0);
        v.u16("PCA9555tasks", stem + "_Dataword", t.Dataword, 0);
        v.text("PCA9555tasks", stem + "_Label", t.Label, "PCA-9555");
    }

    v.i("I2CBPF", "PCA9555BpfType", d.PCA9555BpfType, 0);
    v.i("I2CBPF", "PCA9555BpfAddress", d.PCA9555BpfAddress, 1);
    v.i("I2CBPF", "EnablePCA9555", d.EnablePCA9555, 1);

    const std::string dr = "Dravel";
    v.i(dr, "IniDravel_RooferAddress", d.RooferAddress, 1);
    v.i(dr, "IniDravel_SquarerAddress", d.SquarerAddress, 1);
    v.i(dr, "IniDravel_MixerAddress", d.MixerAddress, 1);
    v.i(dr, "IniDravel_MixerEnable", d.MixerEnable, 0);
    v.i(dr, "IniDravel_RooferSwitchEnable", d.RooferSwitchEnable, 0);
    v.i(dr, "IniDravel_MixerDAC", d.MixerDAC, 0);
    v.i(dr, "IniDravel_SquarerDAC", d.SquarerDAC, 0);

    // Kept as text, so it is not checked as a number and never appears among the fallbacks.
    v.text("RTC", "LocalTimeOffset", d.LocalTimeOffset, "0");
}

// The visitor that fills the image. The integer methods share number(), while op and text decide
// for themselves what a missing or odd value means. Fallbacks gather in visiting order, and ini is
// held by reference, so it must outlive the reader.
struct Reader {
    const IniFile& ini;
    std::vector<EememFallback> fallbacks;
    int32_t number(const std::string& s, const std::string& k, int32_t def)
    {
        // Left unset here because parseIniInt assigns it whenever it returns true, and it is used
        // only then.
        int32_t n;
        const std::string v = ini.value(s, k);
        if (parseIniInt(v, n)) return n;
        // An empty value reads as its default, as a missing key does; anything else
        // that is not a number is named.
        if (!v.empty()) fallbacks.push_back({s, k, v, std::to_string(def)});
        return def;
    }
    void i(const std::string& s, const std::string& k, int32_t& f, int32_t def) { f = number(s, k, def); }
    void u8(const std::string& s, const std::string& k, uint8_t& f, int32_t def)
    {
        // Only the low eight bits are kept, and no fallback is recorded for the rest: 300 is
        // stored as 44.
        f = static_cast<uint8_t>(number(s, k, def) & 0xFF);
    }
    void u16(const std::string& s, const std::string& k, uint16_t& f, int32_t def)
    {
        // The mask lets a full word be given either way: 0xFFFF and -1 both store 65535.
        f = static_cast<uint16_t>(number(s, k, def) & 0xFFFF);
    }
    void op(const std::string& s, const std::string& k, uint8_t& f)
    {
        const std::string v = ini.value(s, k, PcaOperationNames[0]);
        f = OperationIndex(v);
        // Index 0 alone does not show whether the name was understood, so the text decides:
        // "no_action" and an empty value pass silently, while any other text that gave 0 is
        // reported.
        if (f == 0 && !v.empty() && v != PcaOperationNames[0])
            fallbacks.push_back({s, k, v, PcaOperationNames[0]});
    }
    // Texts take their default only when the key is missing: an empty label is a label.
    void text(const std::string& s, const std::string& k, std::string& f, const char* def)
    {
        f = ini.hasKey(s, k) ? ini.value(s, k) : std::string(def);
    }
};

// A text as one INI line gives it back: line breaks would split the line (and could
// make a key of the rest), so they become blanks; a value the reader would trim or
// unquote is written in quotes, which the reader removes again.
std::string iniText(std::string v)
{
    for (char& c : v)
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';
    // The casts matter: isspace is undefined for a negative value, which a plain char above 0x7F
    // can be.
    const bool edgeBlank =
        !v.empty() && (std::isspace(static_cast<unsigned char>(v.front())) ||
                       std::isspace(static_cast<unsigned char>(v.back())));
    // A label that already has quotes around it gets a second pair, so that the reader's unquoting
    // leaves the user's own in place. The size check keeps a single quote character from counting
    // as a pair.
    const bool quoted = v.size() >= 2 && ((v.front() == '"' && v.back() == '"') ||
                                          (v.front() == '\'' && v.back() == '\''));
    return edgeBlank || quoted ? "\"" + v + "\"" : v;
}

// The visitor that stores the image, with the method names visitKeys calls on Reader. The defaults
// are ignored, so a key is written even when its field holds the default. Numbers go out in
// decimal: a dataword read as 0x10 is written as 16.
struct Writer {
    IniFile& ini;
    void i(const std::string& s, const std::string& k, int32_t f, int32_t) { ini.setValue(s, k, std::to_string(f)); }
    void u8(const std::string& s, const std::string& k, uint8_t f, int32_t) { ini.setValue(s, k, std::to_string(f)); }
    void u16(const std::string& s, const std::string& k, uint16_t f, int32_t) { ini.setValue(s, k, std::to_string(f)); }
    // An operation the names do not cover (a byte read from the controller) is written
    // as "no_action", which is also what reading any unknown name gives.
    void op(const std::string& s, const std::string& k, uint8_t f)
    {
        // The range check also keeps a byte such as 200 from indexing past the end of the name
        // table.
        ini.setValue(s, k, f < PcaOperationCount ? PcaOperationNames[f] : PcaOperationNames[0]);
    }
    void text(const std::string& s, const std::string& k, const std::string& f, const char*)
    {
        ini.setValue(s, k, iniText(f));
    }
};

}  // namespace

std::string eememIniPath(const std::string& valeFolder)
{
    return joinPath(valeFolder, "QueltaEemem.ini");
}

// Uses the path and read result that ReadEememIni stored, so it describes that attempt and does
// not touch the file again.
std::string EememIniRead::failureText() const
{
    return describeReadFailure(path, file, IniFileMax);
}

// Works on text in memory. A key missing from the text sets its field to the default instead of
// keeping what d held, so d need not be prepared.
std::vector<EememFallback> ReadEememIniText(const std::string& text, EememIniData_type& d)
{
    IniFile ini;
    ini.setText(text);
    Reader r{ini, {}};
    visitKeys(d, r);
    // A member of a local is not moved by a plain return, so without std::move the list would be
    // copied.
    return std::move(r.fallbacks);
}

EememIniRead ReadEememIni(const std::string& valeFolder, EememIniData_type& d)
{
    EememIniRead result;
    // The path and the read result are stored before the early return below, because failureText
    // needs both.
    result.path = eememIniPath(valeFolder);
    IniFile ini;
    ini.load(result.path);
    result.file = ini.lastRead();
    // A file that is there but cannot be read gives no defaults in its place: the
    // image stays as it was, and the caller says why.
    if (!result.read()) return result;
    Reader r{ini, {}};  // a missing file reads as an empty one: every default
    visitKeys(d, r);
    result.fallbacks = std::move(r.fallbacks);
    return result;
}

// Gives one line per fallback, ended by eol, such as: [ddsparams] Autodim = "yes" -> 1. An empty
// list gives an empty string.
std::string eememFallbackLines(const std::vector<EememFallback>& fallbacks, const std::string& eol)
{
    // Counts characters of the held value, not of the output: an escaped one prints as four but
    // uses up one of the 40.
    constexpr size_t Shown = 40;
    std::string out;
    for (const EememFallback& f : fallbacks) {
        std::string held;
        for (size_t i = 0; i < f.held.size() && i < Shown; ++i) {
            const unsigned char c = static_cast<unsigned char>(f.held[i]);
            // Control characters are spelled out so that they cannot break the line: a tab shows
            // as \x09. Bytes from 0x80 up pass unchanged.
            if (c < 0x20 || c == 0x7F) {
                static const char* const hex = "0123456789ABCDEF";
                held += std::string("\\x") + hex[c >> 4] + hex[c & 15];
            } else {
                held += char(c);
            }
        }
        if (f.held.size() > Shown) held += "...";
        out += "[" + f.section + "] " + f.key + " = \"" + held + "\" -> " + f.used + eol;
    }
    return out;
}

// Sets the keys over the given text and returns the result, leaving the caller to store it; d is
// only read.
std::string WriteEememIniText(const std::string& text, const EememIniData_type& d)
{
    IniFile ini;
    ini.setText(text);
    Writer w{ini};
    visitKeys(d, w);
    return ini.text();
}

bool WriteEememIni(const std::string& valeFolder, const EememIniData_type& d)
{
    const std::string path = eememIniPath(valeFolder);
    IniFile ini;
    // Loaded first so that the keys are set over the present content; the outcome decides below
    // whether saving is allowed.
    ini.load(path);
    // A file that is there but cannot be read is not replaced by one without the
    // user's own lines.
    const FileReadResult& read = ini.lastRead();
    // A missing file is treated as an empty one, so the first write can create it. Any other
    // failed read goes to the message at the end and leaves the file alone.
    if (read.ok() || read.status == ReadStatus::Missing) {
        Writer w{ini};
        visitKeys(d, w);
        if (ini.save(path)) return true;
        appMessages().error("Unable to write to " + path);
        return false;
    }
    appMessages().error("Unable to write to " + path + "\r\n" + describeReadFailure(path, read, IniFileMax) +
                        ", so it was not replaced.");
    return false;
}

// Reads, changes and writes in one call, so that change works on what the file holds now and not
// on an older image. The caller's image keeps the change even when false is returned, and
// WriteEememIni has reported the reason by then.
bool UpdateEememIni(const std::string& valeFolder, EememIniData_type& image,
                    const std::function<void(EememIniData_type&)>& change)
{
    ReadEememIni(valeFolder, image);
    change(image);
    return WriteEememIni(valeFolder, image);
}

}  // namespace tarvik
