#pragma once
// The RTF layer over QTextDocument: the reader's document placed into a QTextDocument
// and a QTextDocument taken back as one for the writer. Lengths: RTF twips become the
// document's pixels at 96 per inch (15 twips each); the ruler speaks points (4/3 px).
#include <QString>
#include <string>

#include "reports/rtf_document.h"

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace tarvik::rtf {

// Replaces the content of qdoc with the document.
void toQTextDocument(const Document& d, QTextDocument& qdoc);
// The whole of qdoc as the RTF model.
Document fromQTextDocument(const QTextDocument& qdoc);

// Reads RTF bytes into qdoc. Fails with a message only when the bytes are no RTF at
// all; damaged documents are read as far as they go (see ReadResult).
struct LoadOutcome {
    bool ok = false;
    bool truncated = false;
    bool damaged = false;
    QString error;
};
LoadOutcome loadRtf(const std::string& bytes, QTextDocument& qdoc);
std::string saveRtf(const QTextDocument& qdoc);

// A paragraph's indents as a word processor's ruler shows them, in whole points: the
// first line's indent from the margin, the other lines' indent from the first line's,
// and the right indent.
struct ParaIndents {
    int first = 0;
    int left = 0;
    int right = 0;
    bool operator==(const ParaIndents&) const = default;
};
ParaIndents paragraphIndents(const QTextBlock& block);
// Applies the indents to every paragraph the cursor's selection touches.
void setParagraphIndents(QTextCursor& cursor, const ParaIndents& indents);

}  // namespace tarvik::rtf
