#include <gtest/gtest.h>

#include <filesystem>

#include "core/params.h"
#include "dspload/loader.h"
#include "link/vale_com_port.h"
#include "sim/sim_dsp_pty.h"
#include "sim/sim_dsp_serial.h"
#include "sim/sim_eeprom.h"
#include "tests/dspload/dspload_support.h"
#include "tests/support/fixtures.h"
#include "tests/support/link_backends.h"

using namespace tarvik;
using namespace tarvik::test;

namespace {

class Loader : public SimFixture {
protected:
    void SetUp() override
    {
        vale = copyDemoVale(temp.path().toStdString());
        board = &addStandardBoard();
        eeprom = &ensureSimEeprom(*board);
        device.setBackend(recorder);
        ASSERT_TRUE(usb.CheckConnection());
        params = std::make_unique<TParams>(vale, "DemoUser.kvx");
    }
    DspLoader::Result run(DspLoader& l, int flags)
    {
        l.setUp({LoaderUsb, flags, vale, ""});
        recorder.writes.clear();
        recorder.blocks.clear();
        return l.run();
    }
    std::string vale;
    SimBoard* board = nullptr;
    SimEeprom* eeprom = nullptr;
    RecordingBackend recorder{bus};
    std::unique_ptr<TParams> params;
};

// A code file whose USB image is exactly 1000 bytes: prefix 14, a program block of
// 7 + 3 x 314, a data block of 7 + 2 x 1, a filter of one word 7 + 3, checksum record
// 11, trailer 7.
void codeFileOfThousandBytes(const std::string& vale)
{
    std::string code = "t\r\n@PA\r\n0100\r\n";
    for (int i = 0; i < 314; ++i) code += "0A0B0C\r\n";
    code += "#\r\n@DA\r\n0200\r\n0102\r\n#\r\n\x1b\r\n";
    writeFile(codeFilePath(vale, "TARDEMO.kvx"), code);
    writeFile(filterListPath(vale), "one.dat, one word, 2000\r\n");
    writeFile(filterFilePath(vale, "one.dat"), "0D0E0F\r\n");
}

}  // namespace

TEST_F(Loader, ThousandByteImageGoesOutInFifteenPiecesAndOne)
{
    codeFileOfThousandBytes(vale);
    DspLoader l(*params, &usb, nullptr);
    EXPECT_EQ(run(l, LoaderCode), DspLoader::Result::Done);
    // Command + NUL, the length block, then the pieces.
    ASSERT_EQ(recorder.writes.size(), 2u + 16u);
    EXPECT_EQ(recorder.blocks[0], (std::vector<uint8_t>{'$', '$', '$', 'D', 'S', 'P', '_', 'C', 0}));
    EXPECT_EQ(recorder.blocks[1], (std::vector<uint8_t>{0x03, 0xE8}));
    for (int i = 2; i < 17; ++i) EXPECT_EQ(recorder.writes[size_t(i)], 64u);
    EXPECT_EQ(recorder.writes[17], 40u);
    EXPECT_EQ(l.label(LoaderLabel::Bytes1).text, "DSP code: 1000 bytes sent");
    EXPECT_EQ(eeprom->codeImage().size(), 1000u);
}

// The whole load on both backends: the simulated bus, and FtdiTtyBackend on a
// pseudo-terminal served by the simulated board on real time.
class LoaderOnBothBackends : public OnBothBackends {
protected:
    void SetUp() override
    {
        vale = copyDemoVale(temp.path().toStdString());
        addStandardBoard();
        onBoard([this](SimBoard& b) { eeprom = &ensureSimEeprom(b); });
        ASSERT_TRUE(usb().CheckConnection());
        params = std::make_unique<TParams>(vale, "DemoUser.kvx");
    }
    DspLoader::Result run(DspLoader& l, int flags)
    {
        l.setUp({LoaderUsb, flags, vale, ""});
        return l.run();
    }
    std::string vale;
    SimEeprom* eeprom = nullptr;  // touched only through onBoard
    std::unique_ptr<TParams> params;
};
TARVIK_ON_BOTH_BACKENDS(LoaderOnBothBackends);

