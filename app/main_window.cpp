#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QDateTime>
#include <QFontMetrics>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "app/connection_dialogs.h"
#include "app/features.h"
#include "app/help_viewer.h"
#include "common/runtime.h"
#include "core/params.h"
#include "link/exchange.h"
#include "link/link_timers.h"
#include "link/usb_session.h"
#include "link/vale_com_port.h"
#include "widgets/screen_fit.h"

namespace tarvik {

namespace {
// Web addresses are settings ("Web" section); these are the values used until the
// user sets others.
struct WebDefault {
    const char* key;
    const char* address;
};
const WebDefault webDefaults[] = {
    {"home", "https://morvanta.example.org/"},
    {"database", "https://morvanta.example.org/database/login"},
    {"quelta", "https://morvanta.example.org/quelta/"},
    {"facts", "https://morvanta.example.org/quelta/facts.html"},
    {"history", "https://morvanta.example.org/quelta/history.html"},
    {"downloads", "https://morvanta.example.org/quelta/downloads.html"},
    {"lovic", "https://morvanta.example.org/builders/lovic/"},
    {"zembo", "https://morvanta.example.org/builders/zembo-swr/"},
    {"makergroup", "https://groups.example.org/morvanta"},
    {"trxgroup", "https://groups.example.org/brenvale"},
    {"manual", "https://morvanta.example.org/brenvale/manual/"},
};
}  // namespace

namespace {
std::string joinUrl(const std::string& base, const std::string& file)
{
    if (!base.empty() && base.back() == '/') return base + file;
    return base + "/" + file;
}
}  // namespace

std::string dataFileName(const std::string& tempFolder, int h, int m, int s, int ms)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "DATA_%02d%02d%02d%03d.RTF", h, m, s, ms);
    return joinPath(tempFolder, buf);
}

TfrmMain::TfrmMain(TUsb& usb, SettingsStore& settings, const PlatformPlaces& places,
                   QWidget* parent, int screenW, int screenH, UsbLink::Mode linkMode)
    : QMainWindow(parent), RegIniData(Shared.regIniData()), DebugFormData(Shared.debugFormData()),
      KvxIniData(Shared.kvxIniData()), EememIniData(Shared.eememImage()),
      Link(usb, Queue, linkMode), Params(Shared.paramsRef()), usb_(usb),
      settings_(settings), places_(places), screenW_(screenW), screenH_(screenH)
{
    setObjectName("TfrmMain");
    Closing = false;
    Queue.UsbQueuePos = 0;
    setWindowTitle(" TARVIK");

    if (screenW_ <= 0 || screenH_ <= 0) {
        const QScreen* scr = QGuiApplication::primaryScreen();
        const QSize sz = scr ? scr->size() : QSize(1024, 768);
        screenW_ = sz.width();
        screenH_ = sz.height();
    }

    RegistryKeyOk = settings_.EnsureRegistryKey();
    if (!RegistryKeyOk)
        appMessages().show(MsgIcon::Warning, "",
                           "Failed to create HKEY_CURRENT_USER Registry Key. INI settings will "
                           "not be saved.",
                           BtnOk);

    // A first start (nothing stored yet) gets a window that holds the panels, in the
    // middle of the screen; later starts take the stored place.
    FirstStart = !settings_.contains("coordinates", "mainformwidth");
    ReadMainFormCoords(settings_, RegIniData, screenW_, screenH_);
    if (FirstStart) firstStartGeometry(RegIniData, screenW_, screenH_);
    move(RegIniData.MainFormLeft, RegIniData.MainFormTop);

    ReadCalFormCoords(settings_, RegIniData, screenW_, screenH_);
    ReadDebugLayout(settings_, DebugFormData);
    ReadMainSettings(settings_, RegIniData, places_);
    ReadDebugOptions(settings_, DebugFormData);
    ReadKvxIni(RegIniData.ValeFolder, KvxIniData);
    ReadEememIni(RegIniData.ValeFolder, EememIniData);

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("MdiArea");
    // Children of a fixed size (the DDS panel) cannot shrink into a tile: the area
    // scrolls to them instead of growing the frame past the screen.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    ValeComPort_ = new ValeComPort(this);
    connect(ValeComPort_, &ValeComPort::closedOnError, this, [this] {
        comPortClosed();
        showComPane(QString::fromStdString(RegIniData.ComPort), false);
    });

    buildMenus();
    connect(mdi_, &QMdiArea::subWindowActivated, this, &TfrmMain::MergeChildViewMenu);
    buildStartHint();
    buildToolbar();
    buildStatusBar();
    // The stored size, but never narrower than the status bar's fixed panes need
    // (the documented default of 400 pixels would draw them over each other).
    setMinimumWidth(statusPanesWidth());
    resize(std::max(RegIniData.MainFormWidth, minimumWidth()), RegIniData.MainFormHeight);

    Queue.clearAll();
    Shared.setTelemetrySource(RegIniData.DspTelemetry != 0 ? 'S' : 'U');

    // The status poll runs on the link; its result comes back here, and the
    // controller menus follow the presence it finds.
    connect(&Link, &UsbLink::polled, this, &TfrmMain::StatusPoll);
    connect(&Shared, &Model::presenceChanged, this, [this](bool present) { setControllerMenus(present); });

    Timer_Startup = new QTimer(this);
    Timer_Startup->setObjectName("Timer_Startup");
    Timer_Startup->setInterval(200);
    Timer_Startup->setSingleShot(true);
    connect(Timer_Startup, &QTimer::timeout, this, &TfrmMain::Timer_StartupTimer);

    // The status poll's timer, and the queue's: on the link's own thread in the
    // program; with an inline link (tests) each tick runs here.
    linkTimers_ = new LinkTimers(Link, this);
    linkTimers_->setPollGate([this] { return !Closing; });
    Timer_USBstatus = linkTimers_->status;
    Timer_USBstatus->setObjectName("Timer_USBstatus");
    Timer_USBqueue = linkTimers_->queue;
    Timer_USBqueue->setObjectName("Timer_USBqueue");
    linkTimers_->startQueue();

    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, &TfrmMain::updateClockPane);
    // A panel that leaves by its close steps: the hint comes back within a second.
    connect(clockTimer_, &QTimer::timeout, this, &TfrmMain::updateStartHint);
    clockTimer_->start();
    updateClockPane();

    installFeatures(*this);
    // The DSP parameter set, made once: after the features, as a simulated run chooses
    // its demo Vale folder while they install, and the set's paths come from it.
    Shared.setParams(std::make_shared<TParams>(settings_, places_));

    Timer_Startup->start();
}

