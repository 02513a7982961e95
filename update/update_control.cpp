#include "update/update_control.h"

#include <array>

#include "common/ini_file.h"
#include "core/program_version.h"

namespace tarvik {

InstalledVersion readInstalledVersion(const std::string& recordFile)
{
    InstalledVersion v;
    v.localversion = ProgramVersionRecord;
    v.localdescription = ProgramDescription;
    IniFile ini;
    if (recordFile.empty() || !ini.load(recordFile)) return v;
    v.localversion = ini.value("ftpupdate", "localversion", v.localversion);
    v.localdescription = ini.value("ftpupdate", "localdescription", v.localdescription);
    return v;
}

namespace {
UpdateControl fromIni(const IniFile& ini)
{
    const char* s = "AppUpdate";
    UpdateControl c;
    c.newversion = ini.value(s, "newversion");
    c.description = ini.value(s, "description");
    c.msga = ini.value(s, "msga");
    c.msgb = ini.value(s, "msgb");
    c.msgc = ini.value(s, "msgc");
    c.msgd = ini.value(s, "msgd");
    c.msge = ini.value(s, "msge");
    c.msgf = ini.value(s, "msgf");
    c.actionmsg = ini.value(s, "actionmsg");
    return c;
}
}  // namespace

UpdateControl readUpdateControl(const std::string& path)
{
    IniFile ini;
    ini.load(path);
    return fromIni(ini);
}

UpdateControl parseUpdateControl(const std::string& text)
{
    IniFile ini;
    ini.setText(text);
    return fromIni(ini);
}

bool isNewerVersion(const std::string& newversion, const std::string& localversion)
{
    // std::string compares its characters as unsigned codes: an ordinal comparison.
    return newversion.compare(localversion) > 0;
}

namespace {
std::optional<std::array<unsigned long, 4>> versionNumbers(const std::string& v)
{
    std::array<unsigned long, 4> n{};
    size_t part = 0, digits = 0;
    for (const char c : v) {
        if (c == ',') {
            if (digits == 0 || ++part == n.size()) return std::nullopt;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 9) {
            n[part] = n[part] * 10 + unsigned(c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || part != n.size() - 1) return std::nullopt;
    return n;
}
}  // namespace

bool isOlderVersion(const std::string& offered, const std::string& installed)
{
    const auto a = versionNumbers(offered), b = versionNumbers(installed);
    return a && b && *a < *b;
}

ReportLines lookReport(const InstalledVersion& installed, const UpdateControl& control)
{
    return lookReport(installed, control.newversion);
}

ReportLines lookReport(const InstalledVersion& installed, const std::string& offeredVersion)
{
    if (isNewerVersion(offeredVersion, installed.localversion)) return {};
    return {"You already have the latest version installed.",
            "But the 'Get update' button is enabled for test purposes!!"};
}

std::string olderReleaseWarning(const InstalledVersion& installed, const std::string& offeredVersion)
{
    if (!isOlderVersion(offeredVersion, installed.localversion)) return {};
    return "The release on the server (" + offeredVersion + ") is older than the installed version (" +
           installed.localversion + "): installing it goes back to an older program.";
}

namespace {
std::string joinLines(const std::string& first, const std::string& second,
                      const std::string& third = std::string())
{
    std::string t = first;
    if (!second.empty()) t += LabelBreak + second;
    if (!third.empty()) t += LabelBreak + third;
    return t;
}
}  // namespace

UpdateLabels UpdateLabels::from(const InstalledVersion& installed, const UpdateControl& control,
                                const ReportLines& report)
{
    UpdateLabels l;
    l.installed = installed.localdescription;
    l.available = control.description;
    l.action = control.actionmsg;
    l.report1 = joinLines(report.line1, report.line2);
    l.report2 = joinLines(control.msga, control.msgb, control.msgc);
    l.report3 = joinLines(control.msgd, control.msge, control.msgf);
    return l;
}

std::optional<ProgressView> progressAt(int64_t count, int64_t total, bool downloading)
{
    if (!downloading || count <= 0 || count % 1000 != 0) return std::nullopt;
    ProgressView v;
    v.percent = total > 0 ? int(count * 100 / total) : 0;
    v.text = std::to_string(count) + " bytes of " + std::to_string(total) + " bytes";
    return v;
}

std::string withPlainBreaks(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, LabelBreak) == 0) {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace tarvik