TEST_P(LoaderOnBothBackends, CodeAndParamsChecksumLabelsEqualThenDifferentWithTheFault)
{
    DspLoader l(*params, &usb(), nullptr);
    std::vector<LoaderLabel> repainted;
    l.onLabel = [&](LoaderLabel which, const DspLoader::Label&) { repainted.push_back(which); };
    ASSERT_EQ(run(l, LoaderCode | LoaderParams), DspLoader::Result::Done);
    const std::string cs = std::to_string(l.codeChecksum);
    EXPECT_EQ(l.label(LoaderLabel::ChecksumPc).text, "Checksum on code bytes as sent from PC  =  " + cs);
    EXPECT_EQ(l.label(LoaderLabel::ChecksumAvr).text,
              "Checksum on code bytes as received by Qeulta  =  " + cs);
    EXPECT_TRUE(l.label(LoaderLabel::Checksum).visible);
    EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, "DSP params sent ok");
    EXPECT_TRUE(l.succeeded());
    onBoard([&](SimBoard&) { EXPECT_EQ(eeprom->paramImage(), params->BuildParamImage()); });
    // Progress was shown piece by piece.
    EXPECT_GT(std::count(repainted.begin(), repainted.end(), LoaderLabel::Bytes1), 10);

    onBoard([&](SimBoard&) { eeprom->corruptNextCode = true; });
    DspLoader again(*params, &usb(), nullptr);
    run(again, LoaderCode);
    EXPECT_NE(again.controllerChecksum, again.codeChecksum);
    EXPECT_EQ(again.label(LoaderLabel::ChecksumAvr).text,
              "Checksum on code bytes as received by Qeulta  =  " +
                  std::to_string(again.controllerChecksum));
    EXPECT_FALSE(again.succeeded());
}

// The cable comes out while the last piece of the parameters is on its way: the write
// itself only hands the bytes to the tty, so the load asks whether they left before it
// says "sent ok". The simulated bus fails the write at the same byte.
TEST_P(LoaderOnBothBackends, ParamsCutInTheirLastPieceAreNotReportedSent)
{
    // "$$$DSP_P" and its NUL, then 1048 bytes in pieces of 64: the last piece is bytes
    // 1033 to 1056 of 1057.
    for (long delivered : {1040L, 1056L}) {
        SCOPED_TRACE(delivered);
        if (!usb().CheckConnection()) {
            plug();
            ASSERT_TRUE(usb().CheckConnection());
        }
        unplugAfterBytes(delivered);
        DspLoader l(*params, &usb(), nullptr);
        run(l, LoaderParams);
        EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, "DSP params transmission failed");
        EXPECT_FALSE(l.paramsOk);
        EXPECT_FALSE(l.succeeded());
        unplugAfterBytes(-1);
    }
}

TEST_F(Loader, MissingCodeFileAbortsAndSendsNothing)
{
    std::filesystem::remove(codeFilePath(vale, "TARDEMO.kvx"));
    DspLoader l(*params, &usb, nullptr);
    EXPECT_EQ(run(l, LoaderCode | LoaderParams), DspLoader::Result::Abort);
    EXPECT_TRUE(recorder.writes.empty());
    EXPECT_EQ(messages.lastText(), "Cannot find your DSP code file:  " + l.codeFile());
}