TfrmMain::~TfrmMain()
{
    // The link's thread ends first: nothing runs on the wire once the windows whose
    // requests it serves are going.
    Link.stop();
    // The MDI area outlives this class's part of the frame while the base classes
    // tear down: its last activation signals must not reach the merge.
    disconnect(mdi_, nullptr, this, nullptr);
    // The child windows go first, while the frame they reach through Frame is whole
    // (a panel clears its slot exchanges as it goes).
    for (QMdiSubWindow* sub : mdi_->subWindowList()) delete sub;
}

QAction* TfrmMain::webItem(QMenu* menu, const QString& caption, const std::string& key)
{
    QAction* a = menu->addAction(caption);
    connect(a, &QAction::triggered, this, [this, key] { ShowWebPage(webPage(key)); });
    markBuilt(a);
    return a;
}

std::string TfrmMain::webPage(const std::string& key) const
{
    for (const WebDefault& w : webDefaults)
        if (key == w.key) return settings_.readString("Web", key, w.address);
    return settings_.readString("Web", key, "");
}

void TfrmMain::addMenuItems(std::vector<MenuHook> hooks)
{
    for (const MenuHook& h : hooks) bindMenuItem(h);
}

void TfrmMain::bindMenuItem(const MenuHook& hook)
{
    auto fail = [&hook](const std::string& why) {
        throw std::logic_error("menu item \"" + hook.item + "\": " + why);
    };
    if (!hook.triggered) fail("nothing to do when chosen");
    if (!hook.menu.empty()) {
        // An item of our own, added to a menu of the frame's.
        auto* menu = findChild<QMenu*>(QString::fromStdString(hook.menu));
        if (!menu) fail("the frame has no menu \"" + hook.menu + "\"");
        if (hook.text.empty()) fail("an item of our own needs its caption");
        if (findChild<QObject*>(QString::fromStdString(hook.item))) fail("the frame has an item of that name");
        QAction* before = nullptr;
        if (!hook.before.empty()) {
            for (QAction* a : menu->actions())
                if (a->objectName().toStdString() == hook.before) before = a;
            if (!before) fail("menu \"" + hook.menu + "\" has no item \"" + hook.before + "\"");
        }
        if (hook.separator) menu->insertSeparator(before);
        auto* a = new QAction(QString::fromStdString(hook.text), menu);
        a->setObjectName(QString::fromStdString(hook.item));
        menu->insertAction(before, a);
        connect(a, &QAction::triggered, this, [f = hook.triggered] { f(); });
        if (hook.needsController) controllerMenus_.push_back(a);
        markBuilt(a);
        return;
    }
    const auto it = hookable_.find(hook.item);
    if (it == hookable_.end()) fail("the frame has no item of that name");
    if (!hook.text.empty() || !hook.before.empty() || hook.separator)
        fail("a caption and a place are only for items of our own (name their menu)");
    if (isBuilt(it->second)) fail("bound twice");
    if (auto* b = qobject_cast<QPushButton*>(it->second)) {
        built_.insert(b);
        connect(b, &QPushButton::clicked, this, [f = hook.triggered] { f(); });
        // The toolbar button is created disabled until its window exists.
        b->setEnabled(true);
        return;
    }
    auto* a = static_cast<QAction*>(it->second);
    connect(a, &QAction::triggered, this, [f = hook.triggered] { f(); });
    markBuilt(a);
}

