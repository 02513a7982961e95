/*
 * Carries out the command line verbs for the controller's hardware settings, clock, display
 * adapter, display flash and ports. hardwareCliVerbs returns the table that maps each name to its
 * function. Each function checks its arguments, connects, talks to the device through c.link.usb()
 * and leaves its text in c.out and c.err. The return value is the exit code: 0 for success, 2 for
 * a refused argument, and 1 when the connection, a file, the device or the fitted clock stood in
 * the way.
 */
#include "config/hardware_cli.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "common/runtime.h"
#include "config/display_adapter.h"
#include "config/display_flash.h"
#include "config/hardware_link.h"
#include "core/eemem_ini.h"
#include "core/link_context.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {

// On failure the message is already in c.err, so a caller only has to return 1. The verbs call it
// after their argument checks, so a mistyped command is answered without a controller.
bool connect(CliContext& c)
{
    if (c.link.usb().CheckConnection()) return true;
    c.err = NoControllerFound;
    return false;
}

// The whole string has to be the number: "12x", " 12" and an empty string all fail. out may
// already hold a parsed number when the range check fails, so use it only after true.
bool parseInt(const std::string& s, long lo, long hi, long& out)
{
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && out >= lo && out <= hi;
}

// "." is the decimal separator whatever the locale says.
bool parseNumber(const std::string& s, double lo, double hi, double& out)
{
    // from_chars also accepts "inf" and "nan", hence the isfinite test. The margin of 1e-9 keeps a
    // value typed exactly at a limit from being refused over a rounding difference.
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out) && out >= lo - 1e-9 &&
           out <= hi + 1e-9;
}

std::string trimmedLower(const std::string& s)
{
    // Only spaces are trimmed, not tabs. For "  Yes " a is 2 and b is 4, so three characters
    // remain and the result is "yes". A blank string gives npos and is turned into an empty one
    // before the subtraction.
    const size_t a = s.find_first_not_of(' ');
    const size_t b = s.find_last_not_of(' ');
    std::string t = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    // tolower is undefined for negative values, which a plain char can have for bytes above 127,
    // so the character goes in as unsigned.
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return t;
}

// ---- hw ------------------------------------------------------------------------

const char* const HwUsage =
    "usage: tarvik-cli hw show | hw set FIELD VALUE\n"
    "fields: Display MultipleDisplay TouchPanel Keypad KeyMatrix TuningEncoder MenuEncoder Eeprom RTC\n"
    "        (an item index or the item's text), ClockMultiplier (0 or 4-20), PwmMeter (0 or 1),\n"
    "        Callsign (at most 10 characters), WelcomeText1, WelcomeText2 (at most 28)\n";

// FIELD VALUE applied to the view; false when the field or value is not one.
bool applyHardwareField(HardwareView& v, const std::string& field, const std::string& value)
{
    long n = 0;
    if (const HardwareList* l = findHardwareList(field)) {
        // The index is tried before the text. A list of three items takes 0 to 2 as an index, and
        // "3" goes on to the text comparison; an item whose own text is a number in that range is
        // therefore reached by index only.
        if (parseInt(value, 0, long(l->items.size()) - 1, n)) {
            v.setList(l->field, int(n));
            return true;
        }
        // By text: as the list has it, blanks at the ends and case aside.
        for (size_t i = 0; i < l->items.size(); ++i)
            if (!trimmedLower(value).empty() && trimmedLower(l->items[i]) == trimmedLower(value)) {
                v.setList(l->field, int(i));
                return true;
            }
        return false;
    }
    if (field == "ClockMultiplier") {
        // Only the flag is cleared; v.multiplier keeps its old value.
        if (value == "0" || value == "none") {
            v.useMultiplier = false;
            return true;
        }
        // The view is changed only after the number has been accepted, so a refused value leaves
        // both multiplier fields as they were.
        if (!parseInt(value, HardwareSettings::MultiplierMin, HardwareSettings::MultiplierMax, n))
            return false;
        v.useMultiplier = true;
        v.multiplier = int(n);
        return true;
    }
    if (field == "PwmMeter") {
        if (value != "0" && value != "1") return false;
        v.pwmMeter = value == "1";
        return true;
    }
    auto text = [&value](std::string& target, size_t max) {
        // The limit counts UTF-16 units after decoding, not bytes: an accented letter that takes
        // two bytes in UTF-8 counts as one. A text that is too long is refused, not cut.
        if (QString::fromStdString(value).size() > qsizetype(max)) return false;
        target = value;
        return true;
    };
    if (field == "Callsign") return text(v.callsign, HardwareSettings::CallsignMax);
    if (field == "WelcomeText1") return text(v.welcome1, HardwareSettings::WelcomeMax);
    if (field == "WelcomeText2") return text(v.welcome2, HardwareSettings::WelcomeMax);
    return false;
}

