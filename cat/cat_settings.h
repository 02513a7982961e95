#pragma once
// The CAT server's settings, section "CAT" of the settings store: off until the user
// turns it on, port 4532 (rigctld's), listening on loopback only; clients beyond
// loopback only from the allow-list; PTT from loopback clients, not from others unless
// the user says so.
#include <string>
#include <vector>

namespace tarvik {

class SettingsStore;

struct CatSettings {
    bool Enabled = false;
    int Port = 4532;
    std::string Listen = "127.0.0.1";
    // Addresses ("192.168.1.20") or subnets ("192.168.1.0/24") of clients beyond
    // loopback that may connect.
    std::vector<std::string> AllowList;
    bool AllowPtt = true;         // PTT from CAT at all (loopback clients)
    bool AllowPttRemote = false;  // ... and from allowed clients beyond loopback too
};

CatSettings ReadCatSettings(const SettingsStore& s);
void WriteCatSettings(SettingsStore& s, const CatSettings& d);

// Why an allow-list entry or a listen address cannot be used; empty when it can.
std::string allowEntryProblem(const std::string& entry);
std::string listenAddressProblem(const std::string& address);
// The allow-list as one line each, and back (blank lines and spaces dropped).
std::string allowListText(const std::vector<std::string>& list);
std::vector<std::string> allowListFromText(const std::string& text);

}  // namespace tarvik