void TfrmMain::markBuilt(QAction* action)
{
    built_.insert(action);
    const bool controllerItem =
        std::find(controllerMenus_.begin(), controllerMenus_.end(), action) !=
        controllerMenus_.end();
    if (action == Menu_DSP_direct)
        action->setEnabled(ComPortOpen);
    else if (!controllerItem)
        action->setEnabled(true);
    // Until the first poll every built item is usable; afterwards the poll decides.
    setControllerMenus(Shared.controllerPresent() || !pollDone_);
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(name);
        return a;
    };
    // Items are created disabled; markBuilt enables those whose windows exist. A
    // subsystem binds the others by their names (addMenuItems).
    auto item = [&](QMenu* m, const QString& caption, const char* name) {
        QAction* a = named(m->addAction(caption), name);
        a->setEnabled(false);
        hookable_[name] = a;
        return a;
    };

    QMenu* file = bar->addMenu("&File");
    file->setObjectName("Menu_File");
    Menu_Exit = item(file, "&Exit", "Menu_Exit");
    connect(Menu_Exit, &QAction::triggered, this, &QWidget::close);
    markBuilt(Menu_Exit);

    Menu_View = bar->addMenu("View");
    Menu_View->setObjectName("Menu_View");
    // The frame has nothing to offer here: the menu shows only while an active child
    // window puts its own in its place.
    Menu_View->menuAction()->setVisible(false);

    QMenu* tools = bar->addMenu("&Tools");
    tools->setObjectName("Menu_Tools");
    item(tools, "&Internet updates", "Menu_InternetUpdates");
    Menu_DSP_EEPROM = tools->addMenu("&DSP EEPROM loaders (USB) ");
    Menu_DSP_EEPROM->setObjectName("Menu_DSP_EEPROM");
    Menu_DSP_EEPROM->menuAction()->setObjectName("Menu_DSP_EEPROM");
    Menu_DSP_EEPROM->menuAction()->setEnabled(false);
    item(Menu_DSP_EEPROM, "Code &And params to Quelta", "Menu_CodeAndParams");
    item(Menu_DSP_EEPROM, "&Params only to Quelta", "Menu_ParamsOnly");
    item(Menu_DSP_EEPROM, "&Code only to Quelta", "Menu_CodeOnly");
    item(Menu_DSP_EEPROM, "&Upload params from Quelta", "Menu_UploadParams");
    item(Menu_DSP_EEPROM, "AD603 calibration to Quelta", "Menu_AD603");
    Menu_DSP_direct = item(tools, "DSP direct loader (comport)", "Menu_DSP_direct");
    item(tools, "Quelta port diagnostic", "Menu_PortDiagnostic");
    item(tools, "Program TFT colour display flash", "Menu_TftFlash");

    QMenu* setup = bar->addMenu("&Setup");
    setup->setObjectName("Menu_Setup");
    Menu_ComPort = item(setup, "&COM port", "Menu_ComPort");
    connect(Menu_ComPort, &QAction::triggered, this, &TfrmMain::Menu_ComPortClick);
    markBuilt(Menu_ComPort);
    Menu_UsbConnection = item(setup, "&USB connection", "Menu_UsbConnection");
    connect(Menu_UsbConnection, &QAction::triggered, this, &TfrmMain::Menu_UsbConnectionClick);
    markBuilt(Menu_UsbConnection);
    item(setup, "Set Vale &Folder name", "Menu_ValeFolder");
    item(setup, "Select DSP &Parameter file", "Menu_ParamFile");
    item(setup, "&DDS clock, Offsets", "Menu_DDSclockOffsets");
    item(setup, "Load/Save &EEMEM", "Menu_LoadSaveEEMEM");
    item(setup, "&Hardware config", "Menu_hardware");
    Menu_SwrCal = setup->addMenu("&SWR calibration");
    Menu_SwrCal->setObjectName("Menu_SwrCal");
    Menu_SwrCal->menuAction()->setObjectName("Menu_SwrCal");
    Menu_SwrCal->menuAction()->setEnabled(false);
    item(Menu_SwrCal, "Forward power calibration", "Menu_FwdCal");
    item(Menu_SwrCal, "Reflected power calibration", "Menu_RefCal");
    item(Menu_SwrCal, "Power calibration summary", "Menu_CalSummary");
    item(setup, "&I2C bus devices", "Menu_I2C");
    item(setup, "Real Time Clock", "Menu_RTC");
    item(setup, "Yant I2C address", "Menu_YantI2Caddress");
    item(setup, "Yant Xmega User Sig Row", "Menu_Usrow");

    // The port diagnostic and the display flash do nothing but talk to the controller:
    // they follow the poll as the other controller windows do.
    controllerMenus_ = {Menu_DSP_EEPROM->menuAction(), Menu_SwrCal->menuAction()};
    for (const char* name : {"Menu_DDSclockOffsets", "Menu_LoadSaveEEMEM", "Menu_hardware", "Menu_RTC",
                             "Menu_YantI2Caddress", "Menu_Usrow", "Menu_PortDiagnostic", "Menu_TftFlash"})
        controllerMenus_.push_back(static_cast<QAction*>(hookable_.at(name)));

    QMenu* web = bar->addMenu("&Website links");
    web->setObjectName("Menu_Website");
    webItem(web, "&morvanta.example.org", "home");
    webItem(web, "morvanta.example.org Database ", "database");
    webItem(web, "&Quelta main page", "quelta");
    webItem(web, "Useful facts and hints", "facts");
    webItem(web, "Tarvik and Quelta version history", "history");
    webItem(web, "Tarvik and Quelta download page", "downloads");
    webItem(web, "Lovic'sQuelta pages", "lovic");
    webItem(web, "Peak reading SWR meter (Zembo)", "zembo");
    webItem(web, "groups.example.org/morvanta", "makergroup");
    webItem(web, "groups.example.org/brenvale", "trxgroup");

    QMenu* db = bar->addMenu("Database");
    db->setObjectName("Menu_Database");
    item(db, "Users' projects browser", "Menu_ProjectsBrowser");

    QMenu* manual = bar->addMenu("Brenvale-manual");
    manual->setObjectName("Menu_Manual");
    const std::pair<const char*, const char*> chapters[] = {
        {"1 - Introduction", "ch1.pdf"},          {"2 - Initial setup", "ch2.pdf"},
        {"3 - DDS mode", "ch3.pdf"},              {"4 - DSP mode", "ch4.pdf"},
        {"5 - DSP monitor", "ch5.pdf"},           {"6 - CAT", "ch6.pdf"},
        {"7 - Source code", "ch7.pdf"},           {"X1 - DDS menu Summary", "x1.pdf"},
        {"X2 - DSP menu summary", "x2.pdf"},      {"X3 - Software block diagram", "x3.pdf"},
        {"X4 - Stereo summary", "x4.pdf"},        {"X6 - coloured parameters", "x6.pdf"},
        {"X7 - DSP OEM commands", "x7.pdf"},      {"X8 - parameter remove replace", "x8.pdf"},
        {"X9 - Denoiser trim untility", "x9.pdf"},
    };
    for (auto [caption, file] : chapters) {
        QAction* a = manual->addAction(caption);
        const std::string f = file;
        connect(a, &QAction::triggered, this,
                [this, f] { ShowWebPage(joinUrl(webPage("manual"), f)); });
    }

    QMenu* window = bar->addMenu("Window");
    window->setObjectName("Menu_Window");
    Menu_Tile = window->addAction("Tile", this, &TfrmMain::TileSubWindows);
    Menu_Tile->setObjectName("Menu_Tile");
    Menu_Cascade = window->addAction("Cascade", this, &TfrmMain::CascadeSubWindows);
    Menu_Cascade->setObjectName("Menu_Cascade");
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        // The two arrangements, then one item per open panel.
        for (QAction* a : window->actions())
            if (a != Menu_Tile && a != Menu_Cascade) {
                window->removeAction(a);
                a->deleteLater();
            }
        const auto subs = mdi_->subWindowList();
        if (!subs.isEmpty()) window->addSeparator();
        for (QMdiSubWindow* w : subs) {
            if (w->isHidden()) continue;  // a panel in its close steps is gone for the user
            QAction* a = window->addAction(w->windowTitle());
            connect(a, &QAction::triggered, mdi_, [this, w] { mdi_->setActiveSubWindow(w); });
        }
    });

    QMenu* help = bar->addMenu("&Help");
    help->setObjectName("Menu_Help");
    Menu_HelpContents = item(help, "&Contents", "Menu_HelpContents");
    Menu_HelpContents->setShortcut(QKeySequence::HelpContents);
    connect(Menu_HelpContents, &QAction::triggered, this, [this] { ShowWebPage(HelpContentsPage); });
    markBuilt(Menu_HelpContents);
    help->addSeparator();
    Menu_About = item(help, "&About", "Menu_About");
    connect(Menu_About, &QAction::triggered, this, &TfrmMain::Menu_AboutClick);
    markBuilt(Menu_About);
}

