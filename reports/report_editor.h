#pragma once
// The report window's rich-text editor: a QTextEdit with the report's 6-pixel inner
// margins, a limit of rtf::MaxDocumentChars characters and files dropped on it handed
// to the window instead of pasted in as text.
#include <QStringList>
#include <QTextEdit>

namespace tarvik {

class RtfEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit RtfEditor(QWidget* parent = nullptr);
    static constexpr int InnerMargin = 6;
    int maxLength() const { return maxLength_; }

signals:
    // Local files dropped on the editor, in the order the desktop gave them.
    void filesDropped(const QStringList& paths);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void enforceLimit(int position, int added);
    int maxLength_;
    bool trimming_ = false;
};

// The local files among dropped data, or an empty list.
QStringList droppedFiles(const QMimeData* data);

}  // namespace tarvik
