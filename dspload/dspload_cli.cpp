/*
 * Runs the DSP loaders from the command line. Each verb checks its words and the Vale folder
 * first, then either builds an image and writes it to a file or passes a LoaderSetup to runLoader,
 * which drives the DspLoader. Errors go to c.err and results to c.out. A verb returns 2 for wrong
 * usage or an unusable folder, 1 when the work fails and 0 on success.
 */
#include "dspload/dspload_cli.h"

#include <memory>

#include "common/file_io.h"
#include "core/cli_verbs.h"
#include "core/link_context.h"
#include "core/params.h"
#include "core/settings.h"
#include "dspload/loader.h"
#include "link/usb_session.h"
#include "link/vale_com_port.h"

namespace tarvik {

namespace {

// The verbs' usage lines, as --help shows them and as a verb without its words says.
const char* const ParamsImageUsage = "params-image --vale DIR --out FILE";
const char* const LoadImageUsage = "load-image --vale DIR [--direct] --out FILE";
const char* const LoadUsage = "load code|params|both --vale DIR";
const char* const UploadUsage = "upload --vale DIR";
const char* const DirectUsage = "direct --vale DIR --port NAME";

// Returns the exit code 2 itself, so a verb can report and leave in a single return statement.
int usage(CliContext& c, const char* line)
{
    c.err += std::string("usage: tarvik-cli ") + line + "\n";
    return 2;
}

// Fills vale and tells whether the folder can be used. An empty option gives false without a
// message, so the verbs test for it beforehand and print their usage line. For a bad folder, an
// empty why selects the "find" message and a filled one the "open" message with its reason.
bool valeOption(CliContext& c, std::string& vale)
{
    vale = c.option("--vale");
    if (vale.empty()) return false;
    std::string why;
    if (!isFolder(vale, &why)) {
        c.err += why.empty() ? "Cannot find your Vale folder :  " + vale + "\n"
                             : "Cannot open your Vale folder :  " + vale + " (" + why + ")\n";
        return false;
    }
    return true;
}

// kvx.ini names the files; one that exists but cannot be read stops the verb rather
// than loading the default names.
bool kvxOf(CliContext& c, const std::string& vale, KvxIniData_type& kvx)
{
    std::string error;
    if (ReadKvxIni(vale, kvx, &error)) return true;
    c.err += error + "\n";
    return false;
}

// Returns null when kvx.ini could not be read. The message has been written by then, so the caller
// just returns 1.
std::unique_ptr<TParams> paramsOf(CliContext& c, const std::string& vale)
{
    KvxIniData_type kvx;
    if (!kvxOf(c, vale, kvx)) return nullptr;
    return std::make_unique<TParams>(vale, kvx.ParamsFile);
}

bool writeOut(CliContext& c, const std::vector<uint8_t>& bytes)
{
    const std::string out = c.option("--out");
    if (out.empty()) {
        c.err += "--out FILE is needed\n";
        return false;
    }
    // The string is built from a pair of iterators, so zero bytes in the image are kept and do not
    // end it early.
    if (!writeFileAtomically(out, std::string(bytes.begin(), bytes.end()))) {
        c.err += "Cannot write " + out + "\n";
        return false;
    }
    return true;
}

// The loader's labels, in window order, as the window would show them.
void printLabels(CliContext& c, const DspLoader& l)
{
    for (int i = 0; i < LoaderLabelCount; ++i) {
        const DspLoader::Label& lab = l.label(LoaderLabel(i));
        if (lab.visible && !lab.text.empty()) c.out += lab.text + "\n";
    }
}

// Shared by the load, upload and direct verbs. The callers pass either usb or port and null for
// the other, matching the kind in setup. params is declared before the loader, which refers to it,
// and so is destroyed after it.
int runLoader(CliContext& c, const LoaderSetup& setup, TUsb* usb, ValeComPort* port)
{
    std::unique_ptr<TParams> params = paramsOf(c, setup.valeFolder);
    if (!params) return 1;
    DspLoader l(*params, usb, port);
    l.setUp(setup);
    const DspLoader::Result r = l.run();
    // Printed before the result is looked at, so the labels of an aborted or failed run reach the
    // user as well.
    printLabels(c, l);
    if (r == DspLoader::Result::Abort) return 1;
    // A run that was not aborted can still have failed, so the loader is asked separately.
    return l.succeeded() ? 0 : 1;
}

}  // namespace

int verbParamsImage(CliContext& c)
{
    if (c.option("--vale").empty() || c.option("--out").empty()) return usage(c, ParamsImageUsage);
    std::string vale;
    if (!valeOption(c, vale)) return 2;
    std::unique_ptr<TParams> params = paramsOf(c, vale);
    if (!params) return 1;
    const std::vector<uint8_t> img = params->ParamImageFromFiles();
    // An empty image is the sign of failure here; the reason is then read from lastError.
    if (img.empty()) {
        c.err += params->lastError() + "\n";
        return 1;
    }
    if (!writeOut(c, img)) return 1;
    c.out += "parameter image: " + std::to_string(img.size()) + " bytes\n";
    return 0;
}

int verbLoadImage(CliContext& c)
{
    if (c.option("--vale").empty() || c.option("--out").empty()) return usage(c, LoadImageUsage);
    std::string vale;
    if (!valeOption(c, vale)) return 2;
    KvxIniData_type kvx;
    if (!kvxOf(c, vale, kvx)) return 1;
    LoadImageInput in{codeFilePath(vale, kvx.DspFile), filterListPath(vale), kvx.DspFile,
                      c.flag("--direct") ? LoadPrefix::Direct : LoadPrefix::Usb};
    const LoadImage img = buildLoadImage(in);
    if (!img.ok()) return 1;
    // The file is written first, so the size and sums below are printed only for an image that was
    // stored.
    if (!writeOut(c, img.bytes)) return 1;
    c.out += "load image: " + std::to_string(img.bytes.size()) + " bytes\n";
    c.out += "word sum: " + std::to_string(img.wordSum) + "\n";
    c.out += "transfer checksum: " + std::to_string(loadTransferChecksum(img.bytes)) + "\n";
    c.out += loadedFiltersText(img) + "\n";
    return 0;
}

int verbLoad(CliContext& c)
{
    const std::string what = c.args.empty() ? "" : c.args[0];
    // Turns the word into loader flags: "both" combines code and params. A missing or unknown word
    // gives 0, which leads to the usage line below.
    const int flags = what == "code"     ? LoaderCode
                      : what == "params" ? LoaderParams
                      : what == "both"   ? LoaderCode | LoaderParams
                                         : 0;
    if (flags == 0 || c.option("--vale").empty()) return usage(c, LoadUsage);
    std::string vale;
    if (!valeOption(c, vale)) return 2;
    // Asked before the loader is built, so without a controller the verb ends before kvx.ini is
    // read.
    if (!c.link.usb().CheckConnection()) {
        c.err += NoControllerFound;
        return 1;
    }
    return runLoader(c, {LoaderUsb, flags, vale, ""}, &c.link.usb(), nullptr);
}

int verbUpload(CliContext& c)
{
    if (c.option("--vale").empty()) return usage(c, UploadUsage);
    std::string vale;
    if (!valeOption(c, vale)) return 2;
    if (!c.link.usb().CheckConnection()) {
        c.err += NoControllerFound;
        return 1;
    }
    return runLoader(c, {LoaderUsb, LoaderUpload, vale, ""}, &c.link.usb(), nullptr);
}

int verbDirect(CliContext& c)
{
    const std::string port = c.option("--port");
    if (c.option("--vale").empty() || port.empty()) return usage(c, DirectUsage);
    std::string vale;
    if (!valeOption(c, vale)) return 2;
    // The port lives in this function and is lent to runLoader by pointer; it outlasts the loader,
    // which is gone when runLoader returns.
    ValeComPort com;
    com.setReadTimeout(200);
    if (!com.open(port)) {
        c.err += "Failed to open serial port " + port + "\n";
        return 1;
    }
    return runLoader(c, {LoaderDirect, LoaderCode | LoaderParams, vale, port}, nullptr, &com);
}

// The table is built on the first call and kept, so the returned reference stays valid. Its help
// texts repeat the words of the usage constants at the top; a change to a verb's options has to be
// made in both places.
const std::vector<CliVerbEntry>& dsploadCliVerbs()
{
    static const std::vector<CliVerbEntry> verbs = {
        {"params-image", verbParamsImage, "params-image --vale DIR --out FILE   the 1048-byte parameter image"},
        {"load-image", verbLoadImage, "load-image --vale DIR [--direct] --out FILE   the DSP load image, word sum, checksum"},
        {"load", verbLoad, "load code|params|both --vale DIR   DSP code and/or parameters to the controller"},
        {"upload", verbUpload, "upload --vale DIR    the controller's presets into the parameter files"},
        {"direct", verbDirect, "direct --vale DIR --port NAME   code and parameters straight to the DSP"},
    };
    return verbs;
}

}  // namespace tarvik