int verbHw(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    const bool show = sub == "show" && c.args.size() == 1;
    const bool set = sub == "set" && c.args.size() == 3;
    if (!show && !set) {
        c.err = HwUsage;
        return 2;
    }
    // The value is first tried on a view of default settings, so a wrong field or value is refused
    // before the controller is contacted.
    HardwareView probe = HardwareView::from(HardwareSettings{});
    if (set && !applyHardwareField(probe, c.args[1], c.args[2])) {
        c.err = "Not a value for " + c.args[1] + ": " + c.args[2] + "\n" + HwUsage;
        return 2;
    }
    if (!connect(c)) return 1;
    HardwareSettings s;
    // Read for set as well as show: the block is written back as a whole, so the other settings
    // have to come from the controller first.
    if (!ok(readHardwareBlock(c.link.usb(), s))) {
        c.err = "Failed to read Hardware Settings from Quelta 24LC512 EEPROM\n";
        return 1;
    }
    if (set) {
        HardwareView v = HardwareView::from(s);
        // The result is not tested because the same field and value were accepted on the probe,
        // and acceptance does not depend on what the view holds.
        applyHardwareField(v, c.args[1], c.args[2]);
        const HardwareSettings out = storeView(s, v);
        if (!ok(writeHardwareBlock(c.link.usb(), out))) {
            c.err = "Writing Hardware Setting to Quelta 24LC512 EEPROM failed\n";
            return 1;
        }
        c.out += "Hardware settings written to Quelta 24LC512 EEPROM\n";
        // The text printed below then shows the settings as sent; the block is not read back from
        // the EEPROM.
        s = out;
    }
    c.out += hardwareText(s);
    return 0;
}

// ---- rtc -----------------------------------------------------------------------

const char* const RtcUsage =
    "usage: tarvik-cli rtc show | set 'YYYY-MM-DD hh:mm:ss' | set-utc | fout N | atr PF | aging PPM | "
    "offset HOURS\n";

std::string dateTimeText(const RtcDateTime& t)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

bool parseDateTime(const std::string& s, RtcDateTime& t)
{
    int n = 0;
    char tail = 0;
    // %n is not counted in the result and a trailing character would make it 7, so 6 means that
    // all the fields were read and nothing follows. Leading zeros are optional: "2024-1-5 7:03:00"
    // passes. Ranges are not checked here; verbRtc leaves that to rtcSendError.
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%n%c", &t.year, &t.month, &t.day, &t.hour, &t.minute,
                    &t.second, &n, &tail) != 6)
        return false;
    return size_t(n) == s.size();
}

// For other kinds the date and time are neither shown nor set, while the offset register stays
// available.
bool hasClock(RtcKind k) { return k == RtcIsl1220 || k == RtcPcf8563 || k == RtcDs3231; }

// The register as the window shows it.
std::string registerText(RtcKind kind, RtcReg r, uint8_t b)
{
    switch (r) {
    case RtcReg::Fout: {
        // The register can hold a number beyond the list of this clock. With eight items, a 9 is
        // shown as "Fout: 9 (no selection)" and the list is not indexed.
        const auto& items = rtcFoutItems(kind);
        return "Fout: " + std::to_string(b) +
               (b < items.size() ? std::string(" \"") + items[b] + "\"" : std::string(" (no selection)"));
    }
    case RtcReg::Atr: return "ATR: " + fixedText(atrPfFromByte(b), 2) + " pF";
    case RtcReg::Aging: return "Aging: " + fixedText(agingPpmFromByte(b), 1) + " ppm (approx)";
    case RtcReg::Offset: return "Local time offset: " + fixedText(offsetHoursFromByte(b), 1) + " hours";
    }
    return {};
}

