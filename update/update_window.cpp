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
#include "update/ftp_client.h"
#include "update/release_signature.h"

namespace tarvik {

namespace {
// Message boxes break lines the way the rest of the program does.
constexpr const char* Br = "\r\n";

QString q(const std::string& s) { return QString::fromStdString(s); }

// A label shows its LF CR breaks as plain line breaks (a lone CR would draw as a blank
// at the start of the next line here).
QString labelText(const std::string& s)
{
    return QString::fromStdString(s).replace(QString::fromLatin1(LabelBreak), "\n");
}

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
    std::string folder = frame_.tempFolder();
    if (folder.empty()) folder = joinPath(frame_.places().programDataFolder, "Temp");
    QDir().mkpath(q(folder));
    return joinPath(folder, name);
}

std::string TfrmUpdate::localControlPath() const { return tempFile(settings_.localControl); }
std::string TfrmUpdate::localSetupPath() const { return tempFile(settings_.localSetup); }

FtpSettings TfrmUpdate::ftpSettings() const
{
    FtpSettings s;
    s.host = settings_.host;
    s.port = settings_.port;
    s.user = settings_.user;
    s.password = settings_.password;
    s.requireTls = settings_.tls == "require";
    s.caFile = settings_.caFile;
    return s;
}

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
    total_ = 0;
    refreshLabels();
    settings_ = readUpdateSettings(frame_.settings());
    installed_ = readInstalledVersion(settings_.installedRecord);
    RzLabel_LatestOn->setText(q("Latest version on " + settings_.siteName));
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
    const std::string local = localControlPath();
    QFile::remove(q(local));
    appClock().processMessages();

    auto finish = [this] {
        RzLabel_Looking->hide();
        RzBitBtn_Look->setEnabled(true);
        RzBitBtn_Exit->setEnabled(true);
        busy_ = false;
    };
    FtpClient ftp(ftpSettings());
    ftp.setIdle([this] { pump(); });
    if (ftp.connect() != FtpResult::Ok) {
        appMessages().warning("Failed to connect to ftpupdate folder at " + settings_.siteName + Br +
                              ftp.failureCause());
        finish();
        return;
    }
    const FtpResult got = ftp.download(settings_.remoteControl, local);
    ftp.disconnect();
    if (got != FtpResult::Ok) {
        appMessages().warning(std::string("Failed to find update control file") + Br + "(" +
                              QDir::toNativeSeparators(q(local)).toStdString() + ")" + Br + Br +
                              "You need to run Tarvik as administrator.");
        finish();
        return;
    }
    RzLabel_Looking->hide();
    control_ = readUpdateControl(local);
    report_ = lookReport(installed_, control_);
    const UpdateLabels l = UpdateLabels::from(installed_, control_, report_);
    report2_ = l.report2;
    report3_ = l.report3;
    QFile::remove(q(local));
    refreshLabels();
    RzBitBtn_GetUpdate->show();
    finish();
}

void TfrmUpdate::RzBitBtn_GetUpdateClick()
{
    report_ = ReportLines{};
    report2_.clear();
    report3_.clear();
    refreshLabels();
    RzLabel_ActionMsg->clear();
    downloading_ = true;
    const std::string local = localSetupPath();
    const std::string localSig = signatureName(local);
    QFile::remove(q(local));
    QFile::remove(q(localSig));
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

    FtpClient ftp(ftpSettings());
    ftp.setIdle([this] { pump(); });
    transfer_ = &ftp;
    FtpResult got = ftp.connect();
    if (got != FtpResult::Ok && !cancelRequested_) {
        transfer_ = nullptr;
        appMessages().warning("Failed to connect to ftpupdate folder at " + settings_.siteName + Br +
                              ftp.failureCause());
        endDownload(true);
        return;
    }
    // Cancelled while connecting: ends below as any cancelled download.
    if (got == FtpResult::Ok) got = ftp.size(settings_.remoteSetup, total_);
    if (got == FtpResult::Ok && !cancelRequested_) {
        got = ftp.download(settings_.remoteSetup, local, [this](int64_t count) {
            pump();
            if (auto v = progressAt(count, total_, downloading_)) {
                RzProgressBar1->setValue(v->percent);
                setBold(RzLabel_Bytes, false);
                RzLabel_Bytes->setText(q(v->text));
            }
        });
    }
    if (cancelRequested_) got = FtpResult::Aborted;
    // The last count reached is drawn before the transfer's end clears it (the progress
    // notifications draw at most every 10 ms).
    appClock().processMessages();
    if (got == FtpResult::Ok) {
        // The maker's signature travels beside the setup program; when it is missing
        // the check before starting says so.
        ftp.download(signatureName(settings_.remoteSetup), localSig);
    }
    transfer_ = nullptr;
    ftp.disconnect();

    if (got != FtpResult::Ok) {
        RzProgressBar1->hide();
        QFile::remove(q(local));
        if (cancelRequested_)
            report_.line1 = "Download cancelled";
        else
            appMessages().warning(std::string("Failed to find Install/Update file") + Br + "(" +
                                  settings_.remoteSetup + ")");
        endDownload(true);
        refreshLabels();
        return;
    }

    RzProgressBar1->hide();
    RzBitBtn_Cancel->hide();
    RzLabel_Bytes->clear();
    downloading_ = false;
    appClock().processMessages();
    report_.line1 = settings_.localSetup + "  update program loaded into Temp folder";
    refreshLabels();
    const MsgButton answer = appMessages().show(
        MsgIcon::Question, "",
        settings_.localSetup + "  update program loaded" + Br +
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
    if (!checkAuthenticity()) {
        RzBitBtn_GetUpdate->show();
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
    if (!downloading_) return;
    cancelRequested_ = true;
    if (transfer_) transfer_->abort();
    appMessages().information("Download aborted.");
}

bool TfrmUpdate::checkAuthenticity()
{
    const std::string local = localSetupPath();
    const std::string sig = signatureName(local);
    const SignatureCheck c = verifyRelease(local, sig, settings_.releaseKey);
    if (c == SignatureCheck::Ok) return true;
    std::string why;
    switch (c) {
    case SignatureCheck::NoSignature:
        why = "The update server holds no signature of the maker for " + settings_.remoteSetup +
              ", so it cannot be shown to come from the maker.";
        break;
    case SignatureCheck::BadSignature:
        why = settings_.localSetup +
              " is not what the maker signed: it was damaged or changed on the way.";
        break;
    case SignatureCheck::BadKey:
        why = "The release key in the update settings is not a valid public key.";
        break;
    default:
        why = settings_.localSetup + " cannot be read back from the Temp folder.";
        break;
    }
    QFile::remove(q(local));
    QFile::remove(q(sig));
    report_.line1.clear();
    refreshLabels();
    appMessages().warning(why + Br + "The update program has been deleted and was not started.");
    return false;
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
