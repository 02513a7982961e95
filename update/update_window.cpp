/*
 * Runs the update dialog: look at the server, offer the signed release, download it, ask, and
 * start the setup program. The network calls run on the window's own thread and call pump() while
 * they wait, so clicks are handled in the middle of look() and get(). busy_ keeps the window from
 * closing under them, and the disabled buttons keep a second run from starting. Each look begins
 * with ResetUpdateWindow(), which drops the session and reads the settings anew; the download then
 * needs the session and the signed offer that look left behind.
 */
#include "update/update_window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <atomic>
#include <memory>

#include "common/runtime.h"
#include "core/frame.h"
#include "core/model.h"
#include "update/partial_file.h"
#include "update/release_signature.h"

namespace tarvik {

namespace {
// Message boxes break lines the way the rest of the program does.
constexpr const char* Br = "\r\n";

QString q(const std::string& s) { return QString::fromStdString(s); }

// A label shows its LF CR breaks as plain line breaks (a lone CR would draw as a blank
// at the start of the next line here).
QString labelText(const std::string& s) { return QString::fromStdString(withPlainBreaks(s)); }

void setBold(QLabel* l, bool bold)
{
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}
}  // namespace

TfrmUpdate::TfrmUpdate(Frame& frame, QWidget* parent)
    : QDialog(parent ? parent : frame.frameWidget()), frame_(frame)
{
    setObjectName("TfrmUpdate");
    setWindowTitle(" Quelta / TARVIK internet updates");
    // Modal to the frame only: the web window opened by Help stays usable.
    setWindowModality(Qt::WindowModal);
    build();
    // Measured before the reset below hides the progress bar and two of the buttons. Hidden
    // widgets do not count in a layout, so a later measurement could come out too small for them.
    setFixedSize(sizeHint().expandedTo(QSize(540, 470)));
    // Comes after build() because it writes to the labels and buttons made there.
    ResetUpdateWindow();
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::build()
{
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one, such as the download.
        b->setAutoDefault(false);
        return b;
    };
    auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };

    auto* top = new QHBoxLayout;
    lookButton = button("Look for updates", "lookButton");
    RzBitBtn_Exit = button("Exit", "RzBitBtn_Exit");
    RzBitBtn_Help = button("Help", "RzBitBtn_Help");
    lookingLabel = label("Looking for update information file on FTP server...", "lookingLabel");
    setBold(lookingLabel, true);
    top->addWidget(lookButton);
    top->addWidget(RzBitBtn_Exit);
    top->addWidget(RzBitBtn_Help);
    top->addWidget(lookingLabel, 1);