// What the window reads after its kind read, in its order; false when a read that the
// window reports failed.
bool rtcShow(CliContext& c, RtcKind kind)
{
    c.out += std::string(rtcKindText(kind)) + "\n";
    bool good = true;
    // A failed read is noted in c.err and the next register is still tried, so one run can report
    // several failures and show whatever could be read.
    auto reg = [&](RtcReg r) {
        uint8_t b = 0;
        if (ok(readRtcByte(c.link.usb(), r, b))) {
            c.out += registerText(kind, r, b) + "\n";
        } else {
            c.err += std::string(rtcRegister(r).readFailed) + "\n";
            good = false;
        }
    };
    if (kind == RtcIsl1220) reg(RtcReg::Atr);
    if (kind == RtcDs3231) reg(RtcReg::Aging);
    if (hasClock(kind)) {
        RtcDateTime t;
        // A clock that does not answer is shown as part of the listing and does not change the
        // exit code, unlike a failed register read.
        if (ok(readRtcTime(c.link.usb(), t)))
            c.out += "Date and time (UTC): " + dateTimeText(t) + "\n";
        else
            c.out += "Date and time (UTC): (no answer)\n";
    }
    if (kind != RtcNone) reg(RtcReg::Fout);
    reg(RtcReg::Offset);
    return good;
}

// Writes one register and prints what the device gives back, not what was sent, so rounding to the
// register's steps becomes visible. The two values are not compared.
int sendRegister(CliContext& c, RtcKind kind, RtcReg r, uint8_t b)
{
    if (!ok(sendRtcByte(c.link.usb(), r, b))) {
        c.err = std::string(rtcRegister(r).sendFailed) + "\n";
        return 1;
    }
    // The register gets its settling time before the read below, which could otherwise be too
    // early for the new value.
    appClock().pause(rtcRegister(r).settleMs);
    uint8_t back = 0;
    if (!ok(readRtcByte(c.link.usb(), r, back))) {
        c.err = std::string(rtcRegister(r).readFailed) + "\n";
        return 1;
    }
    c.out += registerText(kind, r, back) + "\n";
    return 0;
}