void TfrmMain::buildToolbar()
{
    auto* tb = new QToolBar(this);
    tb->setObjectName("RzToolbar1");
    tb->setMovable(false);
    addToolBar(Qt::TopToolBarArea, tb);
    auto button = [&](const char* text, const char* name) {
        auto* b = new QPushButton(text, tb);
        b->setObjectName(name);
        b->setFlat(true);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setEnabled(false);  // enabled by the subsystem that builds its window
        tb->addWidget(b);
        hookable_[name] = b;
        return b;
    };
    button("Debug", "RzBitBtn_Debug")->setToolTip("The controller's internal variables and ports");
    button("DSP", "RzBitBtn_DSP")->setToolTip("DSP control: parameters, switches, colour sets and meters");
    button("DDS", "RzBitBtn_DDS")->setToolTip("DDS / CAT control: both VFOs, modes, filters and bands");
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName("RzStatusBar1");
    auto pane = [&](const char* name, int width, int stretch) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        if (width > 0) l->setFixedWidth(width);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        sb->addWidget(l, stretch);
        return l;
    };
    RzStatusPane_left = pane("RzStatusPane_left", 330, 0);
    RzStatusPane_Quelta = pane("RzStatusPane_Quelta", 120, 0);
    RzStatusPane_COM = pane("RzStatusPane_COM", 0, 1);
    RzClockStatus1 = new QLabel(this);
    RzClockStatus1->setObjectName("RzClockStatus1");
    // 113 pixels, or what the longest date and time of this locale needs.
    RzClockStatus1->setFixedWidth(clockPaneWidth(RzClockStatus1->fontMetrics()));
    RzClockStatus1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sb->addPermanentWidget(RzClockStatus1);
}

