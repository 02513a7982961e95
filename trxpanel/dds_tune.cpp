/*
 * Sets a frequency and mode in a fixed order: check the arguments, read the status, refuse one
 * that fails statusProblem, write the frequency, send the mode command, and compare the status
 * read after it with the request. A step that fails returns at once with its own text and ok still
 * false, so the text tells how far the sequence got.
 */
#include "trxpanel/dds_tune.h"

#include "trxpanel/dds_indicators.h"
#include "trxpanel/dds_link.h"
#include "trxpanel/frequency_text.h"
#include "trxpanel/status_check.h"

namespace tarvik {

namespace {
std::string vfoText(const DdsStatus& s, Vfo v)
{
    const VfoRecord& r = s.vfo(v);
    std::string f = frequencyText(r.Frequency);
    f.erase(0, f.find_first_not_of(' '));
    return std::string("VFO ") + (v == Vfo::A ? "A" : "B") + "  " + f + "  " + modeName(r.Mode);
}
}  // namespace

DdsTuneOutcome tuneActiveVfo(TUsb& usb, int32_t hz, uint8_t mode)
{
    DdsTuneOutcome o;
    if (!inReceiverRange(hz) || mode > 3) {
        o.text = "Only a frequency from " + receiverRangeText() + " and a mode LSB, USB, CWL or CWH can be set.";
        return o;
    }
    uint8_t block[DdsStatus::Size] = {};
    if (!readDdsStatusBlock(usb, block)) {
        o.text = "The controller did not answer the status read; nothing was sent.";
        return o;
    }
    const DdsStatus before = DdsStatus::decode(block);
    if (const std::string problem = statusProblem(before); !problem.empty()) {
        o.text = "The controller's status cannot be right (" + problem + "); nothing was sent.";
        return o;
    }
    const Vfo v = before.ActiveVfo;
    if (!writeFrequency(usb, {hz, v})) {
        o.text = "The frequency could not be sent.";
        return o;
    }
    bool read = false;
    if (!runDdsCommand(usb, {'M', static_cast<uint8_t>(v), mode}, block, &read)) {
        o.text = "The frequency was sent; the mode command could not be.";
        return o;
    }
    if (!read) {
        o.text = "Sent; the controller did not answer the status read after it.";
        return o;
    }
    // block now holds the status read after the command, no longer the one decoded into before.
    // Both values must match on v, the VFO that was active when the sequence began.
    o.after = DdsStatus::decode(block);
    o.ok = o.after.vfo(v).Frequency == hz && o.after.vfo(v).Mode == mode;
    o.text = o.ok ? vfoText(o.after, v) : "Sent, but the controller reports " + vfoText(o.after, v) + ".";
    return o;
}

}  // namespace tarvik