int verbRtc(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    const size_t n = c.args.size();
    RtcDateTime t;
    double v = 0;
    long idx = 0;
    bool good = false;
    // Each branch also leaves its converted argument in t, idx or v for use after the connection.
    // An unknown word matches no branch and keeps good false. The limit of 16 for fout is only a
    // first check, since the fitted clock is not known yet.
    if (sub == "show" || sub == "set-utc") good = n == 1;
    else if (sub == "set") good = n == 2 && parseDateTime(c.args[1], t);
    else if (sub == "fout") good = n == 2 && parseInt(c.args[1], 0, 16, idx);
    else if (sub == "atr") good = n == 2 && parseNumber(c.args[1], AtrMinPf, AtrMaxPf, v);
    else if (sub == "aging") good = n == 2 && parseNumber(c.args[1], AgingMinPpm, AgingMaxPpm, v);
    else if (sub == "offset") good = n == 2 && parseNumber(c.args[1], OffsetMinHours, OffsetMaxHours, v);
    if (!good) {
        c.err = RtcUsage;
        return 2;
    }
    if (sub == "set") {
        // parseDateTime has checked the form only; the values are judged here, before connecting,
        // so a date that cannot be sent counts as a wrong argument.
        const std::string e = rtcSendError(t);
        if (!e.empty()) {
            c.err = e + "\n";
            return 2;
        }
    }
    if (!connect(c)) return 1;
    HardwareSettings hw;
    if (!ok(readHardwareBlock(c.link.usb(), hw))) {
        c.err = "RTC: Hardware read failed\n";
        return 1;
    }
    // The kind of clock comes from the stored hardware settings, not from asking the chip, so
    // those settings have to name the fitted clock for the commands below to suit it.
    const RtcKind kind = rtcKindFromByte(hw.bytes[HardwareSettings::RTC]);
    if (sub == "show") return rtcShow(c, kind) ? 0 : 1;

    // Gives the fitted flag back and, when it is false, leaves a message naming the clock, so that
    // each command can test and report in one line.
    auto needs = [&](bool fitted, const char* what) {
        if (fitted) return true;
        c.err = std::string(rtcKindText(kind)) + ": this clock has no " + what + ".\n";
        return false;
    };
    if (sub == "set" || sub == "set-utc") {
        if (!needs(hasClock(kind), "date and time")) return 1;
        if (sub == "set-utc") {
            // Taken once and after the connection is made: all six fields belong to the same
            // instant, and time spent connecting does not make the value older.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            t = {now.date().year(), now.date().month(), now.date().day(),
                 now.time().hour(), now.time().minute(), now.time().second()};
            const std::string e = rtcSendError(t);
            // Exit code 1 and not 2, because the rejected time came from the computer's clock and
            // not from an argument.
            if (!e.empty()) {
                c.err = e + "\n";
                return 1;
            }
        }
        if (!ok(sendRtcTime(c.link.usb(), t))) {
            c.err = "USB send time for RTC failed\n";
            return 1;
        }
        c.out += "Sent (UTC): " + dateTimeText(t) + "\n";
        RtcDateTime back;
        // Reading back is only for information. If it fails, the line is left out and the exit
        // code stays 0, since the time itself was sent.
        if (ok(readRtcTime(c.link.usb(), back)))
            c.out += "Date and time (UTC): " + dateTimeText(back) + "\n";
        return 0;
    }
    if (sub == "fout") {
        if (!needs(!rtcFoutItems(kind).empty(), "frequency output")) return 1;
        // Now that the clock is known, its own list sets the limit: with eight items an index of 8
        // is refused here although it passed the first check.
        if (size_t(idx) >= rtcFoutItems(kind).size()) {
            c.err = "Fout index " + std::to_string(idx) + " is not in the list of this clock.\n";
            return 2;
        }
        return sendRegister(c, kind, RtcReg::Fout, uint8_t(idx));
    }
    if (sub == "atr") {
        if (!needs(kind == RtcIsl1220, "analogue trimming")) return 1;
        return sendRegister(c, kind, RtcReg::Atr, atrByteFromPf(v));
    }
    if (sub == "aging") {
        if (!needs(kind == RtcDs3231, "aging register")) return 1;
        return sendRegister(c, kind, RtcReg::Aging, agingByteFromPpm(v));
    }
    // Only "offset" is left at this point, as every other word has returned. It has no needs()
    // test because the offset is read and sent for any kind of clock, even none.
    return sendRegister(c, kind, RtcReg::Offset, offsetByteFromHours(v));
}

// ---- yant ----------------------------------------------------------------------

const char* const YantUsage =
    "usage: tarvik-cli yant address [N] [--vale DIR] | yant sigrow [INDEX VALUE]\n"
    "  N is decimal, or hex after 0x (0x6B); --vale DIR also refuses the I2C devices its\n"
    "  QueltaEemem.ini sets up\n";

std::string sigRowLine(int i, uint8_t v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d  %3d  %s  %-3s  %s", i, v, hexLabel(v).c_str(),
                  charLabel(v).c_str(), binaryLabel(v).c_str());
    return buf;
}

// An address as typed: decimal, or hex after "0x".
bool parseAddress(const std::string& s, long& out)
{
    // from_chars does not accept a "0x" prefix in base 16, so parsing starts after it: "0x6B"
    // gives 107. A bare "0x" is too short for this branch and fails in parseInt at the x.
    if (s.size() > 2 && (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0)) {
        const char* end = s.data() + s.size();
        auto r = std::from_chars(s.data() + 2, end, out, 16);
        return r.ec == std::errc() && r.ptr == end && out >= 0 && out <= 255;
    }
    return parseInt(s, 0, 255, out);
}