namespace {
QString clockText(const QDateTime& t)
{
    const QLocale loc;
    return loc.toString(t.date(), QLocale::ShortFormat) + " " +
           loc.toString(t.time(), QLocale::ShortFormat);
}
}  // namespace

int clockPaneWidth(const QFontMetrics& fm)
{
    // The widest the pane ever reads: two-digit day, month, hour and minute.
    const QDateTime widest(QDate(2028, 12, 28), QTime(23, 58));
    const QDateTime widestAm(QDate(2028, 12, 28), QTime(10, 58));
    const int text = std::max(fm.horizontalAdvance(clockText(widest)),
                              fm.horizontalAdvance(clockText(widestAm)));
    return std::max(113, text + 12);  // frame and margins of the sunken pane
}

int TfrmMain::statusPanesWidth() const
{
    // The three fixed panes, a COM pane wide enough for its longest fixed text, and
    // the status bar's spacing and size grip.
    const int com = RzStatusPane_COM->fontMetrics().horizontalAdvance("No COM port") + 12;
    return RzStatusPane_left->width() + RzStatusPane_Quelta->width() + com +
           RzClockStatus1->width() + 4 * 8 + 24;
}

void TfrmMain::updateClockPane() { RzClockStatus1->setText(clockText(QDateTime::currentDateTime())); }

void TfrmMain::Timer_StartupTimer()
{
    // The session belongs to the link's thread: the switch is set there.
    Link.post([&usb = usb_] { usb.device().UsbErrorReport = false; });
    Timer_Startup->stop();
    const std::string temp = joinPath(places_.programDataFolder, "Temp");
    QDir().mkpath(QString::fromStdString(temp));
    const QTime t = QTime::currentTime();
    Shared.setTempFolder(temp);
    Shared.setDataFileName(tarvik::dataFileName(temp, t.hour(), t.minute(), t.second(), t.msec()));
    Timer_USBstatus->start();
    OpenDspPort();
    RestorePanels();
}

void TfrmMain::Timer_USBstatusTimer() { linkTimers_->poll(); }

// An inline link's tick (tests, or a frame built without the link's thread).
void TfrmMain::Timer_USBqueueTimer() { linkTimers_->tick(); }

