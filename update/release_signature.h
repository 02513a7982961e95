#pragma once
// The setup program's authenticity: a detached Ed25519 signature (64 raw bytes, the
// file "<setup>.sig" beside it on the server) made with the maker's secret key over the
// whole file. The program holds only the public key. Keys are written as base64 of
// the raw 32-byte key; a secret key may also be an OpenSSL Ed25519 PEM file.
#include <array>
#include <optional>
#include <string>

namespace tarvik {

using ReleasePublicKey = std::array<unsigned char, 32>;

enum class SignatureCheck {
    Ok,
    NoFile,        // the setup program cannot be read
    NoSignature,   // no signature file, or not 64 bytes
    BadSignature,  // the file is not what the maker signed
    BadKey,        // the public key setting is not a key
};

// Base64 of the raw key, or of an OpenSSL SubjectPublicKeyInfo (the key is its last 32
// bytes).
std::optional<ReleasePublicKey> parseReleasePublicKey(const std::string& text);

SignatureCheck verifyRelease(const std::string& file, const std::string& signatureFile,
                             const std::string& publicKey);

// A new key pair: the secret seed and the public key, both base64.
void makeReleaseKeyPair(std::string& secretBase64, std::string& publicBase64);

// Signs file with the secret key in secretKeyFile, writing the 64-byte signature to
// signatureFile; on failure returns false with the reason in err.
bool signRelease(const std::string& file, const std::string& secretKeyFile,
                 const std::string& signatureFile, std::string& err);

// The public key (base64) that belongs to a secret key file.
bool releasePublicKeyOf(const std::string& secretKeyFile, std::string& publicBase64,
                        std::string& err);

}  // namespace tarvik
