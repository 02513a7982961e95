// libFuzzer target for the report window's RTF reader: any bytes are read without a
// crash, a hang or unbounded memory; what was read, written again and read back, is the
// same document; and it goes into a QTextDocument and out again as the window does.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reports/rtf_document.h"
#include "reports/rtf_qt.h"

using namespace tarvik::rtf;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

namespace {

bool sameDocument(const Document& a, const Document& b)
{
    if (a.paragraphs.size() != b.paragraphs.size()) return false;
    for (size_t i = 0; i < a.paragraphs.size(); ++i) {
        const Paragraph& p = a.paragraphs[i];
        const Paragraph& q = b.paragraphs[i];
        ParaFormat pf = p.format, qf = q.format;
        // List numbers and levels are the writer's own; the kind must stay.
        pf.listId = qf.listId = 0;
        pf.listLevel = qf.listLevel = 0;
        if (!(pf == qf)) return false;
        if (p.runs.size() != q.runs.size()) return false;
        for (size_t r = 0; r < p.runs.size(); ++r)
            if (!(p.runs[r].format == q.runs[r].format) || p.runs[r].text != q.runs[r].text) return false;
        if (p.runs.empty() && !(p.endFormat == q.endFormat)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ReadResult first = read(bytes);
    if (first.doc.characterCount() > MaxDocumentChars) std::abort();
    const ReadResult again = read(write(first.doc));
    if (!sameDocument(first.doc, again.doc)) std::abort();

    QTextDocument doc;
    toQTextDocument(first.doc, doc);
    const ReadResult back = read(saveRtf(doc));
    if (back.unbalanced) std::abort();
    return 0;
}
