/*
 * Asks the user which of several controllers to use. chooseControllerDialog runs the window
 * modally and returns what the slots pass to done(): SelectClick gives the row counted from 1,
 * while ExitClick emits exitRequested and gives 0, after which the program is ended.
 */
#include "app/controller_select_window.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace tarvik {

TfrmSelectQuelta::TfrmSelectQuelta(const std::vector<std::string>& lines, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("TfrmSelectQuelta");
    setWindowTitle("Tarvik   -  Multiple Queltas found ");
    auto* lay = new QVBoxLayout(this);
    for (const char* note :
         {"Tarvik scans the PC USB ports for FTDI USB devices.",
          "It responds only to FTDI devices which have QUELTA in their identification string "
          "(case insensitive).",
          "Multiple Queltas have been found - please select the Quelta which you wish to connect "
          "to by double-clicking or select and then click the Select Quelta button.",
          "Later, if you wish to change to another Quelta you will have to restart Tarvik and "
          "reselect."}) {
        auto* l = new QLabel(note, this);
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    RzEditListBox_Quelta = new QListWidget(this);
    RzEditListBox_Quelta->setObjectName("RzEditListBox_Quelta");
    QFont f = RzEditListBox_Quelta->font();
    f.setBold(true);
    RzEditListBox_Quelta->setFont(f);
    // The rows keep the order of lines, because SelectClick answers with the row's position.
    for (const std::string& s : lines) RzEditListBox_Quelta->addItem(QString::fromStdString(s));
    lay->addWidget(RzEditListBox_Quelta);
    auto* select = new QPushButton("Select Quelta", this);
    select->setObjectName("RzBitBtn_Select");
    auto* exitBtn = new QPushButton("Exit Tarvik", this);
    exitBtn->setObjectName("RzBitBtn_Exit");
    auto* row = new QHBoxLayout;
    row->addWidget(select);
    row->addWidget(exitBtn);
    lay->addLayout(row);
    // The first controller is chosen until the user picks another: Enter takes it.
    if (RzEditListBox_Quelta->count() > 0) RzEditListBox_Quelta->setCurrentRow(0);
    select->setDefault(true);
    // Buttons in a dialog are auto-default, so Enter would press this one while it has the focus.
    // With that off, Enter goes to Select Quelta there too.
    exitBtn->setAutoDefault(false);
    RzEditListBox_Quelta->setFocus();
    // Wide enough for the title and every line whole (serial numbers included).
    const QFontMetrics bold(f);
    int widest = fontMetrics().horizontalAdvance(windowTitle()) + 160;
    for (const std::string& s : lines)
        widest = std::max(widest, bold.horizontalAdvance(QString::fromStdString(s)) + 60);
    // Holds the minimum between 460 and 1000 pixels: a widest line of 300 gives 460, 700 stays
    // 700, and 1400 gives 1000. The user can still make the window wider.
    setMinimumWidth(std::min(std::max(460, widest), 1000));
    connect(select, &QPushButton::clicked, this, &TfrmSelectQuelta::SelectClick);
    connect(exitBtn, &QPushButton::clicked, this, &TfrmSelectQuelta::ExitClick);
    connect(RzEditListBox_Quelta, &QListWidget::itemDoubleClicked, this,
            &TfrmSelectQuelta::SelectClick);
    // Comes last, because centring needs the size that the finished contents and the minimum width
    // give.
    centreOnScreen();
}

void TfrmSelectQuelta::centreOnScreen()
{
    // On the screen, not over the window that happened to be active: the choice is
    // asked before anything else of the program makes sense.
    adjustSize();
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!scr) return;
    // move() places the frame's corner, so the rectangle with the frame is the one centred.
    QRect r = frameGeometry();
    r.moveCenter(scr->availableGeometry().center());
    move(r.topLeft());
}

void TfrmSelectQuelta::SelectClick()
{
    // A row can be current without being selected, for example after a Ctrl-click has cleared it,
    // so both are tested.
    const int row = RzEditListBox_Quelta->currentRow();
    if (row < 0 || !RzEditListBox_Quelta->currentItem() ||
        !RzEditListBox_Quelta->currentItem()->isSelected())
        return;  // nothing selected: the window stays open
    // Counting from 1 keeps 0 free for ExitClick.
    done(row + 1);
}

void TfrmSelectQuelta::ExitClick()
{
    // Emitted before done(), so the flag in chooseControllerDialog is set by the time exec()
    // returns.
    emit exitRequested();
    done(0);
}

int chooseControllerDialog(const std::vector<std::string>& lines)
{
    TfrmSelectQuelta w(lines, QApplication::activeWindow());
    bool exitRequested = false;
    QObject::connect(&w, &TfrmSelectQuelta::exitRequested, [&] { exitRequested = true; });
    const int r = w.exec();
    if (exitRequested) std::exit(0);  // "Exit Tarvik" ends the program
    return r;
}

}  // namespace tarvik
