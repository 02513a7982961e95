#pragma once
// The user's settings: program-wide values, window coordinates and debug-window
// options in the platform's settings store (the registry key
// "Software\morvanta\Tarvik" on Windows, one group per section, every value text),
// and the DSP file choices in kvx.ini in the Vale folder.
#include <memory>
#include <string>

class QSettings;

namespace tarvik {

class SettingsStore {
public:
    // The native store of the given application name ("Tarvik", or the simulated
    // profile's own name).
    static std::unique_ptr<SettingsStore> native(const std::string& application);
    // A store in one file (tests, portable use).
    static std::unique_ptr<SettingsStore> file(const std::string& path);
    explicit SettingsStore(std::unique_ptr<QSettings> s);
    ~SettingsStore();

    // Opens the key, creating it when missing; false when it can be neither.
    bool EnsureRegistryKey();

    std::string readString(const std::string& section, const std::string& name,
                           const std::string& def) const;
    int readInt(const std::string& section, const std::string& name, int def) const;
    void writeString(const std::string& section, const std::string& name, const std::string& v);
    void writeInt(const std::string& section, const std::string& name, int v);
    bool contains(const std::string& section, const std::string& name) const;
    void sync();
    // Makes the store's file readable and writable by its owner alone before a secret is
    // written into it: a missing file is created empty with those rights, an existing
    // one is restricted, and every later write keeps them (the file is replaced by a
    // temporary that takes the rights of the file it replaces). False when the file can
    // be neither created nor restricted.
    bool keepPrivate();
    // A secret value: the file is made owner-only first, then the value is written out.
    // False when the file could not be made private (nothing is written then).
    bool writeSecret(const std::string& section, const std::string& name, const std::string& v);

private:
    std::unique_ptr<QSettings> s_;
};

struct RegIniData_type {
    std::string ValeFolder;
    int DspTelemetry = 0;
    std::string ComPort;
    std::string FwdCalFile;
    std::string RefCalFile;
    std::string TftFlashFile;
    int MainFormLeft = 0, MainFormTop = 0, MainFormWidth = 0, MainFormHeight = 0;
    int WebFormLeft = 0, WebFormTop = 0, WebFormWidth = 0, WebFormHeight = 0;
    int CalFormTop = 0, CalFormLeft = 0;
    int SummFormTop = 0, SummFormLeft = 0, SummFormHeight = 0, SummFormWidth = 0;
    bool PrintInColor = true;
    std::string SummaryExportFolder;
    std::string SummaryExportFile;
    std::string SummaryExportBefore;
    std::string SummaryExportAfter;
};

struct DebugFormData_type {
    int DebugIdColWidthA = 25;
    int DebugVarNameColWidthA = 95;
    int DebugVarNameColWidthB = 56;
    int DebugSplitterPosition = 360;
    bool DebugAutoPorts = false;
    bool DebugAutoVars = false;
    int DebugRefresh = 20;
    bool DebugViewVars = true;
    bool DebugViewPorts = true;
};

struct KvxIniData_type {
    std::string DspFile;
    std::string ParamsFile;
};

// Folders whose documented defaults are Windows places, mapped to this platform's.
struct PlatformPlaces {
    std::string defaultValeFolder;     // "C:\Quelta" on Windows, ~/Quelta elsewhere
    std::string programDataFolder;     // holds "Caldata" and "Temp"
    std::string defaultExportFolder;   // "C:\" on Windows, the home folder elsewhere
    std::string errorLogFile;
    static PlatformPlaces current();
};

// Joins a folder and a name with the platform's separator, adding one only when the
// folder does not already end with a separator.
std::string joinPath(const std::string& folder, const std::string& name);

void ReadMainSettings(const SettingsStore& s, RegIniData_type& d, const PlatformPlaces& places);
void WriteMainSettings(SettingsStore& s, const RegIniData_type& d);

// Screen clamping: each read applies it and writes corrections back at once.
void ReadMainFormCoords(SettingsStore& s, RegIniData_type& d, int screenW, int screenH);
void WriteMainFormCoords(SettingsStore& s, const RegIniData_type& d);
// The main window's clamping alone; true when it changed something.
bool ClampMainFormCoords(RegIniData_type& d, int screenW, int screenH);
void ReadWebFormCoords(SettingsStore& s, RegIniData_type& d, int screenW, int screenH);
void WriteWebFormCoords(SettingsStore& s, const RegIniData_type& d);
void ReadCalFormCoords(SettingsStore& s, RegIniData_type& d, int screenW, int screenH);
void WriteCalFormCoords(SettingsStore& s, const RegIniData_type& d);

void ReadDebugLayout(const SettingsStore& s, DebugFormData_type& d);
void WriteDebugLayout(SettingsStore& s, const DebugFormData_type& d);
void ReadDebugOptions(const SettingsStore& s, DebugFormData_type& d);
void WriteDebugOptions(SettingsStore& s, const DebugFormData_type& d);

std::string kvxIniPath(const std::string& valeFolder);
// A missing kvx.ini gives the defaults. One that cannot be read (not a regular file,
// over IniFileMax, unreadable) gives the defaults too, but false and the reason.
bool ReadKvxIni(const std::string& valeFolder, KvxIniData_type& d, std::string* error = nullptr);
// Keeps the file's other lines; refuses (false, reason) to replace a kvx.ini that
// exists but cannot be read, since its other lines would be lost.
bool WriteKvxIni(const std::string& valeFolder, const KvxIniData_type& d,
                 std::string* error = nullptr);

}  // namespace tarvik
