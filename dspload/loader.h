#pragma once
// The loader's transfers without widgets: code and parameters to the controller over
// USB, the preset upload, and the direct load to the DSP over its COM port. The
// loader window and tarvik-cli both drive a DspLoader and show its label texts.
//
// A USB transfer is split where the threads meet: prepareUsb reads and checks the
// files (the caller's thread), transferUsb is the wire alone (the link's thread for
// the window: it captures what it sends and says its labels through a function), and
// finishUsb takes what it brought (the upload's files). run() does the three in place.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "dspload/load_image.h"

namespace tarvik {

class TParams;
class TUsb;
class ValeComPort;

// Flags given at set-up: bits 0, 1, 2.
enum LoaderFlag : int { LoaderCode = 1, LoaderParams = 2, LoaderUpload = 4 };
enum LoaderMode : int { LoaderUsb = 2, LoaderDirect = 3 };

// The labels of the loader window, in the order they stand.
enum class LoaderLabel { Bytes1, Checksum, ChecksumPc, ChecksumAvr, Bytes2, Bytes3, Bytes4 };
constexpr int LoaderLabelCount = 7;

struct LoaderSetup {
    int mode = LoaderUsb;
    int flags = LoaderCode | LoaderParams;
    std::string valeFolder;
    std::string comPortName;  // direct mode
};

// What a USB transfer sends, read and checked before its first command.
struct UsbLoadPlan {
    int flags = 0;
    std::vector<uint8_t> code;        // LoaderCode: the load image
    uint16_t codeChecksum = 0;        // over code
    std::vector<uint8_t> paramImage;  // LoaderParams: the parameter image
};
// What it brought.
struct UsbLoadOutcome {
    bool codeSent = false;
    bool headerFailed = false;
    bool pieceFailed = false;
    bool controllerChecksumRead = false;
    uint16_t controllerChecksum = 0;
    bool paramsOk = false;
    bool uploadAsked = false;  // "$$$DSP_S" went out
    std::vector<std::vector<uint8_t>> uploadBlocks;
    std::string uploadError;
};

class DspLoader {
public:
    enum class Result { Done, Abort };

    // usb is used in mode 2, port in mode 3; either may be null for the other mode.
    DspLoader(TParams& params, TUsb* usb, ValeComPort* port);

    // The caption for a set-up (also read kvx.ini and builds the file paths).
    std::string setUp(const LoaderSetup& setup);
    // The one transfer. Labels change through onLabel as it runs.
    Result run();

    // The USB transfer's three parts (see the top of this file). prepareUsb: false when
    // nothing is to be sent (the labels say why; result Abort when the code files are
    // missing, else Done).
    bool prepareUsb(UsbLoadPlan& plan, Result& result);
    using Say = std::function<void(LoaderLabel, const std::string&, bool show)>;
    static UsbLoadOutcome transferUsb(TUsb& usb, const UsbLoadPlan& plan, const Say& say);
    void finishUsb(const UsbLoadOutcome& o);
    // A label as the transfer says it.
    void say(LoaderLabel l, const std::string& text, bool showIt) { set(l, text, showIt); }

    // Label texts and visibility as the window would show them.
    struct Label {
        std::string text;
        bool visible = false;
    };
    const Label& label(LoaderLabel l) const { return labels_[size_t(l)]; }
    std::function<void(LoaderLabel, const Label&)> onLabel;

    // Results, for tarvik-cli's exit code and the tests.
    bool codeSent = false;        // all pieces of the code image went out
    bool headerFailed = false;    // "$$$DSP_C" or the length block refused
    bool pieceFailed = false;     // a code piece was refused (the cable went mid-transfer)
    bool nothingSent = false;     // the files could not all be read: no command went out
    bool paramsOk = false;        // parameters sent / uploaded
    uint16_t codeChecksum = 0;    // over what was sent
    uint16_t controllerChecksum = 0;
    bool controllerChecksumRead = false;
    uint16_t wordSum = 0;
    size_t imageLength = 0;
    bool succeeded() const;

    const std::string& codeFile() const { return codePath_; }
    const std::string& filterList() const { return filterPath_; }

    // Texts of the window.
    static std::string caption(int mode, int flags, const std::string& comPort);

private:
    void set(LoaderLabel l, const std::string& text, bool show = true);
    void show(LoaderLabel l);
    Result sendDirect(const LoadImage& img);
    bool buildImage(LoadPrefix prefix, LoadImage& img);
    // Reads and checks the parameter files before anything goes out: the image for
    // USB, the table for the direct send. False (labels set, nothing sent) when they
    // cannot be read.
    bool prepareParams();
    void refuseParams();

    TParams& params_;
    TUsb* usb_;
    ValeComPort* port_;
    LoaderSetup setup_;
    KvxIniData_type kvx_;
    std::string kvxError_;  // kvx.ini exists but could not be read
    std::string codePath_, filterPath_;
    std::vector<uint8_t> paramImage_;
    bool uploadLoaded_ = false;  // the parameter files were read before an upload
    std::string uploadLoadError_;
    std::array<Label, LoaderLabelCount> labels_{};
};

}  // namespace tarvik
