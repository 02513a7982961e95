#pragma once
// TfrmWeb, "Quelta/TARVIK - web browser": the program's own web window on Qt
// WebEngine. One window at a time, reused by every ShowWebPage; pages are never read
// from or written to a cache (an off-the-record profile without HTTP cache). PDF
// files (the manual's chapters) show in the engine's PDF viewer; the program's help
// pages come from its resources (qrc:).
//
// Without the engine's sandbox (it cannot run one for root) a page from the network
// would meet nothing between it and the user's files: then the window shows the
// program's own pages only, says why in its banner, and refuses the rest. The setting
// "Web/allowwithoutsandbox" = 1 lets every page in, and the banner warns meanwhile.
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;
class QUrl;

namespace tarvik {

class Frame;

class TfrmWeb : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWeb(Frame& frame);
    ~TfrmWeb() override;

    void Navigate(const QString& address);

    // Asks for the printer before "Print" prints; tests hand their own choice.
    std::function<bool(QPrinter&)> choosePrinter;

    // The engine's sandbox is off here, and the window shows the program's own pages
    // only.
    bool ownPagesOnly() const { return ownPagesOnly_; }

signals:
    // The window has stored its place and is going: the program drops its reference.
    void closed();
    void printFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private slots:
    void goClicked();
    void printClicked();

private:
    QString setting(const char* key, const char* def) const;
    void layoutControls();
    void refused(const QUrl& url);

    QLabel* urlLabel;
    QLineEdit* urlEdit;
    QPushButton* goButton;
    QPushButton* stopButton;
    QPushButton* backButton;
    QPushButton* forwardButton;
    QPushButton* queltaHomeButton;
    QPushButton* searchButton;
    QPushButton* homeButton;
    QPushButton* refreshButton;
    QPushButton* printButton;
    QPushButton* RzBitBtn_Close;
    // Why pages are refused, or a warning (shown only while the sandbox is off).
    QLabel* sandboxLabel;
    QWebEngineView* browser;

    Frame& frame_;
    QWebEngineProfile* profile_;
    QPrinter* printer_ = nullptr;
    bool closeAfterPrint_ = false;
    bool ownPagesOnly_ = false;
    QString sandboxReason_;
};

// Why the web engine runs without its sandbox ("Tarvik runs as root", ...), or empty
// when it has one.
QString webSandboxOffReason();
// The program's own pages and the engine's own insides: nothing from the network.
bool isOwnWebPage(const QUrl& url);

}  // namespace tarvik
