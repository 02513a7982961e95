#include "update/web_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "core/settings.h"
#include "update/web_address.h"

namespace tarvik {

QString webSandboxOffReason()
{
#ifndef Q_OS_WIN
    if (geteuid() == 0) return QStringLiteral("Tarvik runs as root, where the web engine cannot use its sandbox");
#endif
    const QByteArray off = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (!off.isEmpty() && off != "0")
        return QStringLiteral("the web engine's sandbox is switched off (QTWEBENGINE_DISABLE_SANDBOX)");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return QStringLiteral("the web engine's sandbox is switched off (--no-sandbox)");
    return {};
}

bool isOwnWebPage(const QUrl& url)
{
    // qrc: the program's help pages; the rest never leave the engine (an empty page,
    // data made by a page, the PDF viewer's own pages).
    static const QStringList own = {"qrc", "data", "blob", "about", "chrome", "chrome-extension"};
    return own.contains(url.scheme().toLower());
}

namespace {

// Navigation the page is asked to do: refused unless it is to one of our own pages.
class OwnPagesOnlyPage final : public QWebEnginePage {
public:
    OwnPagesOnlyPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> refused)
        : QWebEnginePage(profile, parent), refused_(std::move(refused))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool mainFrame) override
    {
        if (isOwnWebPage(url)) return QWebEnginePage::acceptNavigationRequest(url, type, mainFrame);
        if (mainFrame) refused_(url);
        return false;
    }

private:
    std::function<void(const QUrl&)> refused_;
};

// Whatever an own page would load besides (a picture, a script, a frame from the
// network) is not fetched either.
class OwnPagesOnlyInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!isOwnWebPage(info.requestUrl())) info.block(true);
    }
};

}  // namespace

TfrmWeb::TfrmWeb(Frame& frame) : QWidget(nullptr, Qt::Window), frame_(frame)
{
    setObjectName("TfrmWeb");
    setWindowTitle("Quelta/TARVIK - web browser");
    setAttribute(Qt::WA_DeleteOnClose);
    // The frame decides when the program ends; this window never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Off the record and without an HTTP cache: nothing is read from or written to a
    // cache, and nothing of the browsing is kept on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* ws = profile_->settings();
    ws->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    ws->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);

    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setStyleSheet("QPushButton { background: #c8f0c8; border: 1px solid #6a9a6a; padding: 2px 8px; }");
        return b;
    };
    Label_URL = new QLabel("URL:", this);
    Label_URL->setObjectName("Label_URL");
    Edit_URL = new QLineEdit(this);
    Edit_URL->setObjectName("Edit_URL");
    RzBitBtn_Go = button("Go", "RzBitBtn_Go");
    RzBitBtn_Stop = button("Stop", "RzBitBtn_Stop");
    RzBitBtn_Back = button("Back", "RzBitBtn_Back");
    RzBitBtn_Forward = button("Forward", "RzBitBtn_Forward");
    RzBitBtn_QueltaHome = button("Quelta home", "RzBitBtn_QueltaHome");
    RzBitBtn_Search = button("Search", "RzBitBtn_Search");
    RzBitBtn_Home = button("Home", "RzBitBtn_Home");
    RzBitBtn_Refresh = button("Refresh", "RzBitBtn_Refresh");
    RzBitBtn_Print = button("Print", "RzBitBtn_Print");
    RzBitBtn_Close = button("Close", "RzBitBtn_Close");

    Label_Sandbox = new QLabel(this);
    Label_Sandbox->setObjectName("Label_Sandbox");
    Label_Sandbox->setTextFormat(Qt::PlainText);
    Label_Sandbox->setWordWrap(true);
    Label_Sandbox->setStyleSheet("QLabel { background: #fff3c4; color: #7a2e00; padding: 3px; }");
    Label_Sandbox->hide();

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName("WebBrowser1");
    sandboxReason_ = webSandboxOffReason();
    const bool allowAll = setting("allowwithoutsandbox", "0").trimmed() == "1";
    ownPagesOnly_ = !sandboxReason_.isEmpty() && !allowAll;
    if (ownPagesOnly_) {
        profile_->setUrlRequestInterceptor(new OwnPagesOnlyInterceptor(profile_));
        WebBrowser1->setPage(
            new OwnPagesOnlyPage(profile_, WebBrowser1, [this](const QUrl& url) { refused(url); }));
        Label_Sandbox->setText(sandboxReason_ +
                               ": this window shows only the program's own pages. Open other pages in a "
                               "browser of your own, or run Tarvik as your own user.");
        Label_Sandbox->show();
    } else {
        WebBrowser1->setPage(new QWebEnginePage(profile_, WebBrowser1));
        if (!sandboxReason_.isEmpty()) {
            Label_Sandbox->setText("Warning: " + sandboxReason_ +
                                   ", and the setting Web/allowwithoutsandbox lets every page in: a page "
                                   "from the network meets no sandbox here.");
            Label_Sandbox->show();
        }
    }

    // The go button is the window's default: Enter in the address box goes.
    connect(Edit_URL, &QLineEdit::returnPressed, this, &TfrmWeb::RzBitBtn_GoClick);
    connect(RzBitBtn_Go, &QPushButton::clicked, this, &TfrmWeb::RzBitBtn_GoClick);
    connect(RzBitBtn_Stop, &QPushButton::clicked, WebBrowser1, &QWebEngineView::stop);
    // Back and Forward with nowhere to go do nothing.
    connect(RzBitBtn_Back, &QPushButton::clicked, WebBrowser1, &QWebEngineView::back);
    connect(RzBitBtn_Forward, &QPushButton::clicked, WebBrowser1, &QWebEngineView::forward);
    connect(RzBitBtn_QueltaHome, &QPushButton::clicked, this,
            [this] { Navigate(QString::fromStdString(frame_.webPage("quelta"))); });
    connect(RzBitBtn_Search, &QPushButton::clicked, this,
            [this] { Navigate(setting("searchpage", "https://duckduckgo.com/")); });
    connect(RzBitBtn_Home, &QPushButton::clicked, this, [this] {
        const std::string home = frame_.webPage("home");
        Navigate(setting("browserhome", home.c_str()));
    });
    connect(RzBitBtn_Refresh, &QPushButton::clicked, WebBrowser1, &QWebEngineView::reload);
    connect(RzBitBtn_Print, &QPushButton::clicked, this, &TfrmWeb::RzBitBtn_PrintClick);
    connect(RzBitBtn_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(WebBrowser1, &QWebEngineView::loadFinished, this,
            [this](bool) { Edit_URL->setText(WebBrowser1->url().toString()); });
    connect(WebBrowser1, &QWebEngineView::printFinished, this, [this](bool ok) {
        delete printer_;
        printer_ = nullptr;
        emit printFinished(ok);
        if (closeAfterPrint_) close();
    });

    choosePrinter = [this](QPrinter& p) {
        QPrintDialog dlg(&p, this);
        return dlg.exec() == QDialog::Accepted;
    };
    resize(795, 550);
    layoutControls();
}

