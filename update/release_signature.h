#pragma once
// A release's authenticity. The maker signs a small release manifest (the version, the
// setup program's name, its size and SHA-256) with a detached Ed25519 signature (64 raw
// bytes, "<manifest>.sig"); the manifest travels beside the setup program as
// "<setup>.manifest". The program holds only the public key: it believes the version
// the manifest names, and starts a setup program only when it is byte for byte the one
// the manifest describes. So neither an older signed release passed off as new nor a
// changed control file's version goes unnoticed. Keys are written as base64 of the raw
// 32-byte key; a secret key may also be an OpenSSL Ed25519 PEM file.
#include <array>
#include <cstdint>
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
// The same over bytes in memory (the signature exactly 64 bytes).
SignatureCheck verifySignature(const std::string& data, const std::string& signature, const std::string& publicKey);

// What the maker's signature vouches for.
struct ReleaseManifest {
    std::string version;  // as the installed-version record has it: "1,4,0,0"
    std::string file;     // the setup program's name on the server
    int64_t size = 0;
    std::string sha256;   // lower-case hex
};
// The manifest as a small INI text (section "TarvikRelease"), the form that is signed.
std::string formatReleaseManifest(const ReleaseManifest& m);
// nullopt, with the reason in why, when the text is not a whole manifest.
std::optional<ReleaseManifest> parseReleaseManifest(const std::string& text, std::string* why = nullptr);

inline std::string manifestName(const std::string& setupName) { return setupName + ".manifest"; }
// The detached signature that travels beside a signed file.
inline std::string signatureName(const std::string& file) { return file + ".sig"; }
// Limits of what is fetched for them (a manifest is a few lines).
inline constexpr int64_t MaxManifestBytes = 4096;
inline constexpr int64_t SignatureBytes = 64;
// Limits of the files read whole from disk: a secret key file is a line of base64 or a
// short PEM block; a file signed or verified in memory is at most as large as the
// largest setup program the settings allow by default.
inline constexpr int64_t MaxKeyFileBytes = 64 * 1024;
inline constexpr int64_t MaxSignedFileBytes = int64_t(512) << 20;

enum class ManifestCheck {
    Ok,
    NoSignature,   // none, or not 64 bytes
    BadSignature,  // the manifest is not what the maker signed
    BadKey,        // the public key setting is not a key
    Malformed,     // signed, but not a manifest (a signature over something else)
};
// The signature over the manifest's bytes, then the manifest itself.
ManifestCheck verifyManifest(const std::string& manifestText, const std::string& signature,
                             const std::string& publicKey, ReleaseManifest& out, std::string* why = nullptr);

enum class SetupCheck { Ok, NoFile, WrongName, WrongSize, WrongDigest };
// A downloaded setup program (fetched as remoteName) against the manifest.
SetupCheck checkSetupProgram(const std::string& path, const std::string& remoteName, const ReleaseManifest& m);

// SHA-256 of a file as lower-case hex, read in pieces; nullopt when it cannot be read.
std::optional<std::string> sha256OfFile(const std::string& path);

// Writes the manifest of setupFile (its name, size and SHA-256, and version) to
// manifestPath and the maker's signature of it to manifestPath + ".sig".
bool makeReleaseManifest(const std::string& setupFile, const std::string& version,
                         const std::string& secretKeyFile, const std::string& manifestPath, std::string& err);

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
