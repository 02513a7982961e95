#include "update/release_signature.h"

#include <QByteArray>
#include <QFileInfo>
#include <sodium.h>

#include <cstdio>
#include <cstring>

#include "common/file_io.h"
#include "common/ini_file.h"

namespace tarvik {

namespace {

bool initSodium() { return sodium_init() >= 0; }

std::optional<QByteArray> readAll(const std::string& path, int64_t limit)
{
    std::string data;
    if (!readFileCapped(path, size_t(limit), data).ok()) return std::nullopt;
    QByteArray bytes = QByteArray::fromStdString(data);
    // It may be a secret key: no second copy stays behind.
    sodium_memzero(data.data(), data.size());
    return bytes;
}

std::optional<QByteArray> strictBase64(const QByteArray& text)
{
    auto r = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    return *r;
}

// The 32-byte seed of a secret key file: base64 of the seed, or an OpenSSL PEM whose
// PKCS#8 body for Ed25519 is 48 bytes ending with the seed.
bool readSeed(const std::string& path, unsigned char seed[crypto_sign_SEEDBYTES], std::string& err)
{
    auto text = readAll(path, MaxKeyFileBytes);
    if (!text) {
        err = "Cannot read the secret key file " + path;
        return false;
    }
    QByteArray body = *text;
    const QByteArray pemBegin = "-----BEGIN PRIVATE KEY-----";
    const QByteArray pemEnd = "-----END PRIVATE KEY-----";
    const bool pem = body.contains(pemBegin);
    if (pem) {
        const qsizetype b = body.indexOf(pemBegin) + pemBegin.size();
        const qsizetype e = body.indexOf(pemEnd, b);
        body = body.mid(b, e < 0 ? -1 : e - b).replace('\n', "").replace('\r', "");
    }
    auto raw = strictBase64(body);
    const qsizetype want = pem ? 48 : qsizetype(crypto_sign_SEEDBYTES);
    if (!raw || raw->size() != want) {
        err = "The secret key file " + path + " holds no Ed25519 secret key";
        return false;
    }
    std::memcpy(seed, raw->constData() + (raw->size() - crypto_sign_SEEDBYTES), crypto_sign_SEEDBYTES);
    sodium_memzero(raw->data(), size_t(raw->size()));
    return true;
}

// The key pair of a secret key file (the seed does not outlive the call).
bool keyPairOf(const std::string& secretKeyFile, unsigned char pk[crypto_sign_PUBLICKEYBYTES],
               unsigned char sk[crypto_sign_SECRETKEYBYTES], std::string& err)
{
    if (!initSodium()) {
        err = "The signature library cannot start";
        return false;
    }
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (!readSeed(secretKeyFile, seed, err)) return false;
    crypto_sign_seed_keypair(pk, sk, seed);
    sodium_memzero(seed, sizeof seed);
    return true;
}

std::string base64(const unsigned char* p, size_t n)
{
    return QByteArray(reinterpret_cast<const char*>(p), qsizetype(n)).toBase64().toStdString();
}

}  // namespace

std::optional<ReleasePublicKey> parseReleasePublicKey(const std::string& text)
{
    auto raw = strictBase64(QByteArray::fromStdString(text));
    // 32 raw bytes, or the 44-byte SubjectPublicKeyInfo of an Ed25519 key.
    static const unsigned char spkiPrefix[12] = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03,
                                                 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
    if (!raw) return std::nullopt;
    ReleasePublicKey k;
    if (raw->size() == 32) {
        std::memcpy(k.data(), raw->constData(), 32);
    } else if (raw->size() == 44 && std::memcmp(raw->constData(), spkiPrefix, 12) == 0) {
        std::memcpy(k.data(), raw->constData() + 12, 32);
    } else {
        return std::nullopt;
    }
    return k;
}

SignatureCheck verifyRelease(const std::string& file, const std::string& signatureFile,
                             const std::string& publicKey)
{
    if (!parseReleasePublicKey(publicKey)) return SignatureCheck::BadKey;
    auto data = readAll(file, MaxSignedFileBytes);
    if (!data) return SignatureCheck::NoFile;
    // Never more than a signature's bytes are read of what claims to be one.
    std::string sig;
    if (!readFileCapped(signatureFile, crypto_sign_BYTES, sig).ok()) return SignatureCheck::NoSignature;
    return verifySignature(data->toStdString(), sig, publicKey);
}

SignatureCheck verifySignature(const std::string& data, const std::string& signature, const std::string& publicKey)
{
    auto key = parseReleasePublicKey(publicKey);
    if (!key || !initSodium()) return SignatureCheck::BadKey;
    if (signature.size() != crypto_sign_BYTES) return SignatureCheck::NoSignature;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                               key->data());
    return rc == 0 ? SignatureCheck::Ok : SignatureCheck::BadSignature;
}