void TfrmMain::StatusPoll(const LinkPresence& p)
{
    pollDone_ = true;
    if (p.present) {
        RzStatusPane_left->setText(
            QString::fromStdString("USB: " + p.description + "  s/n: " + p.serialNumber));
        if (!p.version.empty()) {
            RzStatusPane_Quelta->setStyleSheet("color: black;");
            RzStatusPane_Quelta->setText(QString::fromStdString("Quelta v" + p.version + " ready"));
        }
    } else {
        RzStatusPane_left->setText("USB: Quelta not detected");
        RzStatusPane_Quelta->clear();
    }
    // The model tells the menus and every window that follows the controller.
    Shared.setController(p);
}

void TfrmMain::setControllerMenus(bool enabled)
{
    for (QAction* a : controllerMenus_) {
        bool on = enabled && built_.contains(a);
        // A submenu is usable when any of its items is built.
        if (a == Menu_DSP_EEPROM->menuAction() || a == Menu_SwrCal->menuAction()) {
            bool any = false;
            for (QAction* c : a->menu()->actions()) any = any || built_.contains(c);
            on = enabled && any;
        }
        a->setEnabled(on);
    }
}

bool TfrmMain::checkValeFolder()
{
    if (QDir(QString::fromStdString(RegIniData.ValeFolder)).exists()) return true;
    appMessages().show(MsgIcon::Warning, "",
                       "Cannot find your Vale folder :  " + RegIniData.ValeFolder, BtnOk);
    return false;
}

HelpViewer* TfrmMain::helpViewer() const { return helpViewer_.data(); }