    auto* panel = new QFrame(this);
    panel->setObjectName("mainPanel");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));  // cream
    panel->setPalette(pal);
    auto* p = new QVBoxLayout(panel);
    auto* heading = label("Program update", "headingLabel");
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 4);
    heading->setFont(hf);
    p->addWidget(heading);
    p->addWidget(label("Version currently installed:", "installedCaptionLabel"));
    installedLabel = label("", "installedLabel");
    setBold(installedLabel, true);
    p->addWidget(installedLabel);
    latestOnLabel = label("", "latestOnLabel");
    p->addWidget(latestOnLabel);
    availableLabel = label("", "availableLabel");
    setBold(availableLabel, true);
    p->addWidget(availableLabel);
    actionMsgLabel = label("", "actionMsgLabel");
    actionMsgLabel->setStyleSheet("color: maroon;");
    p->addWidget(actionMsgLabel);
    // The loop runs over the addresses of the members, since it creates the labels and stores them
    // there; comparing the address picks the object name.
    for (QLabel** l : {&report1Label, &report2Label, &report3Label}) {
        const char* name = l == &report1Label   ? "report1Label"
                           : l == &report2Label ? "report2Label"
                                                : "report3Label";
        *l = label("", name);
        (*l)->setWordWrap(true);
        p->addWidget(*l);
    }
    releaseLabel = label("", "releaseLabel");
    releaseLabel->setWordWrap(true);
    p->addWidget(releaseLabel);
    warningLabel = label("", "warningLabel");
    warningLabel->setWordWrap(true);
    warningLabel->setStyleSheet("color: #b00000; font-weight: bold;");
    p->addWidget(warningLabel);

    p->addStretch(1);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setRange(0, 100);
    progressBar->setStyleSheet(
        "QProgressBar { background: yellow; border: 1px solid gray; text-align: center; }"
        "QProgressBar::chunk { background: blue; }");
    p->addWidget(progressBar);
    bytesLabel = label("", "bytesLabel");
    p->addWidget(bytesLabel);
    auto* buttons = new QHBoxLayout;
    getUpdateButton = button("Get program update", "getUpdateButton");
    cancelButton = button("Cancel download", "cancelButton");
    historyButton = button("Tarvik version history ", "historyButton");
    buttons->addWidget(getUpdateButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(historyButton);
    p->addLayout(buttons);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(panel, 1);

    // Texts from the server and the installed-version record are text, never markup: a
    // control file cannot make the window show links or pictures of its choosing.
    for (QLabel* l : {installedLabel, availableLabel, actionMsgLabel, report1Label, report2Label,
                      report3Label, releaseLabel, warningLabel, latestOnLabel, bytesLabel})
        l->setTextFormat(Qt::PlainText);

    launchTimer = new QTimer(this);
    launchTimer->setObjectName("launchTimer");
    // Twelve seconds, once: the longest launchSetup() waits for the setup program's start. It is
    // started there, not here.
    launchTimer->setInterval(12000);
    launchTimer->setSingleShot(true);

    connect(lookButton, &QPushButton::clicked, this, &TfrmUpdate::lookClicked);
    // Exit goes through reject(), as the Esc key does, so the busy_ test there covers both.
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmUpdate::reject);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmUpdate::helpClicked);
    connect(getUpdateButton, &QPushButton::clicked, this, &TfrmUpdate::getUpdateClicked);
    connect(cancelButton, &QPushButton::clicked, this, &TfrmUpdate::cancelClicked);
    connect(historyButton, &QPushButton::clicked, this, &TfrmUpdate::historyClicked);
}

std::string TfrmUpdate::tempFile(const std::string& name) const
{
    std::string folder = frame_.model().tempFolder();
    // Without a temporary folder in the model, a Temp folder under the program data is used. The
    // folder is created on every call, so the path can be written to at once. An empty name asks
    // for the folder itself.
    if (folder.empty()) folder = joinPath(frame_.places().programDataFolder, "Temp");
    QDir().mkpath(q(folder));
    return joinPath(folder, name);
}

std::string TfrmUpdate::localControlPath() const { return tempFile(settings_.localControl); }
// launchSetup() starts this path, while the session writes to its own setupPath(). They agree
// because the session gets the same settings_ and tempFile("") as its folder; change one and the
// other has to follow.
std::string TfrmUpdate::localSetupPath() const { return tempFile(settings_.localSetup); }

// Brings the window back to its state before any look. It destroys the session, so it must not run
// while look() or get() is still on the stack; the disabled look button sees to that.
void TfrmUpdate::ResetUpdateWindow()
{
    lookingLabel->hide();
    progressBar->hide();
    getUpdateButton->hide();
    cancelButton->hide();
    bytesLabel->clear();
    control_ = UpdateControl{};
    report_ = ReportLines{};
    report2_.clear();
    report3_.clear();
    downloading_ = false;
    cancelRequested_ = false;
    launchTimeout_ = false;
    session_.reset();
    // A default result counts as Done with an offer that has no reason, so the release line comes
    // out blank until a look has finished.
    look_ = LookResult{};
    refreshLabels();
    // Read again at each look, so a changed setting takes effect without reopening the window.
    settings_ = readUpdateSettings(frame_.settings());
    installed_ = readInstalledVersion(settings_.installedRecord);
    latestOnLabel->setText(q("Latest version on " + settings_.siteName));
    // A download a killed run left behind is no file of anyone's now.
    PartialFile::removeLeftovers(localSetupPath());
    // Needed a second time: the installed version and the settings, on which the labels and
    // warnings depend, were read after the first pass.
    refreshLabels();
}