namespace {
constexpr const char* ManifestSection = "TarvikRelease";

bool isHex64(const std::string& s)
{
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string hex(const unsigned char* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
}  // namespace

std::string formatReleaseManifest(const ReleaseManifest& m)
{
    return std::string("[") + ManifestSection + "]\n" + "version=" + m.version + "\n" + "file=" + m.file + "\n" +
           "size=" + std::to_string(m.size) + "\n" + "sha256=" + m.sha256 + "\n";
}

std::optional<ReleaseManifest> parseReleaseManifest(const std::string& text, std::string* why)
{
    auto fail = [why](const std::string& w) {
        if (why) *why = w;
        return std::nullopt;
    };
    IniFile ini;
    ini.setText(text);
    ReleaseManifest m;
    m.version = ini.value(ManifestSection, "version");
    m.file = ini.value(ManifestSection, "file");
    const std::string size = ini.value(ManifestSection, "size");
    m.sha256 = ini.value(ManifestSection, "sha256");
    if (m.version.empty()) return fail("it names no version");
    for (char c : m.version)
        if (static_cast<unsigned char>(c) < 0x20) return fail("its version is not text");
    if (m.file.empty() || m.file.find_first_of("/\\") != std::string::npos || m.file == "." || m.file == "..")
        return fail("it names no setup program");
    if (size.empty() || size.size() > 15 || size.find_first_not_of("0123456789") != std::string::npos ||
        std::stoll(size) <= 0)
        return fail("it gives no size");
    m.size = std::stoll(size);
    if (!isHex64(m.sha256)) return fail("it gives no SHA-256");
    return m;
}

ManifestCheck verifyManifest(const std::string& manifestText, const std::string& signature,
                             const std::string& publicKey, ReleaseManifest& out, std::string* why)
{
    switch (verifySignature(manifestText, signature, publicKey)) {
    case SignatureCheck::Ok: break;
    case SignatureCheck::BadKey: return ManifestCheck::BadKey;
    case SignatureCheck::NoSignature:
    case SignatureCheck::NoFile: return ManifestCheck::NoSignature;
    case SignatureCheck::BadSignature: return ManifestCheck::BadSignature;
    }
    auto m = parseReleaseManifest(manifestText, why);
    if (!m) return ManifestCheck::Malformed;
    out = *m;
    return ManifestCheck::Ok;
}

std::optional<std::string> sha256OfFile(const std::string& path)
{
    if (!initSodium()) return std::nullopt;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    crypto_hash_sha256_state st;
    crypto_hash_sha256_init(&st);
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) crypto_hash_sha256_update(&st, buf, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&st, digest);
    return hex(digest, sizeof digest);
}

SetupCheck checkSetupProgram(const std::string& path, const std::string& remoteName, const ReleaseManifest& m)
{
    if (remoteName != m.file) return SetupCheck::WrongName;
    QFileInfo info(QString::fromStdString(path));
    if (!info.isFile()) return SetupCheck::NoFile;
    if (info.size() != m.size) return SetupCheck::WrongSize;
    const auto digest = sha256OfFile(path);
    if (!digest) return SetupCheck::NoFile;
    return *digest == m.sha256 ? SetupCheck::Ok : SetupCheck::WrongDigest;
}

bool makeReleaseManifest(const std::string& setupFile, const std::string& version,
                         const std::string& secretKeyFile, const std::string& manifestPath, std::string& err)
{
    ReleaseManifest m;
    m.version = version;
    m.file = QFileInfo(QString::fromStdString(setupFile)).fileName().toStdString();
    m.size = QFileInfo(QString::fromStdString(setupFile)).size();
    const auto digest = sha256OfFile(setupFile);
    if (!digest || !QFileInfo(QString::fromStdString(setupFile)).isFile()) {
        err = "Cannot read " + setupFile;
        return false;
    }
    m.sha256 = *digest;
    std::string why;
    if (!parseReleaseManifest(formatReleaseManifest(m), &why)) {
        err = "The manifest would not be one: " + why;
        return false;
    }
    // The key is read (and checked) before anything is written.
    std::string pub;
    if (!releasePublicKeyOf(secretKeyFile, pub, err)) return false;
    if (!writeFileAtomically(manifestPath, formatReleaseManifest(m))) {
        err = "Cannot write " + manifestPath;
        return false;
    }
    return signRelease(manifestPath, secretKeyFile, signatureName(manifestPath), err);
}

void makeReleaseKeyPair(std::string& secretBase64, std::string& publicBase64)
{
    initSodium();
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    unsigned char seed[crypto_sign_SEEDBYTES];
    crypto_sign_keypair(pk, sk);
    crypto_sign_ed25519_sk_to_seed(seed, sk);
    secretBase64 = base64(seed, sizeof seed);
    publicBase64 = base64(pk, sizeof pk);
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(seed, sizeof seed);
}

bool releasePublicKeyOf(const std::string& secretKeyFile, std::string& publicBase64, std::string& err)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (!keyPairOf(secretKeyFile, pk, sk, err)) return false;
    publicBase64 = base64(pk, sizeof pk);
    sodium_memzero(sk, sizeof sk);
    return true;
}

bool signRelease(const std::string& file, const std::string& secretKeyFile,
                 const std::string& signatureFile, std::string& err)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (!keyPairOf(secretKeyFile, pk, sk, err)) return false;
    auto data = readAll(file, MaxSignedFileBytes);
    if (!data) {
        sodium_memzero(sk, sizeof sk);
        err = "Cannot read " + file;
        return false;
    }
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data->constData()),
                         size_t(data->size()), sk);
    sodium_memzero(sk, sizeof sk);
    if (!writeFileAtomically(signatureFile, std::string(reinterpret_cast<char*>(sig), sizeof sig))) {
        err = "Cannot write " + signatureFile;
        return false;
    }
    return true;
}

}  // namespace tarvik