void TfrmMain::ShowWebPage(const std::string& address)
{
    if (webViewer_) {
        webViewer_(address);
        return;
    }
    // A build without the web window: our own pages (help built into the program, local
    // files) in a small viewer of ours, web addresses in the desktop's browser.
    const QUrl url(QString::fromStdString(address));
    if (isOwnPage(url)) {
        if (!helpViewer_) {
            helpViewer_ = new HelpViewer(this);
            helpViewer_->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (!helpViewer_->showPage(url)) {
            appMessages().show(MsgIcon::Warning, "", "Cannot open the page " + address, BtnOk);
            return;
        }
        showInFront(helpViewer_);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        appMessages().show(MsgIcon::Warning, "",
                           "No web browser could be started for " + address, BtnOk);
}

void TfrmMain::setWebViewer(std::function<void(const std::string&)> viewer)
{
    webViewer_ = std::move(viewer);
}

void TfrmMain::comPortClosed()
{
    ComPortOpen = false;
    Menu_DSP_direct->setEnabled(false);
}

void TfrmMain::showComPane(const QString& text, bool ok)
{
    RzStatusPane_COM->setText(text);
    QFont f = RzStatusPane_COM->font();
    f.setStrikeOut(!ok);
    RzStatusPane_COM->setFont(f);
    RzStatusPane_COM->setStyleSheet(ok ? "color: black;" : "color: red;");
}

void TfrmMain::OpenDspPort()
{
    const std::string name = RegIniData.ComPort;
    if (name != "none") {
        showComPane(QString::fromStdString(name), true);
        ValeComPort_->close();
        ComPortOpen = false;
        ValeComPort_->setReadTimeout(200);
        if (ValeComPort_->open(name)) {
            ComPortOpen = true;
            Menu_DSP_direct->setEnabled(isBuilt(Menu_DSP_direct));
            showComPane(QString::fromStdString(name), true);
        } else {
            ValeComPort_->close();
            ComPortOpen = false;
            Menu_DSP_direct->setEnabled(false);
            appMessages().show(MsgIcon::Error, "",
                               "Failed to open serial port " + name +
                                   "\r\nThis port may not exist on you computer\r\nIf so please "
                                   "select another port or select 'none'\r\n    Press OK:",
                               BtnOk);
            showComPane(QString::fromStdString(name), false);
        }
    } else {
        ValeComPort_->close();
        ComPortOpen = false;
        Menu_DSP_direct->setEnabled(false);
        RzStatusPane_COM->setText("No COM port");
        QFont f = RzStatusPane_COM->font();
        f.setStrikeOut(false);
        RzStatusPane_COM->setFont(f);
        RzStatusPane_COM->setStyleSheet("color: red;");
    }
}

void TfrmMain::Menu_ComPortClick()
{
    TfrmComSel dlg(comPortChoices(RegIniData.ComPort), RegIniData.ComPort, this);
    if (dlg.exec() == QDialog::Accepted) {
        RegIniData.ComPort = dlg.selected();
        WriteMainSettings(settings_, RegIniData);
    }
    OpenDspPort();  // also after Reject
}

void TfrmMain::Menu_UsbConnectionClick()
{
    // The reconnection runs on the link, between two exchanges.
    TSetupForm dlg([this] {
        Link.post([&usb = usb_] {
            usb.Disconnect();
            usb.CheckConnection();
        });
    }, this);
    dlg.exec();
}

void TfrmMain::Menu_AboutClick()
{
    TAboutBox box(this);
    box.exec();
}

void TfrmMain::MergeChildViewMenu(QMdiSubWindow* active)
{
    QMenu* child = nullptr;
    if (active && active->widget())
        child = active->widget()->findChild<QMenu*>("Menu_View", Qt::FindDirectChildrenOnly);
    if (childView_ && childView_ != child) menuBar()->removeAction(childView_->menuAction());
    if (child && child != childView_) {
        menuBar()->insertMenu(Menu_View->menuAction(), child);
        // A child that goes away takes its menu along with it.
    }
    childView_ = child;
    updateStartHint();
}

void firstStartGeometry(RegIniData_type& d, int screenW, int screenH)
{
    // Room for the panels side by side where the screen has it, and on screen always.
    d.MainFormWidth = std::min(1280, screenW * 9 / 10);
    d.MainFormHeight = std::min(860, screenH * 85 / 100);
    d.MainFormLeft = std::max(0, (screenW - d.MainFormWidth) / 2);
    d.MainFormTop = std::max(0, (screenH - d.MainFormHeight) / 2);
}

namespace {
// The panels the frame reopens, by the object name of their window, and the tool bar
// button that opens each.
struct PanelName {
    const char* window;
    const char* button;
};
const PanelName panelNames[] = {
    {"frmDDS", "RzBitBtn_DDS"}, {"TfrmDSP", "RzBitBtn_DSP"}, {"frmDebug", "RzBitBtn_Debug"}};

bool isFixedSize(const QMdiSubWindow* w) { return w->minimumSize() == w->maximumSize(); }
}  // namespace

QString TfrmMain::startHintText() const
{
    QString t =
        "<p><b>Getting started</b></p>"
        "<p>1. Connect the Quelta controller by USB. The status bar shows its serial number and "
        "&quot;Quelta v&hellip; ready&quot; once it answers. With several controllers attached "
        "Tarvik asks which one to use; Setup &rarr; USB connection looks again.</p>"
        "<p>2. Open the panels from the tool bar: <b>DSP</b> (the DSP's parameters, switches and "
        "meters), <b>DDS</b> (VFOs, modes, filters and bands) and <b>Debug</b> (the controller's "
        "variables). Window &rarr; Tile puts them side by side.</p>"
        "<p>3. The Setup and Tools menus hold the controller's settings, the calibration and the "
        "loaders; Help &rarr; Contents describes every window.</p>";
    if (simulated_)
        t += "<p><i>This is a simulated run: no radio is needed. The Simulator menu pulls the "
             "controller's cable and makes the board answer late, short or wrong, so you can see how "
             "Tarvik reacts.</i></p>";
    return t;
}

void TfrmMain::buildStartHint()
{
    StartHint = new QLabel(mdi_);
    StartHint->setObjectName("StartHint");
    StartHint->setTextFormat(Qt::RichText);
    StartHint->setWordWrap(true);
    StartHint->setStyleSheet(
        "QLabel#StartHint { background: #fdfdf6; color: #202830; border: 1px solid #8c98a8; "
        "border-radius: 6px; padding: 10px 14px; }");
    mdi_->installEventFilter(this);
    updateStartHint();
}

void TfrmMain::noteSimulatedRun()
{
    simulated_ = true;
    updateStartHint();
}

void TfrmMain::updateStartHint()
{
    if (!StartHint) return;
    bool panelShown = false;
    for (QMdiSubWindow* w : mdi_->subWindowList()) panelShown = panelShown || !w->isHidden();
    if (panelShown) {
        StartHint->hide();
        return;
    }
    const QString text = startHintText();
    if (StartHint->text() != text) StartHint->setText(text);
    const int w = std::max(120, std::min(560, mdi_->width() - 40));
    const int h = std::min(StartHint->heightForWidth(w), std::max(60, mdi_->height() - 20));
    StartHint->setGeometry((mdi_->width() - w) / 2, std::max(10, (mdi_->height() - h) / 2), w, h);
    StartHint->show();
    StartHint->raise();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mdi_ && event->type() == QEvent::Resize) updateStartHint();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::TileSubWindows()
{
    QList<QMdiSubWindow*> fixed, free;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->isHidden() || w->isMinimized()) continue;
        if (w->isMaximized()) w->showNormal();
        (isFixedSize(w) ? fixed : free).append(w);
    }
    const QRect area = mdi_->viewport()->rect();
    // Panels of a fixed size (the DDS panel) down the left, as they are; the others
    // share what is left beside them and scroll inside when it is less than they hold.
    int x = 0, y = 0, column = 0;
    for (QMdiSubWindow* w : fixed) {
        if (y > 0 && y + w->height() > area.height()) {
            x += column;
            y = 0;
            column = 0;
        }
        w->move(x, y);
        y += w->height();
        column = std::max(column, w->width());
    }
    x += column;
    QRect rest(x, 0, area.width() - x, area.height());
    if (rest.width() < 240) rest = area;  // no room beside them: over them, as a last resort
    const int n = int(free.size());
    for (int i = 0; i < n; ++i) {
        // Side by side in a wide space, one above the other in a tall one.
        QRect cell;
        if (rest.width() >= rest.height())
            cell = QRect(rest.x() + i * rest.width() / n, rest.y(), rest.width() / n, rest.height());
        else
            cell = QRect(rest.x(), rest.y() + i * rest.height() / n, rest.width(), rest.height() / n);
        free[i]->setGeometry(cell);
    }
}

