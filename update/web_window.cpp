/*
 * Runs a browser window whose freedom is settled once, in the constructor: with the sandbox off
 * and no setting to allow it, a filtering page and a request interceptor are in place before
 * anything loads. Typed text and the three page buttons go through Navigate, which turns them into
 * a URL. A print job lasts from printClicked to the engine's printFinished signal, with printer_
 * as its mark, and a close asked for meanwhile is put off until then. An accepted close stores the
 * window's place, emits closed and lets Qt delete the window.
 */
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

// The first test that applies supplies the text, so root is named even when a variable is set as
// well. The result opens the banner's sentence, hence no full stop.
QString webSandboxOffReason()
{
#ifndef Q_OS_WIN
    if (geteuid() == 0) return QStringLiteral("Tarvik runs as root, where the web engine cannot use its sandbox");
#endif
    const QByteArray off = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // Unset, empty and "0" all leave the sandbox on; other values count as switching it off.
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
    // The scheme alone decides. "file" is not listed, so local files are refused along with the
    // network, and so is a URL without a scheme.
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
        // Only a refusal in the main frame reaches the banner; one in a subframe is dropped
        // silently.
        if (mainFrame) refused_(url);
        return false;
    }

private:
    // Captures the window. The page is a child of the view, which the window's destructor deletes
    // first, so the capture stays valid for the page's whole life.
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
    // A close that closeEvent accepts also deletes the window; an ignored one leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    // The frame decides when the program ends; this window never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Off the record and without an HTTP cache: nothing is read from or written to a
    // cache, and nothing of the browsing is kept on disk.
    profile_ = new QWebEngineProfile(this);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    QWebEngineSettings* ws = profile_->settings();
    // The engine's PDF viewer works only with plugins enabled too, so the two settings belong
    // together.
    ws->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    ws->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);

    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setStyleSheet("QPushButton { background: #c8f0c8; border: 1px solid #6a9a6a; padding: 2px 8px; }");
        return b;
    };
    urlLabel = new QLabel("URL:", this);
    urlLabel->setObjectName("urlLabel");
    urlEdit = new QLineEdit(this);
    urlEdit->setObjectName("urlEdit");
    goButton = button("Go", "goButton");
    stopButton = button("Stop", "stopButton");
    backButton = button("Back", "backButton");
    forwardButton = button("Forward", "forwardButton");
    queltaHomeButton = button("Quelta home", "queltaHomeButton");
    searchButton = button("Search", "searchButton");
    homeButton = button("Home", "homeButton");
    refreshButton = button("Refresh", "refreshButton");
    printButton = button("Print", "printButton");
    RzBitBtn_Close = button("Close", "RzBitBtn_Close");

    sandboxLabel = new QLabel(this);
    sandboxLabel->setObjectName("sandboxLabel");
    sandboxLabel->setTextFormat(Qt::PlainText);
    sandboxLabel->setWordWrap(true);
    sandboxLabel->setStyleSheet("QLabel { background: #fff3c4; color: #7a2e00; padding: 3px; }");
    sandboxLabel->hide();

    browser = new QWebEngineView(this);
    browser->setObjectName("browser");
    sandboxReason_ = webSandboxOffReason();
    const bool allowAll = setting("allowwithoutsandbox", "0").trimmed() == "1";
    // No reason gives false; a reason with the setting at "1" gives false and a warning; a reason
    // with another value, "true" included, gives true.
    ownPagesOnly_ = !sandboxReason_.isEmpty() && !allowAll;
    if (ownPagesOnly_) {
        // The interceptor sits on the profile, so it sees what the page filter is not asked about,
        // such as pictures and scripts. The profile is its parent and deletes it.
        profile_->setUrlRequestInterceptor(new OwnPagesOnlyInterceptor(profile_));
        browser->setPage(
            new OwnPagesOnlyPage(profile_, browser, [this](const QUrl& url) { refused(url); }));
        sandboxLabel->setText(sandboxReason_ +
                               ": this window shows only the program's own pages. Open other pages in a "
                               "browser of your own, or run Tarvik as your own user.");
        sandboxLabel->show();
    } else {
        // The page is made on profile_ explicitly: a view left to itself would use Qt's default
        // profile, without the cache and cookie settings above.
        browser->setPage(new QWebEnginePage(profile_, browser));
        if (!sandboxReason_.isEmpty()) {
            sandboxLabel->setText("Warning: " + sandboxReason_ +
                                   ", and the setting Web/allowwithoutsandbox lets every page in: a page "
                                   "from the network meets no sandbox here.");
            sandboxLabel->show();
        }
    }

    // The go button is the window's default: Enter in the address box goes.
    connect(urlEdit, &QLineEdit::returnPressed, this, &TfrmWeb::goClicked);
    connect(goButton, &QPushButton::clicked, this, &TfrmWeb::goClicked);
    connect(stopButton, &QPushButton::clicked, browser, &QWebEngineView::stop);
    // Back and Forward with nowhere to go do nothing.
    connect(backButton, &QPushButton::clicked, browser, &QWebEngineView::back);
    connect(forwardButton, &QPushButton::clicked, browser, &QWebEngineView::forward);
    connect(queltaHomeButton, &QPushButton::clicked, this,
            [this] { Navigate(QString::fromStdString(frame_.webPage("quelta"))); });
    connect(searchButton, &QPushButton::clicked, this,
            [this] { Navigate(setting("searchpage", "https://duckduckgo.com/")); });
    connect(homeButton, &QPushButton::clicked, this, [this] {
        // Kept in a local so that the characters behind c_str() last through the call below.
        const std::string home = frame_.webPage("home");
        Navigate(setting("browserhome", home.c_str()));
    });
    connect(refreshButton, &QPushButton::clicked, browser, &QWebEngineView::reload);
    connect(printButton, &QPushButton::clicked, this, &TfrmWeb::printClicked);
    connect(RzBitBtn_Close, &QPushButton::clicked, this, &QWidget::close);
    // Puts the address actually reached, after redirects for instance, into the box, whether or
    // not the load succeeded.
    connect(browser, &QWebEngineView::loadFinished, this,
            [this](bool) { urlEdit->setText(browser->url().toString()); });
    // The engine paints on the printer until this signal, so it is deleted no sooner. printer_
    // must be null before close(), or closeEvent would put the close off again.
    connect(browser, &QWebEngineView::printFinished, this, [this](bool ok) {
        delete printer_;
        printer_ = nullptr;
        emit printFinished(ok);
        if (closeAfterPrint_) close();
    });

    // The default choice, made in a dialog that writes into the printer passed in; false means
    // that nothing is printed.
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
    delete browser;
    browser = nullptr;
    delete printer_;
}