TEST_F(Loader, UnreadableParameterFilesSendNothingAtAll)
{
    // A parameter file cut short: a "$$$DSP_P" without its image would make the
    // controller store the next 1048 bytes of other commands as presets, and a code
    // load before it would leave the DSP without its parameters.
    writeFile(params->UserParamPath, readFile(params->UserParamPath).substr(0, 4000));
    for (int flags : {int(LoaderParams), LoaderCode | LoaderParams}) {
        SCOPED_TRACE(flags);
        DspLoader l(*params, &usb, nullptr);
        EXPECT_EQ(run(l, flags), DspLoader::Result::Done);
        EXPECT_TRUE(recorder.writes.empty());
        EXPECT_TRUE(l.nothingSent);
        EXPECT_EQ(l.label(LoaderLabel::Bytes1).text, "Nothing was sent to Quelta");
        EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, "DSP params transmission failed");
        EXPECT_FALSE(params->lastError().empty());
        EXPECT_EQ(l.label(LoaderLabel::Bytes3).text, params->lastError());
        EXPECT_FALSE(l.label(LoaderLabel::Checksum).visible);
        EXPECT_FALSE(l.succeeded());
    }
    EXPECT_EQ(eeprom->codeTransfers, 0);
    EXPECT_FALSE(eeprom->hasParams());
}

TEST_F(Loader, CableOutInTheMiddleOfTheCodeStopsTheLoad)
{
    bus.unplugAfterBytes("QLT00001", 9 + 2 + 500);
    DspLoader l(*params, &usb, nullptr);
    EXPECT_EQ(run(l, LoaderCode | LoaderParams), DspLoader::Result::Done);
    // 7 pieces of 64 went out whole; the eighth was cut.
    EXPECT_EQ(l.label(LoaderLabel::Bytes1).text, "DSP code transmission by USB failed after 448 bytes");
    EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, "DSP params not sent: the code transfer failed");
    EXPECT_FALSE(l.codeSent);
    EXPECT_FALSE(l.label(LoaderLabel::Checksum).visible);
    EXPECT_FALSE(l.succeeded());
    EXPECT_EQ(recorder.writes.size(), 2u + 8u);  // nothing after the refused piece
}

// The controller takes "$$$DSP_P" and its image as parameters only once it has stopped
// collecting code, which its checksum, equal to ours, says. Without that word, or with
// another, the parameters stay on the PC and the load says why.
TEST_F(Loader, ParametersFollowTheCodeOnlyOnceItsChecksumCameBackEqual)
{
    struct Case {
        const char* fault;
        std::function<void()> apply;
        const char* why;
        const char* controllerSays;  // "" for the controller's own (wrong) number
    };
    const Case cases[] = {
        {"silent", [&] { board->silent = true; }, "Quelta did not answer with the code's checksum", "no answer"},
        {"late", [&] { board->latencyMs = 500; }, "Quelta did not answer with the code's checksum", "no answer"},
        {"short", [&] { board->shortBy = 1; }, "Quelta did not answer with the code's checksum", "no answer"},
        {"wrong", [&] { board->corrupt = true; }, "the code's checksums differ", ""},
        {"code damaged on its way", [&] { eeprom->corruptNextCode = true; }, "the code's checksums differ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        board->silent = false;
        board->latencyMs = 8;
        board->shortBy = 0;
        board->corrupt = false;
        clock.pause(1000);  // a late answer of the case before has come, and goes
        usb.device().PurgeRx();
        c.apply();
        board->commands.clear();
        DspLoader l(*params, &usb, nullptr);
        run(l, LoaderCode | LoaderParams);
        EXPECT_TRUE(l.codeSent);
        EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, std::string("DSP params not sent: ") + c.why);
        const std::string said = *c.controllerSays ? c.controllerSays : std::to_string(l.controllerChecksum);
        EXPECT_EQ(l.label(LoaderLabel::ChecksumAvr).text, "Checksum on code bytes as received by Qeulta  =  " + said);
        EXPECT_FALSE(l.paramsOk);
        EXPECT_FALSE(l.succeeded());
        EXPECT_EQ(std::count(board->commands.begin(), board->commands.end(), "$$$DSP_P"), 0);
        EXPECT_FALSE(eeprom->hasParams());
    }
}

