#pragma once
// TfrmWeb, "Quelta/TARVIK - web browser": the program's own web window on Qt
// WebEngine. One window at a time, reused by every ShowWebPage; pages are never read
// from or written to a cache (an off-the-record profile without HTTP cache). PDF
// files (the manual's chapters) show in the engine's PDF viewer; the program's help
// pages come from its resources (qrc:).
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;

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

    QLabel* Label_URL;
    QLineEdit* Edit_URL;
    QPushButton* RzBitBtn_Go;
    QPushButton* RzBitBtn_Stop;
    QPushButton* RzBitBtn_Back;
    QPushButton* RzBitBtn_Forward;
    QPushButton* RzBitBtn_QueltaHome;
    QPushButton* RzBitBtn_Search;
    QPushButton* RzBitBtn_Home;
    QPushButton* RzBitBtn_Refresh;
    QPushButton* RzBitBtn_Print;
    QPushButton* RzBitBtn_Close;
    QWebEngineView* WebBrowser1;
    QWebEngineProfile* profile() const { return profile_; }

signals:
    // The window has stored its place and is going: the program drops its reference.
    void closed();
    void printFinished(bool ok);

public slots:
    void RzBitBtn_GoClick();
    void RzBitBtn_PrintClick();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QString setting(const char* key, const char* def) const;
    void layoutControls();

    Frame& frame_;
    QWebEngineProfile* profile_;
    QPrinter* printer_ = nullptr;
    bool closeAfterPrint_ = false;
};

}  // namespace tarvik