QString TfrmWeb::setting(const char* key, const char* def) const
{
    return QString::fromStdString(frame_.settings().readString("Web", key, def));
}

void TfrmWeb::Navigate(const QString& address)
{
    // Words fill the template percent-encoded: "stepper motor" goes in as "stepper%20motor". Blank
    // text gives an empty URL, and then both the box and the page stay as they are.
    const QUrl url = webAddressFor(address, setting("searchquery", "https://duckduckgo.com/?q=%1"));
    if (url.isEmpty()) return;
    urlEdit->setText(url.toString());
    browser->load(url);
}

void TfrmWeb::goClicked() { Navigate(urlEdit->text()); }

void TfrmWeb::refused(const QUrl& url)
{
    // toDisplayString leaves out a password contained in the address.
    sandboxLabel->setText(sandboxReason_ + ": this window shows only the program's own pages, so " +
                           url.toDisplayString() +
                           " was not opened. Open it in a browser of your own, or run Tarvik as your own user.");
    sandboxLabel->show();
    // The longer text may wrap onto more lines, so the banner and the page below it need new
    // heights.
    layoutControls();
}

void TfrmWeb::printClicked()
{
    if (printer_) return;  // the last print is still being made
    auto* p = new QPrinter(QPrinter::HighResolution);
    // Until the choice is accepted the printer belongs to this method. Setting printer_ afterwards
    // marks the job as running, which holds off a second print and a close.
    if (!choosePrinter(*p)) {
        delete p;
        return;
    }
    printer_ = p;
    browser->print(printer_);
}

void TfrmWeb::layoutControls()
{
    // The address box is 110 pixels narrower than the window, the go button 47 pixels
    // right of the box's width, "Close" 59 pixels in from the right edge.
    const int w = width();
    urlLabel->setGeometry(6, 8, 30, 22);
    urlEdit->setGeometry(38, 6, std::max(40, w - 110), 24);
    // At a width of 795 the box is 685 wide and the button runs from 732 to 782.
    goButton->setGeometry(urlEdit->width() + 47, 6, 50, 24);
    int x = 6;
    for (QPushButton* b : {stopButton, backButton, forwardButton, queltaHomeButton,
                           searchButton, homeButton, refreshButton, printButton}) {
        const int bw = b->sizeHint().width();
        b->setGeometry(x, 36, bw, 26);
        x += bw + 4;
    }
    RzBitBtn_Close->setGeometry(w - 59, 36, 53, 26);
    int top = 68;
    // isHidden() and not isVisible(): the constructor lays out before the window is shown, when
    // even a banner meant to be seen is not yet visible.
    if (!sandboxLabel->isHidden()) {
        // The wrapped text's height depends on the width, so it is worked out on every layout.
        // With a height of 40 the page starts at 68 + 40 + 4 = 112; without a banner it starts at
        // 68.
        const int h = sandboxLabel->heightForWidth(w - 12);
        sandboxLabel->setGeometry(6, top, w - 12, std::max(h, 22));
        top += std::max(h, 22) + 4;
    }
    browser->setGeometry(0, top, w, std::max(0, height() - top));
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
        // The printFinished handler reads this flag and calls close() again, which then gets past
        // this test.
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
    // Sent while the window still exists, so receivers can let go of their pointer before the
    // accepted close deletes it.
    emit closed();
    e->accept();
}

}  // namespace tarvik
