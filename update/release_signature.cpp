#include "update/release_signature.h"

#include <QByteArray>
#include <QFile>
#include <sodium.h>

#include <cstring>

#include "common/ini_file.h"

namespace tarvik {

namespace {

bool initSodium() { return sodium_init() >= 0; }

std::optional<QByteArray> readAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    return data;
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
    auto text = readAll(path);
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
    auto key = parseReleasePublicKey(publicKey);
    if (!key || !initSodium()) return SignatureCheck::BadKey;
    auto data = readAll(file);
    if (!data) return SignatureCheck::NoFile;
    auto sig = readAll(signatureFile);
    if (!sig || sig->size() != crypto_sign_BYTES) return SignatureCheck::NoSignature;
    const int rc = crypto_sign_verify_detached(
        reinterpret_cast<const unsigned char*>(sig->constData()),
        reinterpret_cast<const unsigned char*>(data->constData()), size_t(data->size()), key->data());
    return rc == 0 ? SignatureCheck::Ok : SignatureCheck::BadSignature;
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
    if (!initSodium()) {
        err = "The signature library cannot start";
        return false;
    }
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (!readSeed(secretKeyFile, seed, err)) return false;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, seed);
    publicBase64 = base64(pk, sizeof pk);
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(seed, sizeof seed);
    return true;
}

bool signRelease(const std::string& file, const std::string& secretKeyFile,
                 const std::string& signatureFile, std::string& err)
{
    if (!initSodium()) {
        err = "The signature library cannot start";
        return false;
    }
    unsigned char seed[crypto_sign_SEEDBYTES];
    if (!readSeed(secretKeyFile, seed, err)) return false;
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_seed_keypair(pk, sk, seed);
    sodium_memzero(seed, sizeof seed);
    auto data = readAll(file);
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
