/*
 * Turns the fields of the export dialog into a file name, a command to show and a launch
 * description; nothing is started here. The shown command is plain text joined with blanks, while
 * exportLaunch splits the words before and after the file separately and puts the path between
 * them unsplit.
 */
#include "reports/summary_export.h"

#include "core/settings.h"

namespace tarvik {

namespace {
constexpr size_t MaxFileName = 40;
const std::string Extension = ".rtf";
}  // namespace

std::string normaliseExportFileName(const std::string& typed, int* caret)
{
    // With no dot, find gives npos and substr keeps the whole text. "a.b.rtf" becomes "a.rtf"; an
    // empty box becomes ".rtf" with the caret at 0.
    std::string base = typed.substr(0, typed.find('.'));
    // The name is cut, not the extension, so the file still opens as RTF.
    if (base.size() > MaxFileName - Extension.size()) base.resize(MaxFileName - Extension.size());
    if (caret) *caret = int(base.size());
    return base + Extension;
}

std::string exportFilePath(const SummaryExportFields& f) { return joinPath(f.folder, f.file); }

std::string exportCommandText(const SummaryExportFields& f)
{
    return f.before + " " + exportFilePath(f) + " " + f.after;
}

std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // inWord is kept apart from word so that "" still yields an empty word, while a run of blanks
    // yields none.
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a backslash right before a quote is special; any other stays in the word, as in
        // C:\dir.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == '"') {
            word += '"';
            inWord = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it; an unclosed quote also ends here, with its blanks kept.
    if (inWord) words.push_back(word);
    return words;
}

ExportLaunch exportLaunch(const SummaryExportFields& f)
{
    ExportLaunch l;
    l.exportPath = exportFilePath(f);
    const std::vector<std::string> before = splitWords(f.before);
    const std::vector<std::string> after = splitWords(f.after);
    // A field of blanks alone counts as empty too.
    if (before.empty()) {
        l.openWithDesktop = true;
        l.program = l.exportPath;
        l.parameters = f.after;
        l.arguments = after;
        return l;
    }
    l.program = before.front();
    l.arguments.assign(before.begin() + 1, before.end());
    // Added as one argument, so blanks in the folder do not split it; only the text form below
    // needs quotes.
    l.arguments.push_back(l.exportPath);
    l.arguments.insert(l.arguments.end(), after.begin(), after.end());
    l.parameters = "\"" + l.exportPath + "\"";
    if (!f.after.empty()) l.parameters += " " + f.after;
    return l;
}

}  // namespace tarvik
