/*
 * Keeps the user's settings in a QSettings store and the DSP file choices in kvx.ini.
 * SettingsStore addresses a value by section and name and holds it as text; the Read and Write
 * functions below move groups of such values between the store and plain structs. A read fills in
 * a default for an absent value, and the window reads also fit the result to the screen size they
 * are given. The writers of whole groups end with a sync, while writeString and writeInt alone
 * leave the flush to the caller or to Qt. kvx.ini goes through IniFile instead and never touches
 * the store.
 */
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "common/ini_file.h"

namespace tarvik {

namespace {
// QSettings takes the slash as a group separator, so "DSP" and "dsptelemetry" become
// "DSP/dsptelemetry": a value inside a group named after its section.
QString key(const std::string& section, const std::string& name)
{
    return QString::fromStdString(section + "/" + name);
}
}  // namespace

// The application name is part of the store's location, so two names give two separate sets of
// settings for the same user.
std::unique_ptr<SettingsStore> SettingsStore::native(const std::string& application)
{
    return std::make_unique<SettingsStore>(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, "morvanta",
        QString::fromStdString(application)));
}

std::unique_ptr<SettingsStore> SettingsStore::file(const std::string& path)
{
    return std::make_unique<SettingsStore>(
        std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat));
}

// Takes ownership of s, which must not be null: the other methods dereference it without a check.
SettingsStore::SettingsStore(std::unique_ptr<QSettings> s) : s_(std::move(s)) {}
// Defined here and not in the header, where QSettings is only declared: unique_ptr needs the
// complete type to delete it.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::EnsureRegistryKey()
{
    if (!s_->isWritable()) return false;
    // A value that marks the key as created; harmless to rewrite.
    if (!s_->contains("Tarvik/created")) s_->setValue("Tarvik/created", "1");
    // setValue only changes the copy in memory. The sync forces the write, so that the status read
    // next covers it.
    s_->sync();
    return s_->status() == QSettings::NoError;
}

// The default stands in only for an absent value; a stored empty text comes back as empty.
std::string SettingsStore::readString(const std::string& section, const std::string& name,
                                      const std::string& def) const
{
    QVariant v = s_->value(key(section, name));
    return v.isValid() ? v.toString().toStdString() : def;
}

// Falls back to def for an absent value and also for text that is not a whole number in int range:
// " 12 " gives 12, while "abc", "1.5" and an empty text give def.
int SettingsStore::readInt(const std::string& section, const std::string& name, int def) const
{
    QVariant v = s_->value(key(section, name));
    if (!v.isValid()) return def;
    bool ok = false;
    int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : def;
}

void SettingsStore::writeString(const std::string& section, const std::string& name,
                                const std::string& v)
{
    s_->setValue(key(section, name), QString::fromStdString(v));
}

// Stored as decimal text, the form readInt parses back.
void SettingsStore::writeInt(const std::string& section, const std::string& name, int v)
{
    s_->setValue(key(section, name), QString::number(v));
}

bool SettingsStore::contains(const std::string& section, const std::string& name) const
{
    return s_->contains(key(section, name));
}

void SettingsStore::sync() { s_->sync(); }

PlatformPlaces PlatformPlaces::current()
{
    PlatformPlaces p;
#ifdef Q_OS_WIN
    p.defaultValeFolder = "C:\\Quelta";
    p.defaultExportFolder = "C:\\";
#else
    p.defaultValeFolder = QDir::home().filePath("Quelta").toStdString();
    p.defaultExportFolder = QDir::homePath().toStdString();
#endif
    // The location Qt returns depends on the organisation and application names set on
    // QCoreApplication, so these must be set before the call. Nothing is created here; the result
    // is only a path.
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // Qt returns an empty string when it can determine no location; the hidden folder in the
    // user's home takes its place.
    if (data.isEmpty()) data = QDir::home().filePath(".tarvik");
    p.programDataFolder = QDir::toNativeSeparators(data).toStdString();
    p.errorLogFile = joinPath(p.programDataFolder, "tarvik_errors.log");
    return p;
}

bool SettingsStore::keepPrivate()
{
#ifdef Q_OS_WIN
    // The registry key is the user's own.
    if (s_->format() == QSettings::NativeFormat) return true;
#endif
    const QString path = s_->fileName();
    // QFile::open does not create folders, so on a first run the file could not be created without
    // this.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(path)) {
        // Created with no rights for anyone else from its first byte: writing the
        // store then replaces it by a temporary made with the same rights.
        QFile f(path);
        // NewOnly makes the open fail if the file has appeared since the check above, so a file
        // made by someone else in between is not taken for ours. f closes at the end of this
        // block, before the rights are set below.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) return false;
    }
    // Needed for a file that was already there, perhaps with wider rights; for one just created it
    // only confirms them.
    return QFile::setPermissions(path, ownerOnly);
}

