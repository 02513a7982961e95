/*
 * Runs what a client sends as commands, one at a time and in order. received() cuts the bytes into
 * lines and queues them, pump() takes the front line while no command is running, and handle()
 * gives it to the rig with a callback that writes the reply and pumps again. Once end() has set
 * closed_, further bytes and late answers are ignored.
 */
#include "cat/cat_session.h"

#include <cstdlib>
#include <vector>

#include "cat/cat_commands.h"

namespace tarvik {

CatSession::CatSession(CatRig& rig, CatRights rights, Io io)
    : rig_(rig), rights_(rights), io_(std::move(io))
{
}

CatSession::~CatSession() { *alive_ = false; }

void CatSession::received(std::string_view bytes)
{
    if (closed_) return;
    std::vector<std::string> lines;
    const LineReader::Fault fault = reader_.feed(bytes, lines);
    for (std::string& l : lines) {
        lines_.push_back(std::move(l));
        pump();
        if (closed_) return;
        // Counted after pump(), so the running command is not included: behind it 32 lines may
        // wait, and the 33rd ends the session.
        if (lines_.size() > MaxWaitingLines) return end("too many commands without reading the answers");
    }
    if (fault == LineReader::Fault::Overlong) end("a line too long for a command");
    if (fault == LineReader::Fault::Binary) end("bytes that are not command text");
}

void CatSession::pump()
{
    // Answers given at once come back inside handle(); the loop, not recursion, takes
    // the next line.
    if (pumping_) return;
    pumping_ = true;
    while (!busy_ && !closed_ && !lines_.empty()) {
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        handle(line);
    }
    pumping_ = false;
}

void CatSession::handle(const std::string& line)
{
    const auto req = parseRigctlLine(line);
    if (!req) return;  // a blank line or a comment asks nothing
    ++commands_;
    last_ = printableText(line);
    const CatCommand* cmd = findCatCommand(*req);
    if (!cmd) {
        io_.write(formatRigctlReply(*req, req->command, CatAnswer::fail(rigerr::NotImplemented)));
        return;
    }
    // Set before execute(), which may answer before it returns; set afterwards, it would undo the
    // callback's reset and no later line would run.
    busy_ = true;
    std::weak_ptr<bool> alive = alive_;
    rig_.execute(*cmd, req->args, rights_, [this, alive, r = *req, cmd](const CatAnswer& a) {
        const auto live = alive.lock();
        if (!live || !*live || closed_) return;
        io_.write(formatRigctlReply(r, cmd->longName, a, cmd->reportAfterValues));
        busy_ = false;
        // The rig checked the argument (0 to 3) before it carried the command out.
        if (cmd->op == CatOp::SetPtt && a.error == rigerr::Ok && io_.ptt && !r.args.empty())
            io_.ptt(std::strtol(r.args[0].c_str(), nullptr, 10) != 0);
        if (cmd->op == CatOp::Quit) return end("quit");
        pump();
    });
}

void CatSession::end(const std::string& reason)
{
    if (closed_) return;
    // Set before io_.close(), so a call that comes back here returns at once.
    closed_ = true;
    lines_.clear();
    io_.close(reason);
}

}  // namespace tarvik
