/*
 * Makes a digest from a fresh random salt, and checks a typed code by deriving again with the salt
 * and iteration count read back from the stored text. Both directions go through one derivation,
 * so they agree on hash, text encoding and length.
 */
#include "projects/access_code.h"

#include <QByteArray>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include "core/settings.h"

namespace tarvik {

namespace {

// The length of a SHA-256 result. A stored hash of any other length is refused before the
// comparison loop, which indexes both arrays up to this bound.
constexpr int HashBytes = 32;

QByteArray derive(const QString& code, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt, iterations,
                                              HashBytes);
}

}  // namespace

std::string makeAccessCodeDigest(const QString& code, int iterations)
{
    // Filled as four 32-bit words, so the size has to stay a multiple of 4: with 18 bytes the last
    // two would stay zero.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(derive(code, salt, iterations).toHex()))
        .toStdString();
}

bool accessCodeMatches(const std::string& digest, const QString& typed)
{
    const QStringList parts = QString::fromStdString(digest).split('$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound keeps a damaged count from tying up the caller in a very long derivation.
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || want.size() != HashBytes) return false;
    const QByteArray got = derive(typed, salt, iterations);
    // Every byte compared, whatever the first difference.
    unsigned char diff = 0;
    for (int i = 0; i < HashBytes; ++i) diff |= static_cast<unsigned char>(got[i] ^ want[i]);
    return diff == 0;
}

std::string readAccessCodeDigest(const SettingsStore& s) { return s.readString("Database", "accesscode", ""); }

bool writeAccessCodeDigest(SettingsStore& s, const std::string& digest)
{
    return s.writeSecret("Database", "accesscode", digest);
}

}  // namespace tarvik
