#pragma once
// The browser's access code (the password dialog's check). It is published to the
// builders, so it guards little; still it is never kept in the clear: the settings hold
// a salted PBKDF2-SHA256 digest ("pbkdf2-sha256$ITERATIONS$SALT$HASH", hex), which
// tarvik-cli writes from the code typed once. No widgets.
#include <QString>
#include <string>

namespace tarvik {

class SettingsStore;

inline constexpr int AccessCodeIterations = 100000;

std::string makeAccessCodeDigest(const QString& code, int iterations = AccessCodeIterations);
// Exact and case-sensitive, as typed; false for an empty or damaged digest.
bool accessCodeMatches(const std::string& digest, const QString& typed);

std::string readAccessCodeDigest(const SettingsStore& s);
// Kept as a secret too (the file is its owner's alone before it is written).
bool writeAccessCodeDigest(SettingsStore& s, const std::string& digest);

}  // namespace tarvik
