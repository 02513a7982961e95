#pragma once
// The loader's transfers without widgets: code and parameters to the controller over
// USB, the preset upload, and the direct load to the DSP over its COM port. The
// loader window and tarvik-cli both drive a DspLoader and show its label texts.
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

class DspLoader {
public:
    enum class Result { Done, Abort };

    // usb is used in mode 2, port in mode 3; either may be null for the other mode.
    DspLoader(TParams& params, TUsb* usb, ValeComPort* port);

    // The caption for a set-up (also read kvx.ini and builds the file paths).
    std::string setUp(const LoaderSetup& setup);
    // The one transfer. Labels change through onLabel as it runs.
    Result run();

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
    Result sendUsb(const LoadImage& img);
    Result sendDirect(const LoadImage& img);
    // Why the code of a load did not arrive as sent, for the parameters' label.
    std::string codeFailure() const;
    void sendParamsOnly();
    void upload();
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
    std::array<Label, LoaderLabelCount> labels_{};
};

}  // namespace tarvik
