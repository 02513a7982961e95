#pragma once
// What the summary export dialog works out from its fields: the file name as the box
// keeps it, the command line it shows, and what is started when the user executes it.
// Programs are started without a shell: the program and each argument stay apart.
#include <string>
#include <vector>

namespace tarvik {

struct SummaryExportFields {
    std::string folder;
    std::string file;    // "Filename.rtf"
    std::string before;  // "Text_before": a program (and words of its own) or nothing
    std::string after;   // "Text_after": more words for the program, or nothing
};

// The file name box after a change: the part before the first "." (all of it when
// there is none) followed by ".rtf", at most 40 characters with the extension kept.
// caret: where the caret goes (just before the dot).
std::string normaliseExportFileName(const std::string& typed, int* caret = nullptr);

// The export file: the folder with a separator, then the file name.
std::string exportFilePath(const SummaryExportFields& f);

// "Text_before folder/Filename.rtf Text_after", as the dialog shows the command.
std::string exportCommandText(const SummaryExportFields& f);

struct ExportLaunch {
    std::string exportPath;
    // With a Text_before: its first word is the program, its other words and then the
    // export file and the words of Text_after are the arguments. Without one, the
    // export file itself is opened with the desktop's program for it.
    bool openWithDesktop = false;
    std::string program;
    std::vector<std::string> arguments;
    // The parameters as one text, as the command line shows them.
    std::string parameters;
};

ExportLaunch exportLaunch(const SummaryExportFields& f);

// Splits a text into words as a command line would (double quotes group words, a
// backslash before a quote keeps it), without any shell involved.
std::vector<std::string> splitWords(const std::string& text);

}  // namespace tarvik