int verbYant(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    const std::string vale = c.option("--vale");
    std::vector<std::string> words;
    // Takes --vale and the word after it out of the list, so "address 0x6B --vale DIR" counts as
    // two words. sub still comes from the first argument, so the option cannot stand before the
    // verb's own word.
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (c.args[i] == "--vale") {
            ++i;
            continue;
        }
        words.push_back(c.args[i]);
    }
    const size_t n = words.size();
    long a = 0, idx = 0, val = 0;
    // One word means read, two mean write. parseAddress fills a on the way, and it is used only
    // when n is 2.
    const bool address = sub == "address" && (n == 1 || (n == 2 && parseAddress(words[1], a)));
    const bool sigrow = sub == "sigrow" && vale.empty() &&
                        (n == 1 || (n == 3 && parseInt(words[1], 1, 15, idx) && parseInt(words[2], 0, 255, val)));
    if (!address && !sigrow) {
        c.err = YantUsage;
        return 2;
    }
    // 4 passes the range of 1 to 15 above and is caught here, so that the user gets a specific
    // message in place of the usage text.
    if (sigrow && n == 3 && idx == 4) {
        c.err = "Byte 4 of the User Signature Row is not edited here.\n";
        return 2;
    }
    if (address && n == 2) {
        // Refused before the controller is asked: nothing reaches the bus.
        EememIniData_type image;
        if (!vale.empty()) {
            if (!std::filesystem::is_directory(vale)) {
                c.err = "Cannot find your Vale folder :  " + vale + "\n";
                return 2;
            }
            ReadEememIni(vale, image);
        }
        // Without --vale a null pointer is passed and the address is checked without the devices
        // of an ini file.
        if (const std::string why = yantAddressConflict(int(a), vale.empty() ? nullptr : &image); !why.empty()) {
            c.err = why + "\nNothing was sent to Quelta.\n";
            return 2;
        }
    }
    if (!connect(c)) return 1;
    TUsb& usb = c.link.usb();
    if (address) {
        // A write goes on into the same read as a plain "address", so the value printed is the one
        // the controller returns.
        if (n == 2) {
            if (!ok(writeYantAddress(usb, uint8_t(a)))) {
                c.err = "Failed to send Yant I2C address to Quelta\n";
                return 1;
            }
            c.out += "Yant I2C address send to Quelta / Yant\n Please reboot Quelta\n";
        }
        uint8_t back = 0;
        if (!ok(readYantAddress(usb, back))) {
            c.err = "Failed to read Yant I2C address from Quelta 24LC512 EEPROM\n";
            return 1;
        }
        c.out += "Yant I2C address: " + std::to_string(back) + " (hex " + hexLabel(back) + ")\n";
        if (back > YantAddressMax) {
            // Shown as read, and said to be wrong.
            c.err = "Read from Quelta: " + yantAddressConflict(back) + "\n";
            return 1;
        }
        return 0;
    }
    if (n == 3) {
        if (!ok(writeUserSigRowByte(usb, int(idx), uint8_t(val)))) {
            c.err = "Failed to send User Sig Row byte to Quelta > Yant\n";
            return 1;
        }
        c.out += "User Sig Row byte " + std::to_string(idx) + " sent Quelta > Yant\n";
        // Waits for the byte to be stored before the whole row is read; both forms of the command
        // then print all the bytes of the row.
        appClock().pause(SigRowWriteSettleMs);
    }
    std::array<uint8_t, 16> row{};
    if (!ok(readUserSigRow(usb, row))) {
        c.err = "Failed to read Yant Xmega User Sig Row bytes from Quelta\n";
        return 1;
    }
    for (int i = 0; i < UserSigRowBytes; ++i) c.out += sigRowLine(i, row[size_t(i)]) + "\n";
    return 0;
}

// ---- flash ---------------------------------------------------------------------

int verbFlash(CliContext& c)
{
    if (c.args.size() != 1) {
        c.err = "usage: tarvik-cli flash FILE\n";
        return 2;
    }
    std::vector<uint8_t> image;
    // The file is loaded and checked before connecting, so a bad file never reaches the display.
    const std::string error = loadFlashFile(c.args[0], image);
    if (!error.empty()) {
        c.err = error + "\n";
        return 1;
    }
    if (!connect(c)) return 1;
    uint32_t lastProgress = 0;
    // Runs in the calling thread until it is finished. Only the latest byte count is kept, and it
    // is printed just for a transfer that broke off at a chunk.
    const FlashResult r = programFlash(c.link.usb(), image, [&](uint32_t sent) { lastProgress = sent; });
    const std::string warning = flashWarningText(r);
    if (!warning.empty()) {
        c.err = warning + "\n";
        return 1;
    }
    if (r.status == FlashStatus::ChunkFailed) c.out += flashProgressText(lastProgress) + "\n";
    c.out += flashReportText(r) + "\n";
    c.out += flashChecksumSentText(r) + "\n";
    if (r.status == FlashStatus::Sent) c.out += flashChecksumBackText(r) + "\n";
    // The exit code depends on matches(), not on the status alone: a complete transfer with
    // different checksums also ends with 1, and the status only picks the message.
    if (!r.matches()) {
        c.err += r.status == FlashStatus::Sent ? "The checksums differ.\n" : "The transfer failed.\n";
        return 1;
    }
    return 0;
}

