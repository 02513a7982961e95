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
    setFixedSize(sizeHint().expandedTo(QSize(540, 470)));
    ResetUpdateWindow();
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::build()
{
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };

    auto* top = new QHBoxLayout;
    RzBitBtn_Look = button("Look for updates", "RzBitBtn_Look");
    RzBitBtn_Exit = button("Exit", "RzBitBtn_Exit");
    RzBitBtn_Help = button("Help", "RzBitBtn_Help");
    RzLabel_Looking = label("Looking for update information file on FTP server...", "RzLabel_Looking");
    setBold(RzLabel_Looking, true);
    top->addWidget(RzBitBtn_Look);
    top->addWidget(RzBitBtn_Exit);
    top->addWidget(RzBitBtn_Help);
    top->addWidget(RzLabel_Looking, 1);

    auto* panel = new QFrame(this);
    panel->setObjectName("RzPanel_Main");
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));  // cream
    panel->setPalette(pal);
    auto* p = new QVBoxLayout(panel);
    auto* heading = label("Program update", "RzLabel_Heading");
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 4);
    heading->setFont(hf);
    p->addWidget(heading);
    p->addWidget(label("Version currently installed:", "RzLabel_InstalledCaption"));
    RzLabel_Installed = label("", "RzLabel_Installed");
    setBold(RzLabel_Installed, true);
    p->addWidget(RzLabel_Installed);
    RzLabel_LatestOn = label("", "RzLabel_LatestOn");
    p->addWidget(RzLabel_LatestOn);
    RzLabel_Available = label("", "RzLabel_Available");
    setBold(RzLabel_Available, true);
    p->addWidget(RzLabel_Available);
    RzLabel_ActionMsg = label("", "RzLabel_ActionMsg");
    RzLabel_ActionMsg->setStyleSheet("color: maroon;");
    p->addWidget(RzLabel_ActionMsg);
    for (QLabel** l : {&RzLabel_Report1, &RzLabel_Report2, &RzLabel_Report3}) {
        const char* name = l == &RzLabel_Report1   ? "RzLabel_Report1"
                           : l == &RzLabel_Report2 ? "RzLabel_Report2"
                                                   : "RzLabel_Report3";
        *l = label("", name);
        (*l)->setWordWrap(true);
        p->addWidget(*l);
    }
    RzLabel_Release = label("", "RzLabel_Release");
    RzLabel_Release->setWordWrap(true);
    p->addWidget(RzLabel_Release);
    RzLabel_Warning = label("", "RzLabel_Warning");
    RzLabel_Warning->setWordWrap(true);
    RzLabel_Warning->setStyleSheet("color: #b00000; font-weight: bold;");
    p->addWidget(RzLabel_Warning);

    p->addStretch(1);
    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName("RzProgressBar1");
    RzProgressBar1->setRange(0, 100);
    RzProgressBar1->setStyleSheet(
        "QProgressBar { background: yellow; border: 1px solid gray; text-align: center; }"
        "QProgressBar::chunk { background: blue; }");
    p->addWidget(RzProgressBar1);
    RzLabel_Bytes = label("", "RzLabel_Bytes");
    p->addWidget(RzLabel_Bytes);
    auto* buttons = new QHBoxLayout;
    RzBitBtn_GetUpdate = button("Get program update", "RzBitBtn_GetUpdate");
    RzBitBtn_Cancel = button("Cancel download", "RzBitBtn_Cancel");
    RzBitBtn_History = button("Tarvik version history ", "RzBitBtn_History");
    buttons->addWidget(RzBitBtn_GetUpdate);
    buttons->addWidget(RzBitBtn_Cancel);
    buttons->addStretch(1);
    buttons->addWidget(RzBitBtn_History);
    p->addLayout(buttons);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(panel, 1);

    // Texts from the server and the installed-version record are text, never markup: a
    // control file cannot make the window show links or pictures of its choosing.
    for (QLabel* l : {RzLabel_Installed, RzLabel_Available, RzLabel_ActionMsg, RzLabel_Report1, RzLabel_Report2,
                      RzLabel_Report3, RzLabel_Release, RzLabel_Warning, RzLabel_LatestOn, RzLabel_Bytes})
        l->setTextFormat(Qt::PlainText);

    Timer_Launch = new QTimer(this);
    Timer_Launch->setObjectName("Timer_Launch");
    Timer_Launch->setInterval(12000);
    Timer_Launch->setSingleShot(true);

    connect(RzBitBtn_Look, &QPushButton::clicked, this, &TfrmUpdate::RzBitBtn_LookClick);
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, &TfrmUpdate::reject);
    connect(RzBitBtn_Help, &QPushButton::clicked, this, &TfrmUpdate::RzBitBtn_HelpClick);
    connect(RzBitBtn_GetUpdate, &QPushButton::clicked, this, &TfrmUpdate::RzBitBtn_GetUpdateClick);
    connect(RzBitBtn_Cancel, &QPushButton::clicked, this, &TfrmUpdate::RzBitBtn_CancelClick);
    connect(RzBitBtn_History, &QPushButton::clicked, this, &TfrmUpdate::RzBitBtn_HistoryClick);
}