TEST_F(Loader, HeaderRefusedShowsTheFailureAndNoChecksums)
{
    board->silent = true;
    bus.unplug("QLT00001");
    DspLoader l(*params, &usb, nullptr);
    run(l, LoaderCode);
    EXPECT_EQ(l.label(LoaderLabel::Bytes1).text, "DSP header transmission by USB failed");
    EXPECT_FALSE(l.label(LoaderLabel::Checksum).visible);
}

TEST_F(Loader, UploadAndParamsOnlyLabels)
{
    DspLoader p(*params, &usb, nullptr);
    run(p, LoaderParams);
    EXPECT_EQ(p.label(LoaderLabel::Bytes1).text, "Sending default parameters to Quelta");
    EXPECT_EQ(p.label(LoaderLabel::Bytes2).text, "DSP params sent ok");
    DspLoader u(*params, &usb, nullptr);
    EXPECT_EQ(u.setUp({LoaderUsb, LoaderUpload, vale, ""}), "Download params from Quelta to PC default");
    u.run();
    EXPECT_EQ(u.label(LoaderLabel::Checksum).text, "DSP params received ok");
    EXPECT_EQ(u.label(LoaderLabel::Bytes2).text, "Params saved to: " + params->UserParamPath);
    EXPECT_EQ(u.label(LoaderLabel::Bytes3).text, "        and : " + params->XparamsPath);
    eeprom->badUploadBlock = 1;
    DspLoader bad(*params, &usb, nullptr);
    run(bad, LoaderUpload);
    EXPECT_EQ(bad.label(LoaderLabel::Checksum).text, "DSP params reception failed");
    EXPECT_FALSE(bad.succeeded());

    // A refused command shows no reason left over from an earlier failure.
    std::filesystem::remove(params->XparamsPath);
    EXPECT_FALSE(params->LoadParams());
    board->silent = true;
    bus.unplug("QLT00001");
    DspLoader refused(*params, &usb, nullptr);
    run(refused, LoaderUpload);
    EXPECT_EQ(refused.label(LoaderLabel::Checksum).text, "DSP params reception failed");
    EXPECT_FALSE(refused.label(LoaderLabel::Bytes3).visible);
}

// ---- Direct to the DSP over its serial line, on virtual time ----

namespace {
// The clock the direct load pauses on; it looks at the line before every pause, so
// each byte is stamped with the time it was written.
class LineClock final : public Clock {
public:
    explicit LineClock(SimDspPty& p) : pty(p) {}
    int64_t nowMs() const override { return v.nowMs(); }
    void pause(int ms) override
    {
        pty.poll();
        v.pause(ms);
    }
    void processMessages() override { pty.poll(); }
    VirtualClock v;
    SimDspPty& pty;
};
}  // namespace

