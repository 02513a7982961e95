#include "app/help_viewer.h"

#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvik {

bool isOwnPage(const QUrl& url) { return url.scheme() == "qrc" || url.scheme() == "file"; }

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("HelpViewer");
    setWindowTitle("Tarvik help");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("HelpBrowser");
    // Links out of our own pages go to the desktop's browser.
    browser_->setOpenExternalLinks(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(browser_);
    resize(640, 560);
}

bool HelpViewer::showPage(const QUrl& url)
{
    // QFile reads both ":/help/…" (the qrc: page) and local paths.
    const QString path = url.scheme() == "qrc" ? ":" + url.path() : url.toLocalFile();
    if (!QFile::exists(path)) return false;
    browser_->setSource(url);
    const QString title = browser_->documentTitle();
    setWindowTitle(title.isEmpty() ? "Tarvik help" : "Tarvik help - " + title);
    return true;
}

}  // namespace tarvik
