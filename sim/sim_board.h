#pragma once
// The simulated Quelta board: takes commands as text + NUL, collects the blocks that
// follow, and answers with blocks of the documented sizes after a latency, on the
// same clock the program pauses on. What later windows need (the DSP, the
// transceiver, the EEPROM image) is added as SimModel objects that install their own
// command handlers and keep their own saved state.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QJsonObject;

namespace tarvik {

class Clock;
class SimBoard;

using Bytes = std::vector<uint8_t>;

class SimModel {
public:
    virtual ~SimModel() = default;
    virtual const char* name() const = 0;
    virtual void install(SimBoard& board) = 0;
    virtual void save(QJsonObject& out) const = 0;
    virtual void load(const QJsonObject& in) = 0;
};

class SimBoard {
public:
    // A command handler. onCommand runs when the command text has arrived and returns
    // how many data bytes to collect next (0: the command is complete). onData gets
    // those bytes and may ask for more (a length, then the body).
    struct Handler {
        std::function<int(SimBoard&)> onCommand;
        std::function<int(SimBoard&, const Bytes&)> onData;
    };

    SimBoard(Clock& clock, std::string description, std::string serial,
             std::string firmware = "2.07");

    // Device side, called by the bus.
    void receive(const uint8_t* data, uint32_t n);
    uint32_t available() const;
    // Bytes that will be there by the given time (the answer in progress included).
    uint32_t availableAt(int64_t t) const;
    // When the next answer in progress completes; -1 when none is on its way.
    int64_t nextReadyTime() const;
    uint32_t take(uint8_t* dst, uint32_t n);
    void purge();
    void reset();

    // Queue an answer, complete after the board's latency.
    void answer(const Bytes& bytes);
    void answerAfter(const Bytes& bytes, int latencyMs);

    void setHandler(const std::string& command, Handler h);
    void addModel(std::shared_ptr<SimModel> model);
    template <class T>
    T* model() const
    {
        for (auto& m : models_)
            if (auto* p = dynamic_cast<T*>(m.get())) return p;
        return nullptr;
    }

    // Identity.
    const std::string& description() const { return description_; }
    const std::string& serial() const { return serial_; }
    std::string firmware;

    // Fault switches for tests and demonstrations.
    int latencyMs = 8;       // answers complete this long after the command
    int shortBy = 0;         // drop this many bytes from the end of every answer
    bool corrupt = false;    // flip the first byte of every answer
    bool silent = false;     // answer nothing at all

    // The transceiver's transmit state, switched by "$$$CTL_T" and "$$$CTL_R"; the DSP
    // and transceiver models both read it.
    bool transmitting = false;

    // Every block written after an "out" command, by command (what the board stored).
    std::map<std::string, Bytes> written;
    // Commands in the order received.
    std::vector<std::string> commands;

    // The board's whole state as JSON text, and back (for --sim-state).
    std::string saveState() const;
    bool loadState(const std::string& json);
    QJsonObject stateObject() const;
    void loadStateObject(const QJsonObject& root);

    Clock& clock() { return clock_; }
    const std::string& currentCommand() const { return command_; }

private:
    void startCommand(const std::string& text);
    void installDefaults();

    struct Pending {
        Bytes bytes;
        int64_t readyAt;
    };

    Clock& clock_;
    std::string description_;
    std::string serial_;
    std::map<std::string, Handler> handlers_;
    std::vector<std::shared_ptr<SimModel>> models_;

    Bytes rx_;                 // complete answers waiting to be read
    std::deque<Pending> pending_;
    std::string textIn_;       // command text being received
    std::string command_;      // command whose data is being collected
    Bytes dataIn_;
    int expect_ = 0;
};

// The checksum word the board computes over a transfer: byte sum plus length.
uint16_t transferChecksum(const uint8_t* data, size_t n);

}  // namespace tarvik
