/*
 * Lets the user choose the Vale folder, and the parameter file that KVX.ini in that folder names.
 * Both dialogs hold the choice in their own state, the first in selected_ and the second in the
 * list's current item, and save it only on Accept. The first then writes the main settings, the
 * second KVX.ini. In the second, the edit field filters the list and the list fills the edit
 * field, so each direction blocks the other's signals to keep them from chasing each other.
 */
#include "dspload/vale_folder_window.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/settings.h"
#include "common/runtime.h"
#include "dspload/loader_window.h"

namespace tarvik {

TfrmSelectValeDir::TfrmSelectValeDir(RegIniData_type& reg, SettingsStore& settings,
                                     QWidget* parent)
    : QDialog(parent), reg_(reg), settings_(settings)
{
    setObjectName("TfrmSelectValeDir");
    setWindowTitle("Select Vale folder");
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel("Vale folder:", this));
    RzLabel_Dir = new QLabel(this);
    RzLabel_Dir->setObjectName("RzLabel_Dir");
    RzLabel_Dir->setTextFormat(Qt::PlainText);
    RzLabel_Dir->setWordWrap(true);
    // font() is read and set back with only the weight changed, so family and size stay those of
    // the label.
    QFont bold = RzLabel_Dir->font();
    bold.setBold(true);
    RzLabel_Dir->setFont(bold);
    auto* row = new QHBoxLayout;
    row->addWidget(RzLabel_Dir, 1);
    // The desktop's own folder dialog, starting at the folder set now.
    browseButton = new QPushButton("Browse...", this);
    browseButton->setObjectName("browseButton");
    row->addWidget(browseButton);
    lay->addLayout(row);
    for (const char* t :
         {"The usual name of the Vale folder is Vale2B. A user with two transceivers, one of them "
          "with a Quelta, may name the second one Vale2b_Quelta.",
          "This folder contains KVX.ini, the DSP params file, the DSP code, QBasic programs and a "
          "Filters Folder"}) {
        auto* l = new QLabel(t, this);
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    lay->addStretch(1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    acceptButton = new QPushButton("Accept", this);
    acceptButton->setObjectName("acceptButton");
    cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("cancelButton");
    b->addWidget(acceptButton);
    b->addWidget(cancelButton);
    lay->addLayout(b);
    setMinimumWidth(480);

    // The chooser is held as a function so that another can take its place; browseClicked takes an
    // empty one as no choice made.
    chooseFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, "Select Vale folder", start);
    };
    connect(acceptButton, &QPushButton::clicked, this, &TfrmSelectValeDir::acceptClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(browseButton, &QPushButton::clicked, this, &TfrmSelectValeDir::browseClicked);

    // What is set now, also when that folder has gone (Browse then starts at home).
    selected_ = reg_.ValeFolder;
    RzLabel_Dir->setText(QString::fromStdString(selected_));
}

// Takes only a folder that exists; on false the selection and the label stay as they were. The
// empty string needs its own test, because QDir reads it as the current directory, which exists.
// The path is stored absolute and with the platform's separators: on Windows, "C:/Vale2B" becomes
// "C:\Vale2B".
bool TfrmSelectValeDir::setFolder(const std::string& folder)
{
    const QString f = QString::fromStdString(folder);
    if (folder.empty() || !QDir(f).exists()) return false;
    selected_ = QDir::toNativeSeparators(QDir(f).absolutePath()).toStdString();
    RzLabel_Dir->setText(QString::fromStdString(selected_));
    return true;
}

std::string TfrmSelectValeDir::selectedFolder() const { return selected_; }

void TfrmSelectValeDir::browseClicked()
{
    const QString current = QString::fromStdString(selected_);
    const QString start = QDir(current).exists() ? current : QDir::homePath();
    const QString chosen = chooseFolder ? chooseFolder(this, start) : QString();
    // A cancelled folder dialog returns an empty string, which leaves the selection alone.
    if (!chosen.isEmpty()) setFolder(chosen.toStdString());
}

void TfrmSelectValeDir::acceptClicked()
{
    // reg_ is changed only here, so Cancel leaves it untouched. It has to be set before the call
    // below, which saves from it.
    reg_.ValeFolder = selected_;
    WriteMainSettings(settings_, reg_);
    accept();
}

// ---------------------------------------------------------------------------

TfrmParamFile::TfrmParamFile(const std::string& valeFolder, KvxIniData_type& kvx, QWidget* parent)
    : QDialog(parent), vale_(valeFolder), kvx_(kvx)
{
    setObjectName("TfrmParamFile");
    setWindowTitle("Select Parameter file");
    auto* lay = new QVBoxLayout(this);
    RzLabel_ValeFolder = new QLabel(QString::fromStdString("Vale folder = " + valeFolder), this);
    RzLabel_ValeFolder->setObjectName("RzLabel_ValeFolder");
    lay->addWidget(RzLabel_ValeFolder);
    FileListBox_ParamFile = new QListWidget(this);
    FileListBox_ParamFile->setObjectName("FileListBox_ParamFile");
    lay->addWidget(FileListBox_ParamFile, 1);
    Edit_ParamFileName = new QLineEdit("*.*", this);
    Edit_ParamFileName->setObjectName("Edit_ParamFileName");
    lay->addWidget(Edit_ParamFileName);
    for (const char* t :
         {"This window allows you to edit the [params] file entry in the KVX.ini file in yourVale "
          "folder.  ",
          "It displays the contents of the folder that is specified as your Vale folder. "
          "Therefore you must first have specified you Vale folder !!",
          "Clciking Accept will change the name in the file KVX.ini",
          "You can of course, if you wish, edit hte KVX.INI file using notepad.",
          "The [Directory] entry of KVX.ini is not used."}) {
        auto* l = new QLabel(t, this);
        l->setWordWrap(true);
        lay->addWidget(l);
    }
    auto* b = new QHBoxLayout;
    b->addStretch();
    acceptButton = new QPushButton("Accept", this);
    acceptButton->setObjectName("acceptButton");
    RzBitBtn_Exit = new QPushButton("Exit", this);
    RzBitBtn_Exit->setObjectName("RzBitBtn_Exit");
    b->addWidget(acceptButton);
    b->addWidget(RzBitBtn_Exit);
    lay->addLayout(b);
    connect(acceptButton, &QPushButton::clicked, this, &TfrmParamFile::acceptClicked);
    // Exit closes with 3, so a caller can tell it from accepted, 1, and from rejected, 0.
    connect(RzBitBtn_Exit, &QPushButton::clicked, this, [this] { done(LoaderAbortResult); });
    connect(Edit_ParamFileName, &QLineEdit::textChanged, this, [this] { fillList(); });
    connect(FileListBox_ParamFile, &QListWidget::currentTextChanged, this, [this](const QString& t) {
        // The text is empty when the list has no current item; the edit field then keeps what it
        // shows.
        if (!t.isEmpty()) {
            // Without the block, setting the name would fire textChanged, and fillList would clear
            // and rebuild the list while it is still reporting its selection.
            QSignalBlocker block(Edit_ParamFileName);
            Edit_ParamFileName->setText(t);
        }
    });

    // KVX.ini is read first because its ParamsFile entry is looked up in the filled list. The
    // lookup ignores case, so an entry "PARAMS.DAT" finds a file "params.dat". Making it current
    // also puts its name in the edit field. When the file is not there, nothing is selected here
    // and the field keeps "*.*".
    ReadKvxIni(vale_, kvx_);
    fillList();
    const auto found = FileListBox_ParamFile->findItems(QString::fromStdString(kvx_.ParamsFile),
                                                        Qt::MatchFixedString);
    if (!found.isEmpty()) FileListBox_ParamFile->setCurrentItem(found.front());
}

void TfrmParamFile::fillList()
{
    QString mask = Edit_ParamFileName->text().trimmed();
    // Text without an asterisk does not filter: "ab?.txt" or a plain file name lists the whole
    // folder, while "*.txt" narrows it.
    if (mask.isEmpty() || !mask.contains('*')) mask = "*.*";
    // The name is copied before clear(), which deletes the items.
    const QString current = FileListBox_ParamFile->currentItem()
                                ? FileListBox_ParamFile->currentItem()->text()
                                : QString();
    // Selecting the old item again below would otherwise fire currentTextChanged and replace the
    // mask being typed with that file's name.
    QSignalBlocker block(FileListBox_ParamFile);
    FileListBox_ParamFile->clear();
    QDir d(QString::fromStdString(vale_));
    // To Qt "*.*" matches only names with a dot, so it is turned into "*", which also lists files
    // without an extension.
    for (const QString& f : d.entryList({mask == "*.*" ? "*" : mask}, QDir::Files, QDir::Name))
        FileListBox_ParamFile->addItem(f);
    // If the new mask hides the file that was selected, no item is selected again here.
    const auto found = FileListBox_ParamFile->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) FileListBox_ParamFile->setCurrentItem(found.front());
}

void TfrmParamFile::acceptClicked()
{
    // The name comes from the list and not from the edit field, so a typed mask cannot end up in
    // KVX.ini. With nothing selected, Accept does nothing and the dialog stays open.
    QListWidgetItem* item = FileListBox_ParamFile->currentItem();
    if (!item) return;
    // WriteKvxIni writes from kvx_, so the new name has to go in before the write is known to
    // succeed; the old one is kept to put back.
    const std::string previous = kvx_.ParamsFile;
    kvx_.ParamsFile = item->text().toStdString();
    std::string why;
    if (!WriteKvxIni(vale_, kvx_, &why)) {
        // Closing with OK would tell the user the choice was kept when it was not.
        kvx_.ParamsFile = previous;
        // The reason goes on a line of its own, and is left out when the write gave none. The
        // return after it keeps the dialog open for another try.
        appMessages().warning("Cannot write the file KVX.ini in " + vale_ +
                              ". The parameter file entry was not changed." +
                              (why.empty() ? std::string() : "\n" + why));
        return;
    }
    accept();
}

}  // namespace tarvik
