#pragma once
// One client's conversation: its bytes cut into lines, each line parsed, run by CatRig
// and answered in order, one command at a time (a client waits for its answer before
// the next line is taken, as rigctl's clients do). Plain C++; the server gives it the
// socket's write and close.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cat/cat_rig.h"
#include "cat/rigctl_protocol.h"

namespace tarvik {

class CatSession {
public:
    // Lines that may wait behind a command still running; a client past it sends
    // without reading its answers.
    static constexpr size_t MaxWaitingLines = 32;

    struct Io {
        std::function<void(const std::string&)> write;
        // The connection is to end, for this reason (for the server's log).
        std::function<void(const std::string& reason)> close;
        // A PTT command of this client was carried out: true keyed the transmitter,
        // false went back to receive (may be empty).
        std::function<void(bool transmit)> ptt;
    };

    CatSession(CatRig& rig, CatRights rights, Io io);
    ~CatSession();
    CatSession(const CatSession&) = delete;
    CatSession& operator=(const CatSession&) = delete;

    void received(std::string_view bytes);

    bool closed() const { return closed_; }
    uint64_t commands() const { return commands_; }
    // The last command line, made safe to show.
    const std::string& lastCommand() const { return last_; }
    const CatRights& rights() const { return rights_; }
    void setRights(const CatRights& r) { rights_ = r; }

private:
    void pump();
    void handle(const std::string& line);
    void end(const std::string& reason);

    CatRig& rig_;
    CatRights rights_;
    Io io_;
    LineReader reader_;
    std::deque<std::string> lines_;
    bool busy_ = false;
    bool pumping_ = false;
    bool closed_ = false;
    uint64_t commands_ = 0;
    std::string last_;
    // Answers that arrive after this session has gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarvik
