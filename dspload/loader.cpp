#include "dspload/loader.h"

#include <algorithm>

#include "common/runtime.h"
#include "core/error_log.h"
#include "core/params.h"
#include "link/device_layer.h"
#include "link/usb_session.h"
#include "link/vale_com_port.h"

namespace tarvik {

namespace {
constexpr size_t PieceSize = 64;
}

DspLoader::DspLoader(TParams& params, TUsb* usb, ValeComPort* port)
    : params_(params), usb_(usb), port_(port)
{
    labels_[size_t(LoaderLabel::Checksum)].text = "Checksum verification of DSP code transmission:";
}

std::string DspLoader::caption(int mode, int flags, const std::string& comPort)
{
    if (mode == LoaderDirect) return "Data to DSP via " + comPort;
    if (mode == LoaderUsb && (flags & LoaderUpload)) return "Download params from Quelta to PC default";
    return "Data to Quelta EEPROM via USB";
}

std::string DspLoader::setUp(const LoaderSetup& setup)
{
    setup_ = setup;
    kvxError_.clear();
    if (!ReadKvxIni(setup.valeFolder, kvx_, &kvxError_)) LogError(51, kvxError_);
    codePath_ = codeFilePath(setup.valeFolder, kvx_.DspFile);
    filterPath_ = filterListPath(setup.valeFolder);
    return caption(setup.mode, setup.flags, setup.comPortName);
}

void DspLoader::set(LoaderLabel l, const std::string& text, bool showIt)
{
    Label& lab = labels_[size_t(l)];
    lab.text = text;
    if (showIt) lab.visible = true;
    if (onLabel) onLabel(l, lab);
}

void DspLoader::show(LoaderLabel l)
{
    labels_[size_t(l)].visible = true;
    if (onLabel) onLabel(l, labels_[size_t(l)]);
}

bool DspLoader::succeeded() const
{
    if (setup_.mode == LoaderDirect)
        return (codeSent || !(setup_.flags & LoaderCode)) &&
               (paramsOk || !(setup_.flags & LoaderParams));
    if (setup_.flags & LoaderCode) {
        if (!codeSent || !controllerChecksumRead || controllerChecksum != codeChecksum) return false;
        return !(setup_.flags & LoaderParams) || paramsOk;
    }
    return paramsOk;
}

bool DspLoader::buildImage(LoadPrefix prefix, LoadImage& img)
{
    if (!kvxError_.empty()) {
        // Without kvx.ini the code file is not known: the defaults could name
        // another program than the one the user chose.
        appMessages().warning(kvxError_ + ". Nothing was sent.");
        return false;
    }
    LoadImageInput in;
    in.codeFilePath = codePath_;
    in.filterListPath = filterPath_;
    in.dspFileName = kvx_.DspFile;
    in.prefix = prefix;
    img = buildLoadImage(in);
    if (!img.ok()) return false;
    wordSum = img.wordSum;
    imageLength = img.bytes.size();
    set(LoaderLabel::Bytes1, "bytes:  ");
    // Nothing in the filter list says how many it should hold: the user sees what went.
    set(LoaderLabel::Bytes4, loadedFiltersText(img));
    return true;
}

bool DspLoader::prepareParams()
{
    if (setup_.mode == LoaderDirect) {
        if (params_.LoadParams()) return true;
    } else {
        paramImage_ = params_.ParamImageFromFiles();
        if (!paramImage_.empty()) return true;
    }
    refuseParams();
    return false;
}

void DspLoader::refuseParams()
{
    nothingSent = true;
    set(LoaderLabel::Bytes1, setup_.mode == LoaderDirect ? "Nothing was sent to the DSP"
                                                         : "Nothing was sent to Quelta");
    set(LoaderLabel::Bytes2, "DSP params transmission failed");
    if (!params_.lastError().empty()) set(LoaderLabel::Bytes3, params_.lastError());
}

DspLoader::Result DspLoader::run()
{
    if (setup_.mode == LoaderDirect) {
        // Everything a transfer will send is read and checked before its first byte.
        LoadImage img;
        if (!(setup_.flags & LoaderCode)) return Result::Done;
        if (!buildImage(LoadPrefix::Direct, img)) {
            nothingSent = true;
            return Result::Abort;
        }
        if ((setup_.flags & LoaderParams) && !prepareParams()) return Result::Done;
        return sendDirect(img);
    }
    UsbLoadPlan plan;
    Result r = Result::Done;
    if (!prepareUsb(plan, r)) return r;
    finishUsb(transferUsb(*usb_, plan, [this](LoaderLabel l, const std::string& t, bool showIt) { set(l, t, showIt); }));
    return Result::Done;
}

bool DspLoader::prepareUsb(UsbLoadPlan& plan, Result& result)
{
    // Everything a transfer will send is read and checked before its first command:
    // a load that cannot be complete sends nothing (a "$$$DSP_P" without its image
    // would make the controller take later commands as presets).
    result = Result::Done;
    plan.flags = setup_.flags;
    if (setup_.flags & LoaderCode) {
        LoadImage img;
        if (!buildImage(LoadPrefix::Usb, img)) {
            nothingSent = true;
            result = Result::Abort;
            return false;
        }
        if ((setup_.flags & LoaderParams) && !prepareParams()) return false;
        plan.code = img.bytes;
        plan.codeChecksum = loadTransferChecksum(img.bytes);
        codeChecksum = plan.codeChecksum;
        if (setup_.flags & LoaderParams) plan.paramImage = paramImage_;
        return true;
    }
    if (setup_.flags & LoaderParams) {
        set(LoaderLabel::Bytes1, "Sending default parameters to Quelta");
        if (!prepareParams()) return false;
        plan.paramImage = paramImage_;
        return true;
    }
    if (setup_.flags & LoaderUpload) {
        set(LoaderLabel::Bytes1, "Uploading parameters from Quelta");
        // The files the presets are written into are read first: a table that was not
        // read from them must not replace them.
        uploadLoaded_ = params_.LoadParams();
        uploadLoadError_ = params_.lastError();
        return true;
    }
    return false;
}

namespace {

// Why the code of a load did not arrive as sent, for the parameters' label.
std::string codeFailure(const UsbLoadOutcome& o)
{
    if (o.headerFailed) return "the DSP header transmission by USB failed";
    if (o.pieceFailed) return "the code transfer failed";
    if (!o.controllerChecksumRead) return "Quelta did not answer with the code's checksum";
    return "the code's checksums differ";
}

}  // namespace

UsbLoadOutcome DspLoader::transferUsb(TUsb& usb, const UsbLoadPlan& plan, const Say& say)
{
    UsbLoadOutcome o;
    if (plan.flags & LoaderCode) {
        Clock& clock = appClock();
        const std::vector<uint8_t>& bytes = plan.code;
        const uint16_t len = static_cast<uint16_t>(bytes.size());
        usb.device().PurgeRx();
        const uint8_t lenBlock[2] = {static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len & 0xFF)};
        if (usb.SendCommand("$$$DSP_C") && usb.WriteBlock(lenBlock, 2)) {
            // As fast as the driver takes it: the controller buffers a page at a time.
            size_t sent = 0;
            for (size_t off = 0; off < bytes.size(); off += PieceSize) {
                const uint32_t n = uint32_t(std::min(PieceSize, bytes.size() - off));
                if (!usb.WriteBlock(bytes.data() + off, n)) {
                    // The device refused a piece (unplugged, powered off): the rest
                    // cannot follow, and "sent" would not be true.
                    o.pieceFailed = true;
                    break;
                }
                if (n == PieceSize) sent += n;
                say(LoaderLabel::Bytes1, "bytes:  " + std::to_string(sent), true);
            }
            o.codeSent = !o.pieceFailed;
            if (o.codeSent)
                say(LoaderLabel::Bytes1, "DSP code: " + std::to_string(len) + " bytes sent", true);
            else
                say(LoaderLabel::Bytes1,
                    "DSP code transmission by USB failed after " + std::to_string(sent) + " bytes", true);
        } else {
            o.headerFailed = true;
            say(LoaderLabel::Bytes1, "DSP header transmission by USB failed", true);
        }
        clock.pause(10);
        uint16_t word = 0;
        o.controllerChecksumRead = usb.ReadWord(word);
        o.controllerChecksum = word;

        if (plan.flags & LoaderParams) {
            // Only the controller's checksum, equal to ours, says it has taken the whole
            // image and stopped collecting code: parameters sent while it may still be
            // collecting would be stored as code.
            if (!o.codeSent || !o.controllerChecksumRead || o.controllerChecksum != plan.codeChecksum) {
                say(LoaderLabel::Bytes2, "DSP params not sent: " + codeFailure(o), true);
            } else {
                usb.device().PurgeRx();
                o.paramsOk = usb.SendCommand("$$$DSP_P") && sendParamImageUsb(usb, plan.paramImage);
                say(LoaderLabel::Bytes2, o.paramsOk ? "DSP params sent ok" : "DSP params transmission failed",
                    true);
            }
        }
        if (o.codeSent) {
            say(LoaderLabel::ChecksumPc,
                "Checksum on code bytes as sent from PC  =  " + std::to_string(plan.codeChecksum), true);
            // A word that never came is no number the user could compare.
            say(LoaderLabel::ChecksumAvr,
                "Checksum on code bytes as received by Qeulta  =  " +
                    (o.controllerChecksumRead ? std::to_string(o.controllerChecksum) : std::string("no answer")),
                true);
        }
    } else if (plan.flags & LoaderParams) {
        usb.device().PurgeRx();
        o.paramsOk = usb.SendCommand("$$$DSP_P") && sendParamImageUsb(usb, plan.paramImage);
        say(LoaderLabel::Bytes2, o.paramsOk ? "DSP params sent ok" : "DSP params transmission failed", true);
    } else if (plan.flags & LoaderUpload) {
        usb.device().PurgeRx();
        o.uploadAsked = usb.SendCommand("$$$DSP_S");
        if (o.uploadAsked) o.uploadBlocks = readParamUpload(usb, o.uploadError);
    }
    return o;
}