void TfrmMain::CascadeSubWindows()
{
    const QRect area = mdi_->viewport()->rect();
    const int step = std::max(24, fontMetrics().height() + 10);
    int i = 0;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->isHidden() || w->isMinimized()) continue;
        if (w->isMaximized()) w->showNormal();
        const QPoint at(i * step, i * step);
        if (!isFixedSize(w)) {
            // Its whole content where the area has room for it, else what there is.
            const QSize room(std::max(240, area.width() - at.x()), std::max(160, area.height() - at.y()));
            w->resize(w->widget() ? w->widget()->sizeHint().expandedTo(w->minimumSizeHint()).boundedTo(room)
                                  : room);
        }
        w->move(at);
        w->raise();
        ++i;
    }
}

void TfrmMain::SavePanels()
{
    QStringList open;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (w->isHidden() || !w->widget()) continue;
        const QString name = w->widget()->objectName();
        const bool known = std::any_of(std::begin(panelNames), std::end(panelNames),
                                       [&name](const PanelName& p) { return name == p.window; });
        if (!known) continue;
        const QRect g = w->geometry();
        open << QString("%1@%2,%3,%4,%5").arg(name).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    settings_.writeString("Layout", "openpanels", open.join(';').toStdString());
    settings_.sync();
}

void TfrmMain::RestorePanels()
{
    const QString stored = QString::fromStdString(settings_.readString("Layout", "openpanels", ""));
    for (const QString& entry : stored.split(';', Qt::SkipEmptyParts)) {
        const QString name = entry.section('@', 0, 0);
        const QStringList g = entry.section('@', 1).split(',');
        const PanelName* panel = nullptr;
        for (const PanelName& p : panelNames)
            if (name == p.window) panel = &p;
        auto* button = panel ? findChild<QPushButton*>(panel->button) : nullptr;
        if (!button || !button->isEnabled()) continue;
        // The DSP panel needs the Vale folder; without it, reopening would only warn.
        if (name == "TfrmDSP" && !QDir(QString::fromStdString(RegIniData.ValeFolder)).exists()) continue;
        button->click();
        QMdiSubWindow* sub = nullptr;
        for (QMdiSubWindow* w : mdi_->subWindowList())
            if (w->widget() && w->widget()->objectName() == name) sub = w;
        if (!sub || g.size() != 4) continue;
        int v[4];
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i) v[i] = g[i].toInt(&ok);
        if (!ok) continue;
        if (sub->isMaximized()) sub->showNormal();
        if (!isFixedSize(sub)) sub->resize(QSize(v[2], v[3]).expandedTo(sub->minimumSizeHint()));
        // Kept where the area can show it (once the area has its size).
        QPoint at(std::max(0, v[0]), std::max(0, v[1]));
        if (mdi_->isVisible()) {
            const QRect area = mdi_->viewport()->rect();
            at = QPoint(std::min(at.x(), std::max(0, area.width() - 80)),
                        std::min(at.y(), std::max(0, area.height() - 40)));
        }
        sub->move(at);
    }
}

void TfrmMain::closeEvent(QCloseEvent* e)
{
    // FormClose: no more polls; store where the frame was.
    Closing = true;
    Timer_USBstatus->stop();
    RegIniData.MainFormLeft = x();
    RegIniData.MainFormTop = y();
    RegIniData.MainFormWidth = width();
    RegIniData.MainFormHeight = height();
    // Stored as the next start's clamping will take it, never wider than the screen.
    ClampMainFormCoords(RegIniData, screenW_, screenH_);
    WriteMainFormCoords(settings_, RegIniData);
    SavePanels();
    mdi_->closeAllSubWindows();
    e->accept();
}

}  // namespace tarvik