void TfrmUpdate::refreshLabels()
{
    const UpdateLabels l = UpdateLabels::from(installed_, control_, report_);
    installedLabel->setText(q(l.installed));
    availableLabel->setText(q(l.available));
    actionMsgLabel->setText(q(l.action));
    report1Label->setText(labelText(l.report1));
    // The second and third report come from the stored texts and not from l. They stay empty until
    // a look fills them, and a download clears them again.
    report2Label->setText(labelText(report2_));
    report3Label->setText(labelText(report3_));
    showWarnings();
}

void TfrmUpdate::showWarnings()
{
    std::string release;
    if (look_.status == LookResult::Status::Done) {
        release = releaseText(look_.offer);
        // The signed version is the one that counts, but a control file that disagrees is
        // mentioned: signed 2.2 with 2.1 in the control file adds "(the control file names 2.1)".
        const std::string& named = look_.control.newversion;
        if (look_.offer.signedRelease() && !named.empty() && named != look_.offer.manifest.version)
            release += " (the control file names " + named + ")";
    }
    releaseLabel->setText(q(release));
    std::vector<std::string> w;
    if (look_.status == LookResult::Status::Done) {
        const std::string older = olderReleaseWarning(installed_, look_.offeredVersion());
        if (!older.empty()) w.push_back(older);
    }
    if (settings_.allowClearFtp()) {
        // The stronger wording needs a finished look that really went without TLS; before that,
        // only the setting is reported.
        w.push_back(look_.clearFtp ? "The update server was reached without TLS (Update/ftptls=try): the password "
                                     "and the files crossed the network unprotected."
                                   : "Clear FTP is allowed (Update/ftptls=try): a server without TLS is used "
                                     "unprotected, password and files.");
    }
    std::string text;
    for (const std::string& line : w) text += (text.empty() ? "" : "\n") + line;
    warningLabel->setText(q(text));
}

// Called from the session's idle and progress callbacks. It runs waiting events, so slots such as
// cancelClicked() can run before it returns, inside the transfer that called it.
void TfrmUpdate::pump()
{
    // Every notification may repaint the window; a few milliseconds apart is enough for
    // the user and keeps a fast download fast.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the last run at 1000 ms, calls at 1004 and 1009 return at once and the one at 1010
    // handles events.
    if (now - lastPump_ < 10) return;
    lastPump_ = now;
    appClock().processMessages();
}

void TfrmUpdate::lookClicked()
{
    // Has to come first: the session below is built from the settings_ read in there.
    ResetUpdateWindow();
    lookingLabel->show();
    // Clicks are delivered while the look runs, and a second look would destroy the session still
    // at work.
    lookButton->setEnabled(false);
    RzBitBtn_Exit->setEnabled(false);
    busy_ = true;
    // Copies of the control file are no longer kept; one left by an earlier version goes.
    QFile::remove(q(localControlPath()));
    // Draws the "Looking for..." line before connecting, which may keep the window waiting.
    appClock().processMessages();

    // Every way out after this point has to call it, or the window stays busy and cannot be
    // closed. On failure it runs after the message box, so the buttons stay disabled while the box
    // is open.
    auto finish = [this] {
        lookingLabel->hide();
        lookButton->setEnabled(true);
        RzBitBtn_Exit->setEnabled(true);
        busy_ = false;
    };
    session_ = std::make_unique<UpdateSession>(settings_, tempFile(""));
    // The callback holds this window, which is sound because the window owns the session and so
    // outlives it.
    session_->setIdle([this] { pump(); });
    const LookResult r = session_->look();
    switch (r.status) {
    case LookResult::Status::ConnectFailed:
        appMessages().warning(connectFailedText(settings_.siteName, r.error, Br));
        finish();
        return;
    case LookResult::Status::ControlMissing:
        appMessages().warning(std::string("Failed to find update control file") + Br + "(" +
                              QDir::toNativeSeparators(q(localControlPath())).toStdString() + ")" + Br + Br +
                              "You need to run Tarvik as administrator.");
        finish();
        return;
    case LookResult::Status::ControlUnreadable:
        // Not "no update": the file the server gave is no control file at all.
        appMessages().warning(controlUnreadableText(settings_, r.error));
        finish();
        return;
    case LookResult::Status::Done: break;
    }
    // Stored only for a finished look. After a failure look_ keeps its reset value, without a
    // signed offer, and getUpdateClicked() refuses to start.
    look_ = r;
    lookingLabel->hide();
    control_ = r.control;
    const LookView v = viewOfLook(installed_, r);
    // The reports must be in place before refreshLabels(), which works out the first label from
    // report_ and copies the other two.
    report_ = v.report;
    report2_ = v.labels.report2;
    report3_ = v.labels.report3;
    refreshLabels();
    // A release without the maker's signature could never be started: nothing to get.
    if (r.offer.signedRelease()) getUpdateButton->show();
    finish();
}