std::string TfrmUpdate::tempFile(const std::string& name) const
{
    std::string folder = frame_.model().tempFolder();
    if (folder.empty()) folder = joinPath(frame_.places().programDataFolder, "Temp");
    QDir().mkpath(q(folder));
    return joinPath(folder, name);
}

std::string TfrmUpdate::localControlPath() const { return tempFile(settings_.localControl); }
std::string TfrmUpdate::localSetupPath() const { return tempFile(settings_.localSetup); }

void TfrmUpdate::ResetUpdateWindow()
{
    RzLabel_Looking->hide();
    RzProgressBar1->hide();
    RzBitBtn_GetUpdate->hide();
    RzBitBtn_Cancel->hide();
    RzLabel_Bytes->clear();
    control_ = UpdateControl{};
    report_ = ReportLines{};
    report2_.clear();
    report3_.clear();
    downloading_ = false;
    cancelRequested_ = false;
    launchTimeout_ = false;
    session_.reset();
    look_ = LookResult{};
    refreshLabels();
    settings_ = readUpdateSettings(frame_.settings());
    installed_ = readInstalledVersion(settings_.installedRecord);
    RzLabel_LatestOn->setText(q("Latest version on " + settings_.siteName));
    // A download a killed run left behind is no file of anyone's now.
    PartialFile::removeLeftovers(localSetupPath());
    refreshLabels();
}

void TfrmUpdate::refreshLabels()
{
    const UpdateLabels l = UpdateLabels::from(installed_, control_, report_);
    RzLabel_Installed->setText(q(l.installed));
    RzLabel_Available->setText(q(l.available));
    RzLabel_ActionMsg->setText(q(l.action));
    RzLabel_Report1->setText(labelText(l.report1));
    RzLabel_Report2->setText(labelText(report2_));
    RzLabel_Report3->setText(labelText(report3_));
    showWarnings();
}

void TfrmUpdate::showWarnings()
{
    std::string release;
    if (look_.status == LookResult::Status::Done) {
        release = releaseText(look_.offer);
        const std::string& named = look_.control.newversion;
        if (look_.offer.signedRelease() && !named.empty() && named != look_.offer.manifest.version)
            release += " (the control file names " + named + ")";
    }
    RzLabel_Release->setText(q(release));
    std::vector<std::string> w;
    if (look_.status == LookResult::Status::Done) {
        const std::string older = olderReleaseWarning(installed_, look_.offeredVersion());
        if (!older.empty()) w.push_back(older);
    }
    if (settings_.allowClearFtp()) {
        w.push_back(look_.clearFtp ? "The update server was reached without TLS (Update/ftptls=try): the password "
                                     "and the files crossed the network unprotected."
                                   : "Clear FTP is allowed (Update/ftptls=try): a server without TLS is used "
                                     "unprotected, password and files.");
    }
    std::string text;
    for (const std::string& line : w) text += (text.empty() ? "" : "\n") + line;
    RzLabel_Warning->setText(q(text));
}

void TfrmUpdate::pump()
{
    // Every notification may repaint the window; a few milliseconds apart is enough for
    // the user and keeps a fast download fast.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - lastPump_ < 10) return;
    lastPump_ = now;
    appClock().processMessages();
}

void TfrmUpdate::RzBitBtn_LookClick()
{
    ResetUpdateWindow();
    RzLabel_Looking->show();
    RzBitBtn_Look->setEnabled(false);
    RzBitBtn_Exit->setEnabled(false);
    busy_ = true;
    // Copies of the control file are no longer kept; one left by an earlier version goes.
    QFile::remove(q(localControlPath()));
    appClock().processMessages();

    auto finish = [this] {
        RzLabel_Looking->hide();
        RzBitBtn_Look->setEnabled(true);
        RzBitBtn_Exit->setEnabled(true);
        busy_ = false;
    };
    session_ = std::make_unique<UpdateSession>(settings_, tempFile(""));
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
    look_ = r;
    RzLabel_Looking->hide();
    control_ = r.control;
    const LookView v = viewOfLook(installed_, r);
    report_ = v.report;
    report2_ = v.labels.report2;
    report3_ = v.labels.report3;
    refreshLabels();
    // A release without the maker's signature could never be started: nothing to get.
    if (r.offer.signedRelease()) RzBitBtn_GetUpdate->show();
    finish();
}

