/*
 * Models the board as a byte-driven state machine: receive() gathers command text up to a NUL,
 * startCommand() looks up its handler, and the handler's return value says how many data bytes to
 * collect before onData runs. Handlers reply through answer(), which queues bytes with a due time
 * on the shared clock; take() hands them out once that time has passed. The constructor fills the
 * handler table from the command index, and setHandler() or a model's install() can replace
 * entries afterwards. Blocks stored in `written` link "out" commands to the "in" commands that
 * read them back, and they are part of the saved state.
 */
#include "sim/sim_board.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "common/clock.h"
#include "link/command_index.h"

namespace tarvik {

// Bytes 01 02 03 give 6 + 3 = 9. Only the low 16 bits are kept, so a wrap of the 32-bit sum does
// no harm.
uint16_t transferChecksum(const uint8_t* data, size_t n)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += data[i];
    return static_cast<uint16_t>((sum + n) & 0xFFFF);
}

namespace {
// Until a model of its own takes them over, an "in" command answers with what the
// matching "out" command last stored, so a window reads back what it wrote.
const std::map<std::string, std::string>& readBackOf()
{
    // Key is the reading command, value the writing one: "$$$CFG_R" answers with what is stored
    // under "$$$CFG_W".
    static const std::map<std::string, std::string> m = {
        {"$$$CFG_R", "$$$CFG_W"},     {"$$$CFG_P", "$$$CFG_Q"},     {"$$$RTC_R", "$$$RTC_S"},
        {"$$$RTC_Y", "$$$RTC_X"},     {"$$$RTC_D", "$$$RTC_C"},     {"$$$RTC_F", "$$$RTC_E"},
        {"$$$RTC_B", "$$$RTC_A"},     {"$$$CFG_S", "$$$CFG_I"},     {"$$$CFG_T", "$$$CFG_J"},
        {"$$$S_STK_L", "$$$L_STK_L"}, {"$$$S_STK_S", "$$$L_STK_S"}, {"$$$S_STK_C", "$$$L_STK_C"},
        {"$$$S_STK_7", "$$$L_STK_7"}, {"$$$S_STK_8", "$$$L_STK_8"}, {"$$$S_STK_9", "$$$L_STK_9"},
        {"$$$S_STK_0", "$$$L_STK_0"}, {"$$$S_STK_V", "$$$L_STK_V"}, {"$$$S_I2C_D", "$$$L_I2C_D"},
        {"$$$S_I2C_L", "$$$L_I2C_L"}, {"$$$S_I2C_I", "$$$L_I2C_I"}, {"$$$DIA_R", "$$$DIA_W"},
    };
    return m;
}

// Cuts a longer block or pads a shorter one with zeros, so a reply has its exact size whatever was
// stored.
Bytes fitted(Bytes b, size_t n)
{
    b.resize(n, 0);
    return b;
}
}  // namespace

SimBoard::SimBoard(Clock& clock, std::string description, std::string serial,
                   std::string fw)
    : firmware(std::move(fw)), clock_(clock), description_(std::move(description)),
      serial_(std::move(serial))
{
    installDefaults();
}