TEST(LoaderDirect, ByteStreamAndPacing)
{
    SimDspPty pty;
    ASSERT_TRUE(pty.ok());
    LineClock clock(pty);
    RecordingMessages messages;
    ScopedRuntime rt(clock, messages);
    SimDspDirectLoad dsp(pty, clock);
    QTemporaryDir temp;
    const std::string vale = copyDemoVale(temp.path().toStdString());
    TParams params(vale, "DemoUser.kvx");
    ValeComPort port;
    DspLoader l(params, nullptr, &port);
    EXPECT_EQ(l.setUp({LoaderDirect, LoaderCode | LoaderParams, vale, pty.portPath()}),
              "Data to DSP via " + pty.portPath());
    ASSERT_EQ(l.run(), DspLoader::Result::Done);
    pty.poll();
    EXPECT_FALSE(port.isOpen());
    ASSERT_TRUE(messages.shown().empty()) << messages.lastText();

    LoadImageInput in{codeFilePath(vale, "TARDEMO.kvx"), filterListPath(vale), "TARDEMO.kvx",
                      LoadPrefix::Direct};
    const LoadImage img = buildLoadImage(in);
    EXPECT_EQ(dsp.loads, 1);
    EXPECT_EQ(dsp.loadedImage, img.bytes);
    EXPECT_EQ(l.label(LoaderLabel::Bytes1).text,
              "DSP codes: " + std::to_string(img.bytes.size()) + " bytes send to DSP.");
    EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, "Params sent to DSP");

    // Pacing: 30 ms after the header; 20 ms before every "$" of the image.
    const auto& b = dsp.bytes;
    ASSERT_GE(b.size(), 3 + img.bytes.size() + 6);
    EXPECT_EQ(b[3].atMs - b[2].atMs, 30 + (img.bytes[0] == '$' ? 20 : 0));
    for (size_t i = 1; i < img.bytes.size(); ++i)
        ASSERT_EQ(b[3 + i].atMs - b[2 + i].atMs, img.bytes[i] == '$' ? 20 : 0) << i;
    const size_t tail = 3 + img.bytes.size();
    EXPECT_EQ(b[tail].atMs - b[tail - 1].atMs, 100);

    // Parameters: 108 = 1 first, 108 = 0 last, green SSB presets, 2 ms before each byte.
    ASSERT_GE(dsp.paramWrites.size(), 2u);
    EXPECT_EQ(dsp.paramWrites.front(), std::make_pair(uint8_t(108), uint8_t(1)));
    EXPECT_EQ(dsp.paramWrites.back(), std::make_pair(uint8_t(108), uint8_t(0)));
    EXPECT_EQ(dsp.params[40], params.preset(40, ColourGreen, ModeSsb));
    EXPECT_EQ(dsp.params[65], (params.preset(63, ColourGreen, ModeSsb) * 75 / 100 + 45) & 0xFF);
    const size_t p0 = tail + 6;
    EXPECT_EQ(b[p0].byte, 0x7E);
    EXPECT_EQ(b[p0 + 1].atMs - b[p0].atMs, 2);
    EXPECT_EQ(b[p0 + 2].atMs - b[p0 + 1].atMs, 2);
    // Parameter 1 waits 50 ms after the frame write and 400 ms before it.
    EXPECT_EQ(b[p0 + 3].atMs - b[p0 + 2].atMs, 50 + 400 + 2);
}

TEST(LoaderDirect, UnreadableParamsSendNeitherCodeNorParams)
{
    SimDspPty pty;
    ASSERT_TRUE(pty.ok());
    LineClock clock(pty);
    RecordingMessages messages;
    ScopedRuntime rt(clock, messages);
    SimDspDirectLoad dsp(pty, clock);
    QTemporaryDir temp;
    const std::string vale = copyDemoVale(temp.path().toStdString());
    TParams params(vale, "DemoUser.kvx");
    std::filesystem::remove(params.UserParamPath);
    ValeComPort port;
    DspLoader l(params, nullptr, &port);
    l.setUp({LoaderDirect, LoaderCode | LoaderParams, vale, pty.portPath()});
    ASSERT_EQ(l.run(), DspLoader::Result::Done);
    pty.poll();
    // Read and checked before the first byte: neither the code nor any parameter went.
    EXPECT_EQ(dsp.loads, 0);
    EXPECT_TRUE(dsp.bytes.empty());
    EXPECT_TRUE(dsp.paramWrites.empty());
    EXPECT_EQ(messages.lastText(), "Cannot find your parameter file:  " + params.UserParamPath);
    EXPECT_EQ(l.label(LoaderLabel::Bytes1).text, "Nothing was sent to the DSP");
    EXPECT_EQ(l.label(LoaderLabel::Bytes2).text, "DSP params transmission failed");
    EXPECT_EQ(l.label(LoaderLabel::Bytes3).text,
              "Cannot find your parameter file:  " + params.UserParamPath);
    EXPECT_FALSE(l.succeeded());
}