void TfrmUpdate::getUpdateClicked()
{
    // With the offer signed, get() uses the one the session kept from the same look and does not
    // ask the server for another.
    if (!session_ || !look_.offer.signedRelease()) return;
    report_ = ReportLines{};
    report2_.clear();
    report3_.clear();
    refreshLabels();
    // After refreshLabels(), because that call has just filled this label again from the control
    // file.
    actionMsgLabel->clear();
    downloading_ = true;
    getUpdateButton->hide();
    cancelButton->show();
    cancelButton->setEnabled(true);
    lookButton->setEnabled(false);
    RzBitBtn_Exit->setEnabled(false);
    busy_ = true;
    progressBar->setValue(0);
    progressBar->show();
    setBold(bytesLabel, true);
    bytesLabel->setText("Connecting...");
    cancelRequested_ = false;
    appClock().processMessages();

    const GetResult got = session_->get([this](int64_t count, int64_t total) {
        // Pumping comes first, so a click on Cancel is taken here, between two pieces of the
        // download.
        pump();
        // Without a value there is nothing new to draw, and the bar and text stay as they are.
        if (auto v = progressAt(count, total, downloading_)) {
            progressBar->setValue(v->percent);
            setBold(bytesLabel, false);
            bytesLabel->setText(q(v->text));
        }
    });
    // Nothing is running any more: there is nothing to cancel.
    cancelButton->setEnabled(false);
    cancelButton->hide();
    // The last count reached is drawn before the transfer's end clears it (the progress
    // notifications draw at most every 10 ms).
    appClock().processMessages();

    switch (got.status) {
    case GetResult::Status::Done: break;
    case GetResult::Status::Cancelled:
        report_.line1 = "Download cancelled";
        // The session is kept, so the offer is still good and another click starts the download
        // afresh.
        endDownload(true);
        refreshLabels();
        return;
    case GetResult::Status::ConnectFailed:
        appMessages().warning(connectFailedText(settings_.siteName, got.error, Br));
        endDownload(true);
        return;
    case GetResult::Status::NotFound:
    case GetResult::Status::TransferFailed:
        appMessages().warning(std::string("Failed to find Install/Update file") + Br + "(" + settings_.remoteSetup +
                              ")");
        endDownload(true);
        refreshLabels();
        return;
    case GetResult::Status::NoRelease:
    case GetResult::Status::TooLarge:
    case GetResult::Status::Mismatch:
        endDownload(true);
        refreshLabels();
        appMessages().warning("The update program does not match the maker's signed release: " + got.error + "." +
                              Br + "The update program has been deleted and was not started.");
        return;
    }

    progressBar->hide();
    bytesLabel->clear();
    // busy_ stays set on this path: the window must not close during the question or the launch.
    // That is why endDownload() is not used here.
    downloading_ = false;
    appClock().processMessages();
    report_.line1 = settings_.localSetup + "  update program loaded into Temp folder";
    refreshLabels();
    // Said plainly before the question: this goes back to an older program.
    const std::string older = olderReleaseWarning(installed_, look_.offer.manifest.version);
    const MsgButton answer = appMessages().show(
        MsgIcon::Question, "",
        (older.empty() ? std::string() : older + Br + Br) + settings_.localSetup + "  update program loaded" + Br +
            "Do you wish to process with the update ?" + " (TARVIK will terminate)",
        BtnYes | BtnNo);
    // Closing the box counts as No. The checked file stays in the folder, but another click on the
    // download button makes get() delete it and fetch it again.
    if (answer != BtnYes) {
        getUpdateButton->show();
        refreshLabels();
        lookButton->setEnabled(true);
        RzBitBtn_Exit->setEnabled(true);
        busy_ = false;
        return;
    }
    launchSetup();
}

