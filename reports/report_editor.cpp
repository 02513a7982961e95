#include "reports/report_editor.h"

#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "reports/rtf_document.h"

namespace tarvik {

QStringList droppedFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile()) files << u.toLocalFile();
    return files;
}

RtfEditor::RtfEditor(QWidget* parent) : QTextEdit(parent), maxLength_(rtf::MaxDocumentChars)
{
    setObjectName("Editor");
    setAcceptRichText(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setDocumentMargin(0);
    setViewportMargins(InnerMargin, 0, InnerMargin, 0);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { enforceLimit(position, added); });
}

void RtfEditor::resizeEvent(QResizeEvent* e)
{
    // Re-applied on every resize, as the margins belong to the text area's geometry.
    setViewportMargins(InnerMargin, 0, InnerMargin, 0);
    QTextEdit::resizeEvent(e);
}

// Typing or pasting past the limit keeps what fits and drops the rest of the insertion.
void RtfEditor::enforceLimit(int position, int added)
{
    if (trimming_ || added <= 0) return;
    // characterCount() includes the final paragraph end, which the limit does not.
    const int over = document()->characterCount() - 1 - maxLength_;
    if (over <= 0) return;
    trimming_ = true;
    QTextCursor c(document());
    const int end = position + added;
    c.setPosition(std::max(position, end - over));
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    trimming_ = false;
}

bool RtfEditor::canInsertFromMimeData(const QMimeData* source) const
{
    if (!droppedFiles(source).isEmpty()) return true;
    return QTextEdit::canInsertFromMimeData(source);
}

void RtfEditor::insertFromMimeData(const QMimeData* source)
{
    const QStringList files = droppedFiles(source);
    if (!files.isEmpty()) {
        emit filesDropped(files);
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

}  // namespace tarvik