bool SettingsStore::writeSecret(const std::string& section, const std::string& name, const std::string& v)
{
    // Must come before writeString: once the value is in the store, any sync could put it into a
    // file that others can still read.
    if (!keepPrivate()) return false;
    writeString(section, name, v);
    // Flushes at once, so the returned status tells whether this value reached the store.
    s_->sync();
    return s_->status() == QSettings::NoError;
}

// An empty folder gives the bare name, not a path from the root. Both slash kinds count as a
// closing separator on every platform: "C:\" and "kvx.ini" give "C:\kvx.ini", and "/home/u" and
// "kvx.ini" give "/home/u/kvx.ini" outside Windows.
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
#ifdef Q_OS_WIN
    return folder + "\\" + name;
#else
    return folder + "/" + name;
#endif
}

// Fills the program-wide fields of d and leaves the window coordinates as they are; those have
// their own readers. A default used here is not written to the store, so the key stays absent.
void ReadMainSettings(const SettingsStore& s, RegIniData_type& d, const PlatformPlaces& places)
{
    const std::string caldata = joinPath(places.programDataFolder, "Caldata");
    d.DspTelemetry = s.readInt("DSP", "dsptelemetry", 0);
    d.ValeFolder = s.readString("Vale", "ValeFolder", places.defaultValeFolder);
    d.TftFlashFile = s.readString("Files", "TFTflashFile", "");
#ifdef Q_OS_WIN
    d.ComPort = s.readString("RS232", "Comport", "COM1");
#else
    // "COM1" would open the legacy port /dev/ttyS0 here, which is never the DSP: the
    // user chooses the port.
    d.ComPort = s.readString("RS232", "Comport", "none");
#endif
    d.FwdCalFile = s.readString("Files", "fwdcalfile", joinPath(caldata, "Zembo_default.fwd"));
    d.RefCalFile = s.readString("Files", "refcalfile", joinPath(caldata, "Zembo_default.ref"));
    d.PrintInColor = s.readInt("Display", "PrintInColor", 1) != 0;
    d.SummaryExportFolder =
        s.readString("Summaries", "SummaryExportFolder", places.defaultExportFolder);
    d.SummaryExportFile = s.readString("Summaries", "SummaryExportFile", "TempSummary.rtf");
    d.SummaryExportBefore = s.readString("Summaries", "SummaryExportBefore", "");
    d.SummaryExportAfter = s.readString("Summaries", "SummaryExportAfter", "");
}

void WriteMainSettings(SettingsStore& s, const RegIniData_type& d)
{
    s.writeInt("DSP", "dsptelemetry", d.DspTelemetry);
    s.writeString("Vale", "ValeFolder", d.ValeFolder);
    // The native store compares names with case on this platform: one spelling.
    s.writeString("Files", "TFTflashFile", d.TftFlashFile);
    s.writeString("RS232", "Comport", d.ComPort);
    s.writeString("Files", "fwdcalfile", d.FwdCalFile);
    s.writeString("Files", "refcalfile", d.RefCalFile);
    s.writeString("Summaries", "SummaryExportFolder", d.SummaryExportFolder);
    s.writeString("Summaries", "SummaryExportFile", d.SummaryExportFile);
    s.writeString("Summaries", "SummaryExportBefore", d.SummaryExportBefore);
    s.writeString("Summaries", "SummaryExportAfter", d.SummaryExportAfter);
    s.sync();
}

namespace {
// Main and web windows: kept on screen with a 100-pixel grip, sizes with a margin.
bool clampFrame(int& left, int& top, int& width, int& height, int sw, int sh)
{
    // Position and size are corrected independently. On a 1920 x 1080 screen a left of 1900
    // becomes 1820 and a width of 2000 becomes 1860, but a width of exactly 1920 stays. The result
    // tells the callers whether the stored values need replacing.
    bool changed = false;
    if (left > sw - 100) { left = sw - 100; changed = true; }
    if (top > sh - 100) { top = sh - 100; changed = true; }
    if (height > sh) { height = sh - 60; changed = true; }
    if (width > sw) { width = sw - 60; changed = true; }
    return changed;
}
}  // namespace