// The common end of the downloads that gave no usable file: it hides the progress, frees the
// buttons and lets the window close again.
void TfrmUpdate::endDownload(bool showOffer)
{
    progressBar->hide();
    cancelButton->hide();
    cancelButton->setEnabled(false);
    bytesLabel->clear();
    downloading_ = false;
    // The update stays on offer: the user may try again.
    if (showOffer) getUpdateButton->show();
    lookButton->setEnabled(true);
    RzBitBtn_Exit->setEnabled(true);
    busy_ = false;
}

void TfrmUpdate::cancelClicked()
{
    // Only a running transfer can be cancelled; once it has ended, nothing is.
    if (!downloading_ || !session_ || !session_->canCancel()) return;
    cancelRequested_ = true;
    // This runs inside get(), by way of pump(). It only asks for the stop; the buttons are put
    // back by getUpdateClicked() once get() has returned.
    session_->cancel();
    appMessages().information("Download aborted.");
}

void TfrmUpdate::launchSetup()
{
    const QString file = q(localSetupPath());
    const QString folder = QFileInfo(file).absolutePath();
    // Splits the way a command line is split, quotes included: "/opt/my tools/run" -i gives the
    // program and one argument, and the setup file is added as the last.
    QStringList command = QProcess::splitCommand(q(settings_.installer));

    // The setup program starts on a thread of its own; the window waits for its process
    // or for the launch timeout, whichever comes first.
    struct Launch {
        std::atomic<bool> done{false};
        std::atomic<bool> ok{false};
    };
    // Shared because the starter may still be running when the wait times out and this function
    // returns. For the same reason its lambda copies what it needs and does not touch the window.
    auto state = std::make_shared<Launch>();
    QThread* starter = QThread::create([state, command, file, folder] {
        bool ok;
        // An installer setting with no command in it leaves the choice of program to the desktop;
        // otherwise the program is started detached, so it lives on when this one ends.
        if (command.isEmpty()) {
            ok = QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        } else {
            QStringList args = command.mid(1);
            args << file;
            ok = QProcess::startDetached(command.first(), args, folder);
        }
        // Stored before done, so whoever sees done as true also reads the final result.
        state->ok = ok;
        state->done = true;
    });
    QEventLoop wait;
    launchTimeout_ = false;
    // The signal comes from the starter's thread and is queued to this one. A start that ends just
    // before the loop runs is therefore not missed.
    connect(starter, &QThread::finished, &wait, &QEventLoop::quit);
    connect(starter, &QThread::finished, starter, &QObject::deleteLater);
    auto timeout = connect(launchTimer, &QTimer::timeout, this, [this, &wait] {
        launchTimer->stop();
        launchTimeout_ = true;
        wait.quit();
    });
    launchTimer->start();
    starter->start();
    // A starter that has already finished needs no wait. The loop keeps handling events, so the
    // window still repaints.
    if (!state->done) wait.exec();
    // The handler refers to the local event loop and must be gone before that loop is.
    disconnect(timeout);
    launchTimer->stop();
    // Cleared before the window closes, since reject() does nothing while it is set.
    busy_ = false;

    // A start that failed and one that did not finish in time both go on to the warning below.
    if (state->done && state->ok) {
        // Set before accept(): runUpdateWindow() reads it once exec() has returned, to decide
        // whether the program is to end.
        setupStarted_ = true;
        accept();
        return;
    }
    appMessages().warning(std::string("TarvikSetup failure to launch timeout.") + Br + "Press any key");
    reject();
}

// The page built into the program; the maker's update help is a link from there.
void TfrmUpdate::helpClicked() { frame_.ShowWebPage("qrc:/help/update.html"); }

void TfrmUpdate::historyClicked() { frame_.ShowWebPage(frame_.webPage("history")); }

void TfrmUpdate::reject()
{
    // A transfer or a launch runs on this window's stack: it cannot close under them.
    if (busy_) return;
    QDialog::reject();
}

void TfrmUpdate::closeEvent(QCloseEvent* e)
{
    // The title bar's close button arrives here and not at the Exit button, so it needs the same
    // test.
    if (busy_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace tarvik
