#pragma once
// What the update window reads and shows, without widgets: the installed-version
// record, the update control file "tarvik_update.inf", the version comparison, the
// texts of the labels and the progress of a download. The window and
// `tarvik-cli update check` show the same texts through UpdateLabels::from.
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

// The record the setup program writes when it installs a release.
struct InstalledVersion {
    std::string localversion = "0,0,0,0";
    std::string localdescription = "Local version desciption missing";
};

// Reads section "ftpupdate" of an INI-style record file. Where there is no record (a
// program not installed by its setup program) or it lacks a value, the running
// program's own version and description stand in; a value the record holds wins.
InstalledVersion readInstalledVersion(const std::string& recordFile);

// Section "AppUpdate" of the control file; every key defaults to empty.
struct UpdateControl {
    std::string newversion;
    std::string description;
    std::string msga, msgb, msgc;
    std::string msgd, msge, msgf;
    std::string actionmsg;
};

// A missing file or section gives an all-empty control.
UpdateControl readUpdateControl(const std::string& path);
UpdateControl parseUpdateControl(const std::string& text);

// The release on the server is newer when its version text sorts after the installed
// one, character by character by code (so "1,3,0,10" is not newer than "1,3,0,6").
bool isNewerVersion(const std::string& newversion, const std::string& localversion);
// The offered version is older than the installed one, taken part by part as numbers
// ("1,2,0,9" before "1,3,0,6"); false when either is not of the form "a,b,c,d".
bool isOlderVersion(const std::string& offered, const std::string& installed);

// The first report label's two lines after looking for an update.
struct ReportLines {
    std::string line1;
    std::string line2;
};
ReportLines lookReport(const InstalledVersion& installed, const UpdateControl& control);
// The same for the version offered (the signed release's, when there is one).
ReportLines lookReport(const InstalledVersion& installed, const std::string& offeredVersion);

// "The release on the server (V) is older than the installed version (W)...", or empty
// when it is not older.
std::string olderReleaseWarning(const InstalledVersion& installed, const std::string& offeredVersion);

// The line break inside the labels: LF then CR.
inline constexpr const char* LabelBreak = "\n\r";
// s with each LabelBreak as one plain line break.
std::string withPlainBreaks(const std::string& s);

struct UpdateLabels {
    std::string installed;
    std::string available;
    std::string action;
    std::string report1;
    std::string report2;
    std::string report3;
    static UpdateLabels from(const InstalledVersion& installed, const UpdateControl& control,
                             const ReportLines& report);
};

// What a progress notification shows: only at a count above 0 that is an exact
// multiple of 1000, while downloading. An unknown total (0) keeps the bar at 0 %.
struct ProgressView {
    int percent = 0;
    std::string text;  // "n bytes of m bytes"
};
std::optional<ProgressView> progressAt(int64_t count, int64_t total, bool downloading);

}  // namespace tarvik
