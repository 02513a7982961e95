/*
 * Passes device calls on to an inner backend and logs them to a text file as they happen. The
 * forwarding methods share one pattern: call the inner backend, give its status and results to
 * line(), then return that same status, so the caller sees what the backend answered. The wrapped
 * backend and the clock are held by reference and must outlive this object, which owns only the
 * file.
 */
#include "link/wire_trace.h"

#include "common/clock.h"

namespace tarvik {

WireTrace::WireTrace(DeviceBackend& inner, Clock& clock, const std::string& path)
    : inner_(inner), clock_(clock), file_(std::fopen(path.c_str(), "w"))
{
}

WireTrace::~WireTrace()
{
    if (file_) std::fclose(file_);
}

// Text needs a leading '$', a closing NUL and printable ASCII between them: bytes 24 41 00 give
// "$A", while 24 41 without the NUL give "24 41".
std::string WireTrace::describe(const uint8_t* data, uint32_t n)
{
    if (n >= 2 && data[n - 1] == 0 && data[0] == '$') {
        bool text = true;
        for (uint32_t i = 0; i + 1 < n; ++i)
            if (data[i] < 0x20 || data[i] > 0x7E) text = false;
        if (text) return std::string(reinterpret_cast<const char*>(data), n - 1);
    }
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    s.reserve(n * 3);
    for (uint32_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += hex[data[i] >> 4];
        s += hex[data[i] & 15];
    }
    return s;
}

// For forwarded calls the time is taken after the device has answered. A zero status is left out:
// "read 64", status 4 and detail "0" at 1200 ms give "1200 read 64 status=4 0".
void WireTrace::line(const std::string& op, int status, const std::string& detail)
{
    // With no file the line is dropped, but the device call it describes has still been made.
    if (!file_) return;
    std::fprintf(file_, "%lld %s%s%s%s\n", static_cast<long long>(clock_.nowMs()), op.c_str(),
                 status ? " status=" : "", status ? std::to_string(status).c_str() : "",
                 detail.empty() ? "" : (" " + detail).c_str());
    // Flushed line by line, so the trace is complete up to the last operation if the program dies.
    std::fflush(file_);
}

int WireTrace::listCount(uint32_t& count)
{
    int st = inner_.listCount(count);
    line("list-count", st, std::to_string(count));
    return st;
}

int WireTrace::listDescription(uint32_t index, std::string& text)
{
    int st = inner_.listDescription(index, text);
    line("list-description", st, std::to_string(index) + " " + text);
    return st;
}

int WireTrace::listSerial(uint32_t index, std::string& text)
{
    int st = inner_.listSerial(index, text);
    line("list-serial", st, std::to_string(index) + " " + text);
    return st;
}

int WireTrace::openBySerial(const std::string& serial)
{
    int st = inner_.openBySerial(serial);
    line("open", st, serial);
    return st;
}

int WireTrace::close()
{
    int st = inner_.close();
    line("close", st, "");
    return st;
}

int WireTrace::reset()
{
    int st = inner_.reset();
    line("reset", st, "");
    return st;
}

int WireTrace::purgeRx()
{
    int st = inner_.purgeRx();
    line("purge", st, "");
    return st;
}

int WireTrace::setTimeouts(uint32_t readMs, uint32_t writeMs)
{
    int st = inner_.setTimeouts(readMs, writeMs);
    line("timeouts", st, std::to_string(readMs) + " " + std::to_string(writeMs));
    return st;
}

int WireTrace::queueStatus(uint32_t& rxBytes)
{
    int st = inner_.queueStatus(rxBytes);
    line("queue-status", st, std::to_string(rxBytes));
    return st;
}

int WireTrace::write(const uint8_t* data, uint32_t n, uint32_t& written)
{
    int st = inner_.write(data, n, written);
    // Shows the bytes the backend reported as written, which can be fewer than the n asked for.
    line("write", st, describe(data, written));
    return st;
}

int WireTrace::read(uint8_t* data, uint32_t n, uint32_t& got)
{
    int st = inner_.read(data, n, got);
    line("read " + std::to_string(n), st, std::to_string(got) + (got ? ": " + describe(data, got) : ""));
    return st;
}

int WireTrace::drain()
{
    int st = inner_.drain();
    line("drain", st, "");
    return st;
}

void WireTrace::note(const std::string& text)
{
    line("note", 0, text);
    inner_.note(text);
}

}  // namespace tarvik