bool ClampMainFormCoords(RegIniData_type& d, int sw, int sh)
{
    return clampFrame(d.MainFormLeft, d.MainFormTop, d.MainFormWidth, d.MainFormHeight, sw, sh);
}

void ReadMainFormCoords(SettingsStore& s, RegIniData_type& d, int sw, int sh)
{
    d.MainFormLeft = s.readInt("coordinates", "mainformleft", 30);
    d.MainFormTop = s.readInt("coordinates", "mainformtop", 30);
    d.MainFormWidth = s.readInt("coordinates", "mainformwidth", 400);
    d.MainFormHeight = s.readInt("coordinates", "mainformheight", 300);
    // Writes back only after a correction, so an ordinary start leaves the store alone. The writer
    // does not clamp, so the two cannot call each other in a loop.
    if (clampFrame(d.MainFormLeft, d.MainFormTop, d.MainFormWidth, d.MainFormHeight, sw, sh))
        WriteMainFormCoords(s, d);
}

void WriteMainFormCoords(SettingsStore& s, const RegIniData_type& d)
{
    s.writeInt("coordinates", "mainformleft", d.MainFormLeft);
    s.writeInt("coordinates", "mainformtop", d.MainFormTop);
    s.writeInt("coordinates", "mainformwidth", d.MainFormWidth);
    s.writeInt("coordinates", "mainformheight", d.MainFormHeight);
    s.sync();
}

void ReadWebFormCoords(SettingsStore& s, RegIniData_type& d, int sw, int sh)
{
    d.WebFormLeft = s.readInt("coordinates", "webformleft", 60);
    d.WebFormTop = s.readInt("coordinates", "webformtop", 40);
    d.WebFormWidth = s.readInt("coordinates", "webformwidth", 795);
    d.WebFormHeight = s.readInt("coordinates", "webformheight", 550);
    if (clampFrame(d.WebFormLeft, d.WebFormTop, d.WebFormWidth, d.WebFormHeight, sw, sh))
        WriteWebFormCoords(s, d);
}

void WriteWebFormCoords(SettingsStore& s, const RegIniData_type& d)
{
    s.writeInt("coordinates", "webformleft", d.WebFormLeft);
    s.writeInt("coordinates", "webformtop", d.WebFormTop);
    s.writeInt("coordinates", "webformwidth", d.WebFormWidth);
    s.writeInt("coordinates", "webformheight", d.WebFormHeight);
    s.sync();
}

// Covers two windows: position only for the calibration form, position and size for the summary
// form.
void ReadCalFormCoords(SettingsStore& s, RegIniData_type& d, int sw, int sh)
{
    d.CalFormTop = s.readInt("coordinates", "calformtop", 70);
    d.CalFormLeft = s.readInt("coordinates", "calformleft", 70);
    d.SummFormTop = s.readInt("coordinates", "summformtop", 80);
    d.SummFormLeft = s.readInt("coordinates", "summformleft", 80);
    d.SummFormHeight = s.readInt("coordinates", "summformheight", 939);
    d.SummFormWidth = s.readInt("coordinates", "summformwidth", 702);
    bool changed = false;
    // Captures changed by reference, so that six checks share one flag and at most one write
    // follows.
    auto clampTo = [&changed](int& v, int limit) {
        if (v > limit) { v = limit; changed = true; }
    };
    clampTo(d.CalFormLeft, sw - 100);
    clampTo(d.CalFormTop, sh - 100);
    clampTo(d.SummFormLeft, sw - 100);
    clampTo(d.SummFormTop, sh - 100);
    // Sizes are cut to the full screen here, without the 60-pixel margin clampFrame leaves: on a
    // screen 768 high the default height of 939 becomes 768, and that is written back.
    clampTo(d.SummFormWidth, sw);
    clampTo(d.SummFormHeight, sh);
    if (changed) WriteCalFormCoords(s, d);
}

void WriteCalFormCoords(SettingsStore& s, const RegIniData_type& d)
{
    s.writeInt("coordinates", "calformtop", d.CalFormTop);
    s.writeInt("coordinates", "calformleft", d.CalFormLeft);
    s.writeInt("coordinates", "summformtop", d.SummFormTop);
    s.writeInt("coordinates", "summformleft", d.SummFormLeft);
    s.writeInt("coordinates", "summformheight", d.SummFormHeight);
    s.writeInt("coordinates", "summformwidth", d.SummFormWidth);
    s.sync();
}

