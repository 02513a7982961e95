/*
 * Runs the debug verb of tarvik-cli, which takes a reply either from a file or from the controller
 * and gives it out as text. Both ways produce a DebugReply that goes through report(), which puts
 * the rows in c.out and the explanation in c.err and picks the exit code. That code is 0 for a
 * complete reply that fitted the buffer and 1 for a failed run; wrong arguments give 2.
 */
#include "debug/debug_cli.h"

#include <cstdio>

#include "common/file_io.h"
#include "core/link_context.h"
#include "debug/debug_link.h"
#include "debug/debug_value.h"
#include "link/usb_session.h"

namespace tarvik {

namespace {

// A saved reply is parsed as the monitor would receive it (cut at its buffer), so a
// longer file still says how long it was; past this it is no reply at all.
constexpr size_t DebugReplyFileMaxBytes = 1 << 20;

const char* const DebugUsage = "usage: tarvik-cli debug vars | debug ports | debug parse FILE\n";

// Text longer than width comes back whole, so the value column lines up only because
// debugTableRows has already cut the names to DebugNameWidth.
std::string padded(std::string s, size_t width)
{
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

int report(CliContext& c, const DebugReply& r, bool withId)
{
    const bool rows = r.Outcome == DebugOutcome::Complete || r.Outcome == DebugOutcome::CountMismatch ||
                      r.Outcome == DebugOutcome::Unterminated;
    if (rows) c.out = debugRowsText(r.Rows, withId);
    c.err = debugOutcomeText(r);
    // A cut reply can still be Complete, when its END line lies within the buffer and more bytes
    // follow; it exits with 1 all the same.
    return r.Outcome == DebugOutcome::Complete && !r.Cut ? 0 : 1;
}

}  // namespace

std::string debugRowsText(const std::vector<TVarDataObj>& rows, bool withId)
{
    std::string out;
    for (const DebugTableRow& r : debugTableRows(rows)) {
        std::string line;
        if (withId) {
            char id[16];
            // Six characters for an ID up to 9999: 7 becomes three blanks, the 7 and two blanks.
            // The longest int takes 11 characters, so with two blanks and the final zero at most
            // 14 of the 16 bytes are used.
            std::snprintf(id, sizeof id, "%4d  ", static_cast<int>(r.ID));
            line = id;
        }
        line += padded(r.VARNAME, DebugNameWidth) + "  " +
                debugCellText(debugValueCell(r.VARTYPE, r.SHOWAS, r.VARVALUE));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

std::string debugOutcomeText(const DebugReply& r)
{
    std::string t;
    // The cut is reported apart from the outcome, so a cut reply with no END line in the part that
    // was kept gets both messages.
    if (r.Cut)
        t += "The reply of " + std::to_string(r.Received) + " bytes was longer than the " +
             std::to_string(DebugBufferSize) + "-byte buffer; it was read up to its last complete line within it.\n";
    switch (r.Outcome) {
    case DebugOutcome::Complete: break;
    case DebugOutcome::CountMismatch:
        t += "Count of received items doesn't match checksum.\n";
        break;
    case DebugOutcome::Unterminated:
        t += "The reply has no END line or a broken line end; the rows read before it are listed.\n";
        break;
    case DebugOutcome::ShortReply:
        t += "Short reply: " + std::to_string(r.Received) + " bytes (a complete reply has at least " +
             std::to_string(DebugShortestReply) + ").\n";
        break;
    case DebugOutcome::EmptyQueue:
        t += "Input queue remains empty after 4 seconds.\n";
        break;
    // Does not arise from the verb below: parseDebugReply never sets it, and requestDebugReply is
    // called there without a closing callback.
    case DebugOutcome::Closed: break;
    }
    return t;
}

int verbDebug(CliContext& c)
{
    const std::string sub = c.args.empty() ? "" : c.args[0];
    if (sub == "parse" && c.args.size() == 2) {
        std::string bytes;
        if (!readFileCapped(c.args[1], DebugReplyFileMaxBytes, bytes).ok()) {
            c.err = "Cannot read the reply file " + c.args[1] + "\n";
            return 1;
        }
        return report(c, parseDebugReply(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), true);
    }
    if ((sub == "vars" || sub == "ports") && c.args.size() == 1) {
        if (!c.link.usb().CheckConnection()) {
            c.err = NoControllerFound;
            return 1;
        }
        const bool vars = sub == "vars";
        return report(c, requestDebugReply(c.link.usb(), vars ? DebugVarsCommand : DebugPortsCommand), vars);
    }
    c.err = DebugUsage;
    return 2;
}

const std::vector<CliVerbEntry>& debugCliVerbs()
{
    static const std::vector<CliVerbEntry> verbs = {
        {"debug", verbDebug,
         "debug vars | ports | parse FILE   the controller's published variables or ports"},
    };
    return verbs;
}

}  // namespace tarvik
