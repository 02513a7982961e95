/*
 * Loads and stores the CAT server's settings and checks the addresses in them. Reading starts from
 * the struct's defaults and takes a stored port, listen address or allow-list entry only if it is
 * usable. The two problem functions decide that for addresses, and an empty result means good.
 * Writing and the list-to-text conversions check nothing, so a caller with typed input has to run
 * the checks itself.
 */
#include "cat/cat_settings.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "core/settings.h"

namespace tarvik {

namespace {
constexpr const char* Section = "CAT";
}  // namespace

CatSettings ReadCatSettings(const SettingsStore& s)
{
    CatSettings d;
    d.Enabled = s.readInt(Section, "Enabled", 0) != 0;
    const int port = s.readInt(Section, "Port", d.Port);
    // A stored 0 or 70000 leaves the default 4532 in place.
    if (port >= 1 && port <= 65535) d.Port = port;
    const std::string listen = s.readString(Section, "Listen", d.Listen);
    if (listenAddressProblem(listen).empty()) d.Listen = listen;
    // Stored as one comma-separated value; an entry that cannot be used is dropped
    // rather than widening or breaking the list.
    for (const QString& e : QString::fromStdString(s.readString(Section, "AllowList", ""))
                                .split(',', Qt::SkipEmptyParts)) {
        const std::string entry = e.trimmed().toStdString();
        if (!entry.empty() && allowEntryProblem(entry).empty()) d.AllowList.push_back(entry);
    }
    d.AllowPtt = s.readInt(Section, "AllowPtt", 1) != 0;
    d.AllowPttRemote = s.readInt(Section, "AllowPttRemote", 0) != 0;
    return d;
}

void WriteCatSettings(SettingsStore& s, const CatSettings& d)
{
    s.writeInt(Section, "Enabled", d.Enabled ? 1 : 0);
    s.writeInt(Section, "Port", d.Port);
    s.writeString(Section, "Listen", d.Listen);
    std::string list;
    // A comma goes before each entry but the first. An entry must not contain one itself, as
    // reading splits there.
    for (const std::string& e : d.AllowList) list += (list.empty() ? "" : ",") + e;
    s.writeString(Section, "AllowList", list);
    s.writeInt(Section, "AllowPtt", d.AllowPtt ? 1 : 0);
    s.writeInt(Section, "AllowPttRemote", d.AllowPttRemote ? 1 : 0);
    s.sync();
}

std::string allowEntryProblem(const std::string& entry)
{
    const QString e = QString::fromStdString(entry);
    if (e.contains('/')) {
        const auto subnet = QHostAddress::parseSubnet(e);
        if (subnet.first.isNull()) return "\"" + entry + "\" is not an address or a subnet such as 192.168.1.0/24";
        if (subnet.second == 0) return "\"" + entry + "\" would let every address in";
        return {};
    }
    if (QHostAddress(e).isNull()) return "\"" + entry + "\" is not an address or a subnet such as 192.168.1.0/24";
    return {};
}

std::string listenAddressProblem(const std::string& address)
{
    // QHostAddress takes numeric addresses only and looks up no names, so "localhost" is refused.
    if (QHostAddress(QString::fromStdString(address)).isNull())
        return "\"" + address + "\" is not an address to listen on (127.0.0.1 for this computer only, 0.0.0.0 for every network)";
    return {};
}

std::string allowListText(const std::vector<std::string>& list)
{
    std::string t;
    for (const std::string& e : list) t += e + "\n";
    return t;
}

std::vector<std::string> allowListFromText(const std::string& text)
{
    std::vector<std::string> out;
    for (const QString& l : QString::fromStdString(text).split(QRegularExpression("[\\s,]+"), Qt::SkipEmptyParts))
        out.push_back(l.toStdString());
    return out;
}

}  // namespace tarvik
