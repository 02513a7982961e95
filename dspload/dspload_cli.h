#pragma once
// tarvik-cli verbs of the DSP loaders: `params-image`, `load-image`, `load`, `upload`
// and `direct`, on the same code as the loader window.
namespace tarvik {

struct CliContext;

int verbParamsImage(CliContext& c);
int verbLoadImage(CliContext& c);
int verbLoad(CliContext& c);
int verbUpload(CliContext& c);
int verbDirect(CliContext& c);

}  // namespace tarvik