// Order matters: the loop assigns whole handlers by block kind, then the special commands below it
// overwrite onCommand. Moved before the loop, they would be lost for commands the index also
// lists.
void SimBoard::installDefaults()
{
    for (const CommandInfo& c : commandIndex()) {
        const std::string cmd = c.command;
        Handler h;
        switch (c.kind) {
        case BlockKind::None:
            h.onCommand = [](SimBoard&) { return 0; };
            break;
        case BlockKind::In: {
            const int size = c.inSize;
            // Command and size are captured by value because the handler outlives this loop pass.
            // With nothing stored yet the answer is all zeros.
            h.onCommand = [cmd, size](SimBoard& b) {
                Bytes out(static_cast<size_t>(size), 0);
                auto rb = readBackOf().find(cmd);
                if (rb != readBackOf().end()) {
                    auto w = b.written.find(rb->second);
                    if (w != b.written.end()) out = fitted(w->second, static_cast<size_t>(size));
                }
                b.answer(out);
                return 0;
            };
            break;
        }
        case BlockKind::Out: {
            const int size = c.outSize;
            h.onCommand = [size](SimBoard&) { return size; };
            h.onData = [cmd](SimBoard& b, const Bytes& d) {
                b.written[cmd] = d;
                return 0;
            };
            break;
        }
        case BlockKind::InBlocks: {
            const int size = c.inSize;
            h.onCommand = [size](SimBoard& b) {
                // The six blocks go out as one answer, so they share one latency and shortBy trims
                // only the end of the last: a size of 64 gives 384 bytes.
                b.answer(Bytes(static_cast<size_t>(size) * 6, 0));
                return 0;
            };
            break;
        }
        case BlockKind::Text:
            h.onCommand = [cmd](SimBoard& b) {
                std::string t = cmd == "$$$DBG_V" ? "No variables published\r\n"
                                                  : "No ports published\r\n";
                b.answer(Bytes(t.begin(), t.end()));
                return 0;
            };
            break;
        case BlockKind::Transfer:
            // A two-byte length, high byte first (the flash count is four bytes, low
            // byte first), then the data, answered by the checksum word.
            if (cmd == "$$$CFG_F") {
                h.onCommand = [](SimBoard&) { return 4; };
                h.onData = [cmd](SimBoard& b, const Bytes& d) {
                    // The "#len" entry marks the phase: while it is absent the block is the count,
                    // and once it is present the block is the body.
                    if (b.written.count(cmd + "#len") == 0) {
                        b.written[cmd + "#len"] = d;
                        // The top byte is widened to unsigned before the shift, since a value of
                        // 0x80 or more would not fit a signed int. Bytes 00 10 00 00 give 4096.
                        uint32_t n = d[0] | (d[1] << 8) | (d[2] << 16) | (uint32_t(d[3]) << 24);
                        // The cap of 1 MiB also keeps a huge count from turning into a negative
                        // int, which would end the command.
                        return static_cast<int>(std::min<uint32_t>(n, 1u << 20));
                    }
                    b.written.erase(cmd + "#len");
                    b.written[cmd] = d;
                    uint16_t cs = transferChecksum(d.data(), d.size());
                    b.answer({static_cast<uint8_t>(cs >> 8), static_cast<uint8_t>(cs & 0xFF)});
                    return 0;
                };
            } else if (cmd == "$$$DSP_P") {
                // The parameter image is sent without a length; the loader model
                // of the EEPROM takes this over. Until then nothing is collected.
                h.onCommand = [](SimBoard&) { return 0; };
            } else {
                h.onCommand = [](SimBoard&) { return 2; };
                h.onData = [cmd](SimBoard& b, const Bytes& d) {
                    if (b.written.count(cmd + "#len") == 0) {
                        b.written[cmd + "#len"] = d;
                        // High byte first: 01 00 asks for 256 bytes, and the largest possible
                        // request is 65535.
                        return (d[0] << 8) | d[1];
                    }
                    b.written.erase(cmd + "#len");
                    b.written[cmd] = d;
                    uint16_t cs = transferChecksum(d.data(), d.size());
                    b.answer({static_cast<uint8_t>(cs >> 8), static_cast<uint8_t>(cs & 0xFF)});
                    return 0;
                };
            }
            break;
        }
        handlers_[cmd] = std::move(h);
    }
    handlers_["$$$CTL_T"].onCommand = [](SimBoard& b) {
        b.transmitting = true;
        return 0;
    };
    handlers_["$$$CTL_R"].onCommand = [](SimBoard& b) {
        b.transmitting = false;
        return 0;
    };
    // The version reply: "$$TA", the firmware text, NUL-padded to nine bytes.
    handlers_["$$$CFG_Z"].onCommand = [](SimBoard& b) {
        // With firmware "2.07" this is eight characters plus one NUL. Firmware text beyond five
        // characters is cut off.
        std::string v = "$$TA" + b.firmware;
        Bytes out(v.begin(), v.end());
        b.answer(fitted(out, 9));
        return 0;
    };
}

void SimBoard::setHandler(const std::string& command, Handler h) { handlers_[command] = std::move(h); }

void SimBoard::addModel(std::shared_ptr<SimModel> model)
{
    // Installing after the defaults lets the model's handlers take precedence; for the same
    // command, the model added last wins.
    model->install(*this);
    models_.push_back(std::move(model));
}

void SimBoard::startCommand(const std::string& text)
{
    // Unknown commands are logged too, before the lookup.
    commands.push_back(text);
    auto it = handlers_.find(text);
    if (it == handlers_.end() || !it->second.onCommand) return;  // unknown: ignored
    // Set before the handler runs so that it can ask currentCommand(). A result of zero or less
    // clears it again and leaves the board reading text.
    command_ = text;
    expect_ = it->second.onCommand(*this);
    dataIn_.clear();
    if (expect_ <= 0) command_.clear();
}

// State lives in members, so a command or block may be split across calls at any byte. Data blocks
// end by count alone, because a zero byte inside them is ordinary data.
void SimBoard::receive(const uint8_t* data, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t c = data[i];
        if (expect_ > 0) {
            dataIn_.push_back(c);
            if (static_cast<int>(dataIn_.size()) == expect_) {
                auto it = handlers_.find(command_);
                Bytes block;
                // The buffer is emptied and the count zeroed before onData runs, so a follow-up
                // block, such as the body after its length, starts from nothing.
                block.swap(dataIn_);
                expect_ = 0;
                int more = (it != handlers_.end() && it->second.onData)
                               ? it->second.onData(*this, block)
                               : 0;
                if (more > 0)
                    expect_ = more;
                else
                    command_.clear();
            }
            continue;
        }
        // Up to 32 characters are held; a 33rd without a NUL clears the text and is itself
        // dropped.
        if (c == 0) {
            startCommand(textIn_);
            textIn_.clear();
        } else if (textIn_.size() < 32) {
            textIn_.push_back(static_cast<char>(c));
        } else {
            textIn_.clear();  // garbage without a NUL: the board resynchronises
        }
    }
}