void DspLoader::finishUsb(const UsbLoadOutcome& o)
{
    codeSent = o.codeSent;
    headerFailed = o.headerFailed;
    pieceFailed = o.pieceFailed;
    controllerChecksumRead = o.controllerChecksumRead;
    controllerChecksum = o.controllerChecksum;
    paramsOk = o.paramsOk;
    if (setup_.flags & LoaderCode) {
        if (codeSent) show(LoaderLabel::Checksum);
        return;
    }
    if (!(setup_.flags & LoaderUpload) || (setup_.flags & LoaderParams)) return;
    paramsOk = o.uploadAsked &&
               params_.takeParamUpload(o.uploadBlocks, o.uploadError, uploadLoaded_, uploadLoadError_);
    if (paramsOk) {
        set(LoaderLabel::Checksum, "DSP params received ok", false);
        set(LoaderLabel::Bytes2, "Params saved to: " + params_.UserParamPath);
        set(LoaderLabel::Bytes3, "        and : " + params_.XparamsPath);
    } else {
        set(LoaderLabel::Checksum, "DSP params reception failed", false);
        // Why, when the parameter set knows (e.g. received but not saved); its reason
        // is only this upload's when the command went out.
        if (o.uploadAsked && !params_.lastError().empty()) set(LoaderLabel::Bytes3, params_.lastError());
    }
    show(LoaderLabel::Checksum);
}