TfrmWeb::~TfrmWeb()
{
    // The page goes before the profile it was made with.
    delete WebBrowser1;
    WebBrowser1 = nullptr;
    delete printer_;
}

QString TfrmWeb::setting(const char* key, const char* def) const
{
    return QString::fromStdString(frame_.settings().readString("Web", key, def));
}

void TfrmWeb::Navigate(const QString& address)
{
    const QUrl url = webAddressFor(address, setting("searchquery", "https://duckduckgo.com/?q=%1"));
    if (url.isEmpty()) return;
    Edit_URL->setText(url.toString());
    WebBrowser1->load(url);
}

void TfrmWeb::RzBitBtn_GoClick() { Navigate(Edit_URL->text()); }

void TfrmWeb::refused(const QUrl& url)
{
    Label_Sandbox->setText(sandboxReason_ + ": this window shows only the program's own pages, so " +
                           url.toDisplayString() +
                           " was not opened. Open it in a browser of your own, or run Tarvik as your own user.");
    Label_Sandbox->show();
    layoutControls();
}

void TfrmWeb::RzBitBtn_PrintClick()
{
    if (printer_) return;  // the last print is still being made
    auto* p = new QPrinter(QPrinter::HighResolution);
    if (!choosePrinter(*p)) {
        delete p;
        return;
    }
    printer_ = p;
    WebBrowser1->print(printer_);
}

void TfrmWeb::layoutControls()
{
    // The address box is 110 pixels narrower than the window, the go button 47 pixels
    // right of the box's width, "Close" 59 pixels in from the right edge.
    const int w = width();
    Label_URL->setGeometry(6, 8, 30, 22);
    Edit_URL->setGeometry(38, 6, std::max(40, w - 110), 24);
    RzBitBtn_Go->setGeometry(Edit_URL->width() + 47, 6, 50, 24);
    int x = 6;
    for (QPushButton* b : {RzBitBtn_Stop, RzBitBtn_Back, RzBitBtn_Forward, RzBitBtn_QueltaHome,
                           RzBitBtn_Search, RzBitBtn_Home, RzBitBtn_Refresh, RzBitBtn_Print}) {
        const int bw = b->sizeHint().width();
        b->setGeometry(x, 36, bw, 26);
        x += bw + 4;
    }
    RzBitBtn_Close->setGeometry(w - 59, 36, 53, 26);
    int top = 68;
    if (!Label_Sandbox->isHidden()) {
        const int h = Label_Sandbox->heightForWidth(w - 12);
        Label_Sandbox->setGeometry(6, top, w - 12, std::max(h, 22));
        top += std::max(h, 22) + 4;
    }
    WebBrowser1->setGeometry(0, top, w, std::max(0, height() - top));
}

void TfrmWeb::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutControls();
}

void TfrmWeb::closeEvent(QCloseEvent* e)
{
    // The engine is still painting on the printer: the window closes when it is done.
    if (printer_) {
        closeAfterPrint_ = true;
        e->ignore();
        return;
    }
    RegIniData_type& d = frame_.model().regIniData();
    d.WebFormLeft = x();
    d.WebFormTop = y();
    d.WebFormWidth = width();
    d.WebFormHeight = height();
    WriteWebFormCoords(frame_.settings(), d);
    appClock().processMessages();
    emit closed();
    e->accept();
}

}  // namespace tarvik
