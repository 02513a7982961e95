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
#include <QWebEngineView>

#include "common/runtime.h"
#include "core/frame.h"
#include "core/settings.h"
#include "update/web_address.h"

namespace tarvik {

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

    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName("WebBrowser1");
    WebBrowser1->setPage(new QWebEnginePage(profile_, WebBrowser1));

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
    WebBrowser1->setGeometry(0, 68, w, std::max(0, height() - 68));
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
    RegIniData_type& d = frame_.regIniData();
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