// Layout and options share the "DebugForm" section but have separate readers and writers, so
// saving one group leaves the other's stored values and struct fields alone. The defaults match
// the initial values in DebugFormData_type.
void ReadDebugLayout(const SettingsStore& s, DebugFormData_type& d)
{
    d.DebugIdColWidthA = s.readInt("DebugForm", "DebugIdColWidthA", 25);
    d.DebugVarNameColWidthA = s.readInt("DebugForm", "DebugVarNameColWidthA", 95);
    d.DebugVarNameColWidthB = s.readInt("DebugForm", "DebugVarNameColWidthB", 56);
    d.DebugSplitterPosition = s.readInt("DebugForm", "DebugSplitterPosition", 360);
}

void WriteDebugLayout(SettingsStore& s, const DebugFormData_type& d)
{
    s.writeInt("DebugForm", "DebugIdColWidthA", d.DebugIdColWidthA);
    s.writeInt("DebugForm", "DebugVarNameColWidthA", d.DebugVarNameColWidthA);
    s.writeInt("DebugForm", "DebugVarNameColWidthB", d.DebugVarNameColWidthB);
    s.writeInt("DebugForm", "DebugSplitterPosition", d.DebugSplitterPosition);
    s.sync();
}

void ReadDebugOptions(const SettingsStore& s, DebugFormData_type& d)
{
    d.DebugAutoPorts = s.readInt("DebugForm", "DebugAutoPorts", 0) != 0;
    d.DebugAutoVars = s.readInt("DebugForm", "DebugAutoVars", 0) != 0;
    d.DebugRefresh = s.readInt("DebugForm", "DebugRefresh", 20);
    d.DebugViewVars = s.readInt("DebugForm", "DebugViewVars", 1) != 0;
    d.DebugViewPorts = s.readInt("DebugForm", "DebugViewPorts", 1) != 0;
}

// Switches are stored as 1 or 0; the reader takes any number other than 0 as on.
void WriteDebugOptions(SettingsStore& s, const DebugFormData_type& d)
{
    s.writeInt("DebugForm", "DebugAutoPorts", d.DebugAutoPorts ? 1 : 0);
    s.writeInt("DebugForm", "DebugAutoVars", d.DebugAutoVars ? 1 : 0);
    s.writeInt("DebugForm", "DebugRefresh", d.DebugRefresh);
    s.writeInt("DebugForm", "DebugViewVars", d.DebugViewVars ? 1 : 0);
    s.writeInt("DebugForm", "DebugViewPorts", d.DebugViewPorts ? 1 : 0);
    s.sync();
}

std::string kvxIniPath(const std::string& valeFolder) { return joinPath(valeFolder, "kvx.ini"); }

bool ReadKvxIni(const std::string& valeFolder, KvxIniData_type& d, std::string* error)
{
    const std::string path = kvxIniPath(valeFolder);
    IniFile ini;
    // The result is not tested here, because d gets its values either way; lastRead() below tells
    // a missing file from an unreadable one.
    ini.load(path);
    d.DspFile = ini.value("DSP file", "file", "VALE2b1x.kvx");
    d.ParamsFile = ini.value("Params", "file", "User2B2.KVX");
    const FileReadResult& r = ini.lastRead();
    if (r.ok() || r.status == ReadStatus::Missing) return true;
    // error may be null when the caller wants only the result. d is already filled at this point,
    // so a caller that ignores the failure still has file names to work with.
    if (error) *error = describeReadFailure(path, r, IniFileMax);
    return false;
}

bool WriteKvxIni(const std::string& valeFolder, const KvxIniData_type& d, std::string* error)
{
    const std::string path = kvxIniPath(valeFolder);
    IniFile ini;
    // Loading first brings in the lines this function does not set, so that save keeps them. A
    // missing file has none to lose, so the write goes on and creates it; any other failure stops
    // before anything is written.
    if (!ini.load(path) && ini.lastRead().status != ReadStatus::Missing) {
        if (error) *error = describeReadFailure(path, ini.lastRead(), IniFileMax);
        return false;
    }
    // Records the folder the file lies in; ReadKvxIni does not read this entry back.
    ini.setValue("Directory", "path", valeFolder);
    ini.setValue("DSP file", "file", d.DspFile);
    ini.setValue("Params", "file", d.ParamsFile);
    if (ini.save(path)) return true;
    if (error) *error = "Cannot write " + path;
    return false;
}

}  // namespace tarvik
