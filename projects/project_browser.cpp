/*
 * Shows the project list in a grid and acts on the focused row: its address can be opened and its
 * printout requested. The constructor builds the controls, wires the grid's signals and tries to
 * connect; OpenProjectBrowser then fills comments_ and data_ for each opening and hands data_ to
 * the grid. From there the grid's focus signal drives the address label and the print button, and
 * its grouping signal drives the step buttons. Closing hides the window, so the object and its
 * connection live on.
 */
#include "projects/project_browser.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "common/messages.h"
#include "common/runtime.h"
#include "core/frame.h"
#include "projects/project_grid.h"
#include "widgets/screen_fit.h"

namespace tarvik {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    // Shown as typed: an address is never read as markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(p);
}

void LinkLabel::setUrl(const QString& url)
{
    url_ = url;
    setText(url);
    setToolTip(url);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // The label keeps receiving the mouse after a press, even outside its area, so the position is
    // checked: dragging off the label before letting go cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
    QLabel::mouseReleaseEvent(e);
}

// Strict parsing makes a malformed address invalid instead of repairing it. The scheme and host
// are checked last, on the final form, so a prefixed address passes the same tests as one typed in
// full.
QUrl projectWebAddress(const QString& url)
{
    const QString t = url.trimmed();
    if (t.isEmpty()) return {};
    QUrl u(t, QUrl::StrictMode);
    // Without a scheme, a host name with a dot in it is taken as a web address.
    const bool bareHost = !t.contains("://") && t.section('/', 0, 0).contains('.');
    if ((u.scheme().isEmpty() && bareHost) || (bareHost && t.startsWith("www.", Qt::CaseInsensitive)))
        u = QUrl("http://" + t, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != "http" && scheme != "https") || u.host().isEmpty()) return {};
    return u;
}

ProjectBrowser::ProjectBrowser(Frame& frame, QWidget* parent)
    : QWidget(parent, Qt::Window), frame_(frame), db_(std::make_unique<ProjectDb>(readDbSettings(frame.settings())))
{
    setObjectName("ProjectBrowser");
    setWindowTitle("TARVIK  -  Project database browser");
    // Its designed size where the screen has room for it, on screen always.
    placeCentred(this, QSize(1060, 700));

    printButton = new QPushButton("Print selected project", this);
    printButton->setObjectName("printButton");
    priorButton = new QPushButton(this);
    priorButton->setObjectName("priorButton");
    priorButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    priorButton->setToolTip("Previous project");
    nextButton = new QPushButton(this);
    nextButton->setObjectName("nextButton");
    nextButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    nextButton->setToolTip("Next project");
    RzBitBtn_Close = new QPushButton("Close", this);
    RzBitBtn_Close->setObjectName("RzBitBtn_Close");

    urlLabel = new QLabel("Project URL: ", this);
    urlLabel->setObjectName("urlLabel");
    projectUrlLabel = new LinkLabel(this);
    projectUrlLabel->setObjectName("projectUrlLabel");

    dxDBGrid_projects = new ProjectGrid(this);
    dxDBGrid_projects->setObjectName("dxDBGrid_projects");

    auto* strip = new QHBoxLayout;
    strip->addWidget(printButton);
    strip->addSpacing(12);
    strip->addWidget(priorButton);
    strip->addWidget(nextButton);
    strip->addStretch(1);
    strip->addWidget(RzBitBtn_Close);
    auto* address = new QHBoxLayout;
    address->addWidget(urlLabel);
    address->addWidget(projectUrlLabel, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(strip);
    l->addLayout(address);
    l->addWidget(dxDBGrid_projects, 1);

    openUrl = [](const QUrl& u) { return QDesktopServices::openUrl(u); };

    connect(printButton, &QPushButton::clicked, this, &ProjectBrowser::printClicked);
    connect(priorButton, &QPushButton::clicked, this, &ProjectBrowser::priorClicked);
    connect(nextButton, &QPushButton::clicked, this, &ProjectBrowser::nextClicked);
    connect(RzBitBtn_Close, &QPushButton::clicked, this, &ProjectBrowser::RzBitBtn_CloseClick);
    connect(projectUrlLabel, &LinkLabel::clicked, this, &ProjectBrowser::projectUrlClicked);
    connect(dxDBGrid_projects, &ProjectGrid::focusChanged, this, &ProjectBrowser::focusChanged);
    connect(dxDBGrid_projects, &ProjectGrid::groupingChanged, this, &ProjectBrowser::groupingChanged);
    // The grid has no data yet, so the starting state is set by hand: step buttons enabled, no
    // address, printing disabled. Both calls touch controls, so they have to come after those are
    // created.
    groupingChanged(false);
    focusChanged(-1);

    // A failure is not reported here; the caller asks connected() and connectError(). connected_
    // records this one attempt, while a later query can still connect by itself through
    // ProjectDb::run.
    connected_ = db_->open();
}

ProjectBrowser::~ProjectBrowser() = default;

void ProjectBrowser::OpenProjectBrowser()
{
    comments_.clear();
    // A failure here leaves comments_ empty but does not stop the project list from loading.
    if (!db_->loadComments(comments_)) appMessages().error(db_->lastError().toStdString());
    dxDBGrid_projects->setHighlight(HighlightColour);
    projectUrlLabel->setUrl(QString());
    ProjectResult projects;
    if (!db_->loadProjects(projects)) {
        appMessages().error(db_->lastError().toStdString());
        // A read that breaks off half-way can leave column names behind without rows; starting
        // from an empty result drops those too.
        projects = {};
    }
    data_.load(projects, comments_);
    dxDBGrid_projects->setData(&data_);
    dxDBGrid_projects->setFocus();
}

// The row is an index into data_, and a negative one means that no project is focused.
// showPrintout is looked at on each focus change, so setting it does not enable the button until
// the focus next moves.
void ProjectBrowser::focusChanged(int row)
{
    projectUrlLabel->setUrl(row >= 0 ? data_.url(row) : QString());
    printButton->setEnabled(row >= 0 && showPrintout);
}

void ProjectBrowser::groupingChanged(bool grouped)
{
    priorButton->setEnabled(!grouped);
    nextButton->setEnabled(!grouped);
}

void ProjectBrowser::priorClicked() { dxDBGrid_projects->focusPrevious(); }
void ProjectBrowser::nextClicked() { dxDBGrid_projects->focusNext(); }
void ProjectBrowser::RzBitBtn_CloseClick() { close(); }

void ProjectBrowser::printClicked()
{
    const int row = dxDBGrid_projects->focusedRow();
    // Checked again because this method is public and can be called without going through the
    // button.
    if (row < 0 || !showPrintout) return;
    showPrintout(frame_, *db_, data_.id(row));
}

// A click on an empty label does nothing. An address that projectWebAddress turns down is shown in
// the warning as stored, so the user can see what was entered.
void ProjectBrowser::projectUrlClicked()
{
    const QString url = projectUrlLabel->url();
    if (url.trimmed().isEmpty()) return;
    const QUrl u = projectWebAddress(url);
    if (!u.isValid()) {
        appMessages().warning("The project's address is not a web page address, so it is not opened:\n" +
                                  url.toStdString());
        return;
    }
    if (!openUrl(u)) appMessages().warning("No web browser could be started for " + u.toString().toStdString());
}

// RzBitBtn_CloseClick and the window frame's own close both arrive here. data_, the grid and the
// database connection stay as they are while the window is hidden.
void ProjectBrowser::closeEvent(QCloseEvent* e)
{
    // Kept for the next opening, which reloads everything; the comments go now.
    e->ignore();
    hide();
    comments_.clear();
}

}  // namespace tarvik