DspLoader::Result DspLoader::sendDirect(const LoadImage& img)
{
    Clock& clock = appClock();
    const std::vector<uint8_t>& bytes = img.bytes;
    show(LoaderLabel::Bytes1);
    if (!port_->isOpen() && !port_->open(setup_.comPortName)) {
        appMessages().error("Failed to open serial port " + setup_.comPortName);
        set(LoaderLabel::Bytes1, "Failed to open serial port " + setup_.comPortName);
        return Result::Done;
    }
    const uint8_t header[3] = {'~', 0x6F, 0x00};
    port_->writeBytes(header, 3);
    clock.pause(30);
    bool allWritten = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The boot loader parses each block header before it takes the next bytes.
        if (bytes[i] == '$') clock.pause(20);
        allWritten = port_->writeByte(bytes[i]) && allWritten;
        if (i % 100 == 0) set(LoaderLabel::Bytes1, "bytes:  " + std::to_string(i));
        // The DSP's own port, not the controller's link: this load still runs on the
        // window's thread and lets the window repaint as it goes.
        clock.processMessages();
    }
    set(LoaderLabel::Bytes1,
        "DSP codes: " + std::to_string(bytes.size()) + " bytes send to DSP.");
    clock.pause(100);
    const uint8_t go[6] = {'$', 'G', 'O', 0x00, 0x00, 0x0D};
    allWritten = port_->writeBytes(go, 6) && allWritten;
    clock.pause(100);
    port_->close();
    codeSent = allWritten;
    if (setup_.flags & LoaderParams) {
        // The files may be unreadable or the port may refuse: only a set that went
        // out is reported as sent.
        paramsOk = params_.SendLoadedParamsDirect(*port_, setup_.comPortName);
        set(LoaderLabel::Bytes2, paramsOk ? "Params sent to DSP" : "DSP params transmission failed");
        if (!paramsOk && !params_.lastError().empty())
            set(LoaderLabel::Bytes3, params_.lastError());
    }
    return Result::Done;
}

}  // namespace tarvik