// ---- ports ---------------------------------------------------------------------

// The boxes as the window shows them: bit 7 to bit 0, 1 checked, 0 clear, - no box.
std::string portsBoxesText(const PortBytes& b)
{
    std::string out;
    for (size_t p = 0; p < b.size(); ++p) {
        // The port table and the bytes are indexed alike. With boxes 0x0F and a byte of 0x05 the
        // line reads "----0101": the upper four bits have no box, the lower four show their state
        // from bit 3 down.
        const PortInfo& info = portTable()[p];
        out += std::string("PORT ") + info.letter + "  ";
        for (int bit = 7; bit >= 0; --bit)
            out += (info.boxes & (1 << bit)) ? ((b[p] & (1 << bit)) ? '1' : '0') : '-';
        out += "\n";
    }
    return out;
}

int verbPorts(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    PortBytes ports{};
    bool good = sub == "read" && c.args.size() == 1;
    if (sub == "write" && c.args.size() >= 2) {
        std::string joined;
        // Joined with blanks, so eleven separate arguments and one quoted string of eleven bytes
        // give parsePortsHex the same kind of text.
        for (size_t i = 1; i < c.args.size(); ++i) joined += c.args[i] + " ";
        good = parsePortsHex(joined, ports);
    }
    if (!good) {
        c.err = "usage: tarvik-cli ports read | ports write HEX HEX ... (eleven bytes, ports A-L)\n";
        return 2;
    }
    if (!connect(c)) return 1;
    if (sub == "write") {
        // The two failures are kept apart: either the request was not accepted, or it was and the
        // data after it did not get through.
        const XferResult r = writePorts(c.link.usb(), ports);
        if (r == XferResult::CommandFailed) {
            c.err = "Failed to send port data request\n";
            return 1;
        }
        if (r == XferResult::BlockFailed) {
            c.err = "Failed to write port data\n";
            return 1;
        }
        c.out += "Display to PORTx\n" + portsBoxesText(portsMasked(ports));
        // Both commands wait this long before they return success, so whatever runs next starts
        // after the settling time.
        appClock().pause(PortSettleMs);
        return 0;
    }
    const XferResult r = readPorts(c.link.usb(), ports);
    if (!ok(r)) {
        c.err = r == XferResult::CommandFailed ? "Failed to send port data request\n"
                                               : "Failed to read port data\n";
        return 1;
    }
    c.out += "PINx to display\n" + portsBoxesText(ports) + "bytes: " + portsHexText(ports) + "\n";
    appClock().pause(PortSettleMs);
    return 0;
}

}  // namespace

const std::vector<CliVerbEntry>& hardwareCliVerbs()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each entry holds the verb's name, its function and its help text.
    static const std::vector<CliVerbEntry> verbs = {
        {"hw", verbHw, "hw show | set FIELD VALUE   the controller's hardware settings"},
        {"rtc", verbRtc,
         "rtc show | set 'YYYY-MM-DD hh:mm:ss' | set-utc | fout N | atr PF | aging PPM | offset HOURS"
         "  the real-time clock"},
        {"yant", verbYant, "yant address [N] [--vale DIR] | sigrow [INDEX VALUE]   the Yant display adapter"},
        {"flash", verbFlash, "flash FILE           program the TFT display's flash from a *.DF file"},
        {"ports", verbPorts, "ports read | write HEX x 11   the port diagnostic (ports A-L)"},
    };
    return verbs;
}

}  // namespace tarvik
