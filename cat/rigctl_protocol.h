#pragma once
// The rigctld network protocol on the wire, without any radio behind it: a byte stream
// cut into command lines, a line parsed into command and arguments, and an answer
// written back in the default or the extended response form. Nothing here trusts the
// client: lines are bounded, anything but printable text ends the connection.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvik {

// Hamlib's error codes, answered as "RPRT -n".
namespace rigerr {
constexpr int Ok = 0;
constexpr int Invalid = 1;         // RIG_EINVAL: a bad argument
constexpr int NotImplemented = 4;  // RIG_ENIMPL: a command this server does not offer
constexpr int Timeout = 5;         // RIG_ETIMEOUT: the controller's queue did not serve us in time
constexpr int Io = 6;              // RIG_EIO: the controller is absent or did not answer
constexpr int Protocol = 8;        // RIG_EPROTO: the controller answered something impossible
constexpr int Rejected = 9;        // RIG_ERJCTED: refused (PTT not allowed, not taken)
constexpr int NotAvailable = 11;   // RIG_ENAVAIL: the controller does not offer it
}  // namespace rigerr

// Cuts a byte stream into lines ("\n", an optional "\r" before it dropped).
class LineReader {
public:
    // Longer than any command a rigctl client sends; a client past it is not one.
    static constexpr size_t MaxLine = 512;
    enum class Fault { None, Overlong, Binary };

    // Appends bytes; complete lines go to `lines`. After a fault nothing more is taken.
    Fault feed(std::string_view bytes, std::vector<std::string>& lines);
    // Bytes of a line not yet ended.
    size_t partial() const { return buf_.size(); }

private:
    std::string buf_;
    Fault fault_ = Fault::None;
};

// One command line: "f", "F 14074000", "\set_freq 14074000", "+f", ";\get_mode".
struct RigctlRequest {
    // 0: the default protocol; otherwise the extended response form with this record
    // separator ('\n' for '+', or the punctuation that led the line).
    char separator = 0;
    bool longForm = false;
    std::string command;  // "f", or the long name without its backslash
    std::vector<std::string> args;
    bool extended() const { return separator != 0; }
};

// nullopt for a line with no command (blank, or only a response-form character).
std::optional<RigctlRequest> parseRigctlLine(std::string_view line);

// An answer: values in the order the command defines, each with the key the extended
// form shows (an empty key shows the value alone), and an error code.
struct CatAnswer {
    int error = rigerr::Ok;
    std::vector<std::pair<std::string, std::string>> values;
    static CatAnswer fail(int e) { return {e, {}}; }
    static CatAnswer ok() { return {}; }
};

// The reply text. Default form: the values one per line when there are any and the
// command succeeded (then "RPRT 0" as well when reportAfterValues), else "RPRT n".
// Extended form: "<longName>:" with the arguments echoed, then "Key: value" records,
// then "RPRT n", joined by the separator.
std::string formatRigctlReply(const RigctlRequest& req, std::string_view longName,
                              const CatAnswer& a, bool reportAfterValues = false);

// A client's bytes made safe to show or log: printable ASCII, the rest as \xNN, at
// most maxLen characters of the original.
std::string printableText(std::string_view s, size_t maxLen = 40);

}  // namespace tarvik
