/*
 * Builds a simulated bus with one or more boards, gives each board the same set of models, and
 * keeps their state in one JSON file. The first board is special: it alone is tied to the bench's
 * DSP and its serial side, and its state is the root of the file. The other boards' states lie
 * under "otherBoards", keyed by serial number. serviceDsp moves the DSP side on by one step, on
 * the first board's clock.
 */
#include "sim/sim_bench.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/clock.h"
#include "common/ini_file.h"
#include "sim/sim_debug_model.h"
#include "common/file_io.h"
#include "sim/sim_display.h"
#include "sim/sim_dsp_model.h"
#include "sim/sim_dsp_serial.h"
#include "sim/sim_eemem.h"
#include "sim/sim_eeprom.h"
#include "sim/sim_hardware.h"
#include "sim/sim_ports.h"
#include "sim/sim_rtc.h"
#include "sim/sim_swr_model.h"
#include "sim/sim_trx_model.h"

namespace tarvik {

namespace {
// What a simulated board carries besides the controller itself: one line per model.
void equipBoard(SimBoard& b)
{
    b.addModel(std::make_shared<SimTrxModel>());
    b.addModel(std::make_shared<SimEeprom>());
    b.addModel(std::make_shared<SimEemem>());
    ensureSimDspModel(b);
    ensureSimSwrModel(b);
    b.addModel(std::make_shared<SimHardware>());
    b.addModel(std::make_shared<SimRtc>());
    b.addModel(std::make_shared<SimDisplay>());
    b.addModel(std::make_shared<SimPorts>());
    b.addModel(std::make_shared<SimDebugModel>());
}
}  // namespace

SimBench::SimBench(Clock& clock, int boards) : bus_(clock)
{
    // This device is not in boards_, so it gets no models and no part in the saved state.
    bus_.addOtherDevice("FT232R USB UART", "A50285BI");
    board_ = &bus_.addBoard(Description, Serial);
    // The first board is also boards_[0], which is why the loops in loadState and saveState start
    // at 1.
    boards_.push_back(board_);
    // Numbering starts at 2, so the second board gets " #2" and serial QLT00418; a count of 1 or
    // less leaves just the first board.
    for (int i = 2; i <= boards; ++i) {
        const std::string n = std::to_string(416 + i);
        boards_.push_back(&bus_.addBoard(std::string(Description) + " #" + std::to_string(i),
                                         "QLT00" + n));
    }
    for (SimBoard* b : boards_) equipBoard(*b);
    board_->addModel(std::make_shared<SimDspDirectLoad>(dsp_, clock));
    // The DSP's own serial side: telemetry frames out, control frames in.
    dspSerial_ = std::make_unique<SimDspSerial>(ensureSimDspModel(*board_), dsp_, *board_);
}

void SimBench::startDspStreaming() { dspSerial_->startStreaming(); }

void SimBench::serviceDsp()
{
    dsp_.poll();
    dspSerial_->tick(board_->clock().nowMs());
}

// Defaulted here, where SimDspSerial and QJsonObject are complete types, as destroying a
// unique_ptr to them requires.
SimBench::~SimBench() = default;

bool SimBench::loadState(const std::string& path, std::string& error)
{
    std::string text;
    const FileReadResult r = readFileCapped(path, StateFileMax, text);
    // A missing file counts as success: the boards keep the state they have and error is not
    // touched.
    if (r.status == ReadStatus::Missing) return true;  // a fresh board
    if (!r.ok()) {
        error = "The simulated board's state file " + path + " cannot be read: " +
                readFailureReason(r, StateFileMax) + ".";
        return false;
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &err);
    // Checked before any board is loaded, so a file that fails to parse changes no board.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        error = "The simulated board's state file " + path + " is not a state file.";
        return false;
    }
    const QJsonObject root = doc.object();
    board_->loadStateObject(root);
    QJsonObject others = root["otherBoards"].toObject();
    for (size_t i = 1; i < boards_.size(); ++i) {
        const QString serial = QString::fromStdString(boards_[i]->serial());
        // A board without an entry in the file keeps its present state.
        if (others.contains(serial)) boards_[i]->loadStateObject(others[serial].toObject());
    }
    // The whole set is kept, including serials this bench has no board for, so saveState can write
    // them back. After a file with three boards is opened on a bench of two, the third board's
    // entry survives the next save.
    otherBoards_ = std::make_unique<QJsonObject>(others);
    return true;
}

bool SimBench::saveState(const std::string& path, std::string* error) const
{
    QJsonObject root = board_->stateObject();
    QJsonObject others = otherBoards_ ? *otherBoards_ : QJsonObject();
    // Boards on the bench replace their loaded entries; the remaining entries pass through as they
    // were read.
    for (size_t i = 1; i < boards_.size(); ++i)
        others[QString::fromStdString(boards_[i]->serial())] = boards_[i]->stateObject();
    if (!others.isEmpty()) root["otherBoards"] = others;
    std::string failed, why;
    if (writeFilesTogether({{path, QJsonDocument(root).toJson().toStdString()}}, &failed, &why))
        return true;
    // The caller may pass no error string; the return value still tells of the failure.
    if (error)
        *error = "Cannot write the simulated board's state file " + path +
                 (why.empty() ? "" : " (" + why + ")");
    return false;
}

}  // namespace tarvik
