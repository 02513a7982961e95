#pragma once
// A small window of our own for the program's own pages: the help pages built into the
// program (qrc:/help/…) and local files. It needs nothing from the desktop, so help
// opens on a bare machine too. One window is kept and shown again.
#include <QWidget>

class QTextBrowser;
class QUrl;

namespace tarvik {

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);
    // Loads the page; false when it cannot be read (nothing is shown then).
    bool showPage(const QUrl& url);
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
};

// The pages the viewer shows itself: qrc: and file: addresses.
bool isOwnPage(const QUrl& url);

}  // namespace tarvik