void TfrmUpdate::RzBitBtn_GetUpdateClick()
{
    if (!session_ || !look_.offer.signedRelease()) return;
    report_ = ReportLines{};
    report2_.clear();
    report3_.clear();
    refreshLabels();
    RzLabel_ActionMsg->clear();
    downloading_ = true;
    RzBitBtn_GetUpdate->hide();
    RzBitBtn_Cancel->show();
    RzBitBtn_Cancel->setEnabled(true);
    RzBitBtn_Look->setEnabled(false);
    RzBitBtn_Exit->setEnabled(false);
    busy_ = true;
    RzProgressBar1->setValue(0);
    RzProgressBar1->show();
    setBold(RzLabel_Bytes, true);
    RzLabel_Bytes->setText("Connecting...");
    cancelRequested_ = false;
    appClock().processMessages();

    const GetResult got = session_->get([this](int64_t count, int64_t total) {
        pump();
        if (auto v = progressAt(count, total, downloading_)) {
            RzProgressBar1->setValue(v->percent);
            setBold(RzLabel_Bytes, false);
            RzLabel_Bytes->setText(q(v->text));
        }
    });
    // Nothing is running any more: there is nothing to cancel.
    RzBitBtn_Cancel->setEnabled(false);
    RzBitBtn_Cancel->hide();
    // The last count reached is drawn before the transfer's end clears it (the progress
    // notifications draw at most every 10 ms).
    appClock().processMessages();

    switch (got.status) {
    case GetResult::Status::Done: break;
    case GetResult::Status::Cancelled:
        report_.line1 = "Download cancelled";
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

    RzProgressBar1->hide();
    RzLabel_Bytes->clear();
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
    if (answer != BtnYes) {
        RzBitBtn_GetUpdate->show();
        refreshLabels();
        RzBitBtn_Look->setEnabled(true);
        RzBitBtn_Exit->setEnabled(true);
        busy_ = false;
        return;
    }
    launchSetup();
}

void TfrmUpdate::endDownload(bool showOffer)
{
    RzProgressBar1->hide();
    RzBitBtn_Cancel->hide();
    RzBitBtn_Cancel->setEnabled(false);
    RzLabel_Bytes->clear();
    downloading_ = false;
    // The update stays on offer: the user may try again.
    if (showOffer) RzBitBtn_GetUpdate->show();
    RzBitBtn_Look->setEnabled(true);
    RzBitBtn_Exit->setEnabled(true);
    busy_ = false;
}

void TfrmUpdate::RzBitBtn_CancelClick()
{
    // Only a running transfer can be cancelled; once it has ended, nothing is.
    if (!downloading_ || !session_ || !session_->canCancel()) return;
    cancelRequested_ = true;
    session_->cancel();
    appMessages().information("Download aborted.");
}

void TfrmUpdate::launchSetup()
{
    const QString file = q(localSetupPath());
    const QString folder = QFileInfo(file).absolutePath();
    QStringList command = QProcess::splitCommand(q(settings_.installer));

    // The setup program starts on a thread of its own; the window waits for its process
    // or for the launch timeout, whichever comes first.
    struct Launch {
        std::atomic<bool> done{false};
        std::atomic<bool> ok{false};
    };
    auto state = std::make_shared<Launch>();
    QThread* starter = QThread::create([state, command, file, folder] {
        bool ok;
        if (command.isEmpty()) {
            ok = QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        } else {
            QStringList args = command.mid(1);
            args << file;
            ok = QProcess::startDetached(command.first(), args, folder);
        }
        state->ok = ok;
        state->done = true;
    });
    QEventLoop wait;
    launchTimeout_ = false;
    connect(starter, &QThread::finished, &wait, &QEventLoop::quit);
    connect(starter, &QThread::finished, starter, &QObject::deleteLater);
    auto timeout = connect(Timer_Launch, &QTimer::timeout, this, [this, &wait] {
        Timer_Launch->stop();
        launchTimeout_ = true;
        wait.quit();
    });
    Timer_Launch->start();
    starter->start();
    if (!state->done) wait.exec();
    disconnect(timeout);
    Timer_Launch->stop();
    busy_ = false;

    if (state->done && state->ok) {
        setupStarted_ = true;
        accept();
        return;
    }
    appMessages().warning(std::string("TarvikSetup failure to launch timeout.") + Br + "Press any key");
    reject();
}

// The page built into the program; the maker's update help is a link from there.
void TfrmUpdate::RzBitBtn_HelpClick() { frame_.ShowWebPage("qrc:/help/update.html"); }

void TfrmUpdate::RzBitBtn_HistoryClick() { frame_.ShowWebPage(frame_.webPage("history")); }

void TfrmUpdate::reject()
{
    // A transfer or a launch runs on this window's stack: it cannot close under them.
    if (busy_) return;
    QDialog::reject();
}

void TfrmUpdate::closeEvent(QCloseEvent* e)
{
    if (busy_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

}  // namespace tarvik