void SimBoard::answer(const Bytes& bytes) { answerAfter(bytes, latencyMs); }

void SimBoard::answerAfter(const Bytes& bytes, int latency)
{
    // Faults are applied when an answer is queued, so changing a switch does not alter answers
    // already on their way. The cut comes first: shortBy 3 leaves 6 of 9 bytes, and a cut of the
    // full length or more queues an empty answer.
    if (silent) return;
    Bytes b = bytes;
    if (shortBy > 0) b.resize(b.size() > size_t(shortBy) ? b.size() - size_t(shortBy) : 0);
    if (corrupt && !b.empty()) b[0] ^= 0xFF;
    pending_.push_back({std::move(b), clock_.nowMs() + latency});
}

// Counts without moving anything, so it can look ahead to a future time.
uint32_t SimBoard::availableAt(int64_t t) const
{
    size_t n = rx_.size();
    for (const Pending& p : pending_)
        if (p.readyAt <= t) n += p.bytes.size();
    return static_cast<uint32_t>(n);
}

uint32_t SimBoard::available() const
{
    return availableAt(clock_.nowMs());
}

// Answers already due are skipped, and the rest are searched in queue order.
int64_t SimBoard::nextReadyTime() const
{
    const int64_t now = clock_.nowMs();
    for (const Pending& p : pending_)
        if (p.readyAt > now) return p.readyAt;
    return -1;
}

uint32_t SimBoard::take(uint8_t* dst, uint32_t n)
{
    const int64_t now = clock_.nowMs();
    // Stops at the first answer not yet due, so replies keep their queue order even when a later
    // one has a shorter latency.
    while (!pending_.empty() && pending_.front().readyAt <= now) {
        rx_.insert(rx_.end(), pending_.front().bytes.begin(), pending_.front().bytes.end());
        pending_.pop_front();
    }
    // A read smaller than what is waiting leaves the remainder in rx_ for the next call; with
    // nothing due the result is 0.
    uint32_t got = static_cast<uint32_t>(std::min<size_t>(n, rx_.size()));
    std::copy(rx_.begin(), rx_.begin() + got, dst);
    rx_.erase(rx_.begin(), rx_.begin() + got);
    return got;
}

// Unlike reset(), this leaves a half-received command or block in place.
void SimBoard::purge()
{
    // Only what has arrived is discarded; an answer still on its way arrives later.
    const int64_t now = clock_.nowMs();
    while (!pending_.empty() && pending_.front().readyAt <= now) pending_.pop_front();
    rx_.clear();
}

// Drops the conversation in progress, including answers not yet due. Stored blocks, the transmit
// state, the command log and the fault switches survive.
void SimBoard::reset()
{
    rx_.clear();
    pending_.clear();
    textIn_.clear();
    command_.clear();
    dataIn_.clear();
    expect_ = 0;
}

QJsonObject SimBoard::stateObject() const
{
    QJsonObject root;
    root["description"] = QString::fromStdString(description_);
    root["serial"] = QString::fromStdString(serial_);
    root["firmware"] = QString::fromStdString(firmware);
    root["transmitting"] = transmitting;
    QJsonObject w;
    // Base64 because stored blocks hold arbitrary bytes, which a JSON string cannot carry
    // directly.
    for (const auto& [cmd, bytes] : written)
        w[QString::fromStdString(cmd)] = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                .toBase64());
    root["written"] = w;
    QJsonObject models;
    for (const auto& m : models_) {
        QJsonObject o;
        // Models are keyed by name(), so names must be unique on a board or one state overwrites
        // another.
        m->save(o);
        models[QString::fromLatin1(m->name())] = o;
    }
    root["models"] = models;
    return root;
}

std::string SimBoard::saveState() const
{
    return QJsonDocument(stateObject()).toJson().toStdString();
}

// Missing firmware keeps the current text, but a missing "transmitting" reads as false and missing
// "written" leaves no blocks. Description and serial are saved yet not taken back from the file.
void SimBoard::loadStateObject(const QJsonObject& root)
{
    if (root.contains("firmware")) firmware = root["firmware"].toString().toStdString();
    transmitting = root["transmitting"].toBool();
    written.clear();
    QJsonObject w = root["written"].toObject();
    for (auto it = w.begin(); it != w.end(); ++it) {
        QByteArray b = QByteArray::fromBase64(it.value().toString().toLatin1());
        written[it.key().toStdString()] = Bytes(b.begin(), b.end());
    }
    QJsonObject models = root["models"].toObject();
    for (const auto& m : models_) {
        const QString key = QString::fromLatin1(m->name());
        // A model without an entry keeps its present state; models must be added before loading to
        // receive theirs.
        if (models.contains(key)) m->load(models[key].toObject());
    }
}

bool SimBoard::loadState(const std::string& json)
{
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &err);
    // Parsing is checked before anything is changed, so a false result leaves the board as it was.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
    loadStateObject(doc.object());
    return true;
}

}  // namespace tarvik
