#pragma once
// MemoriesWindow, "Memories and band stacks": the 62 frequency slots of the EEMEM image
// in one grid per group, edited in a working copy with undo and redo and saved to
// QueltaEemem.ini (only the slots changed here, over a fresh read of the file).
//
// The window talks to nobody itself: "Tune", "Store current", "Send to controller" and
// "Read from controller" go through the MemoriesHost the program hands it, which
// queues them on the frame's request slots.
#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QStyledItemDelegate>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "memories/memory_table.h"
#include "memories/memory_values.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tarvik {

class Frame;
class MemoriesHost;

// One group's slots as a grid: the slot, then its five values.
class MemoryGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // edit: a typed cell for the window to check and take; returns whether it was taken.
    using EditFn = std::function<bool(int index, SlotField f, const QString& text)>;
    MemoryGridModel(const MemoryTable& table, FmGroup group, EditFn edit, QObject* parent);

    FmGroup group() const { return group_; }
    int slotIndex(int row) const { return first_ + row; }
    static SlotField fieldOfColumn(int column) { return static_cast<SlotField>(column - 1); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The table changed these slots: the rows of this grid among them repaint.
    void slotsChanged(const std::vector<int>& indices);
    void setEditable(bool on) { editable_ = on; }

private:
    const MemoryTable& table_;
    FmGroup group_;
    int first_;
    EditFn edit_;
    bool editable_ = true;
};

// The cells' editors: the frequency typed, the codes chosen from their names (or typed
// as numbers). A refused cell opens again with what was typed, so it can be mended.
class MemoryCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // The next editor opened on index starts with this text.
    void reopenWith(const QModelIndex& index, const QString& typed);
signals:
    void refused(const QModelIndex& index, const QString& typed) const;

private:
    mutable QPersistentModelIndex pendingIndex_;
    QString pending_;
};

class MemoriesWindow : public QDialog {
    Q_OBJECT
public:
    // host may be null: the buttons that need it stay disabled.
    MemoriesWindow(Frame& frame, MemoriesHost* host, QWidget* parent = nullptr);
    ~MemoriesWindow() override;

    static constexpr const char* HelpPage = "qrc:/help/memories.html";

    void tuneClicked();
    void storeCurrentClicked();
    void undoClicked();
    void redoClicked();
    void copyClicked();
    void pasteClicked();
    void importClicked();
    void exportClicked();
    bool saveClicked();
    void sendToControllerClicked();
    void readFromControllerClicked();

    // The file dialogs' question; tests answer it instead of a dialog. filter is the
    // index of the chosen filter (for an export: 0 CHIRP, 1 our own layout).
    struct FileRequest {
        bool save = false;
        std::string title;
        std::vector<std::string> filters;
        std::string start;
    };
    struct FileChoice {
        std::string path;  // "" when cancelled
        int filter = 0;
    };
    std::function<FileChoice(const FileRequest&)> fileChooser;

    const MemoryTable& table() const { return table_; }
    // The grid the user last worked in, and its current slot (-1 when none).
    FmGroup currentGroup() const { return current_; }
    int currentSlot() const;
    // Makes a slot current: its tab shown, its grid focused, its row selected.
    void selectSlot(int index, SlotField field = SlotField::Freq);
    // Whether QueltaEemem.ini could be read when the window opened.
    bool fileReadable() const { return unreadable_.empty(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Controls (tests find them by these object names).
    QTabWidget* groupTabs;
    std::array<QTableView*, FmGroupCount> Grids{};  // by FmGroup, "Grid_mem67" ...
    QPushButton* tuneButton;
    QPushButton* storeCurrentButton;
    QPushButton* undoButton;
    QPushButton* redoButton;
    QPushButton* copyButton;
    QPushButton* pasteButton;
    QPushButton* importButton;
    QPushButton* exportButton;
    QPushButton* saveButton;
    QPushButton* sendToControllerButton;
    QPushButton* readFromControllerButton;
    QPushButton* helpButton;
    QPushButton* exitButton;
    QLabel* noteLabel;

    void buildControls();
    QTableView* makeGrid(FmGroup g, QWidget* parent);
    bool takeCell(int index, SlotField f, const QString& text);
    void applyChanges(const std::string& label, const std::vector<SlotChange>& changes,
                      const std::vector<std::string>& notes = {});
    void refresh(const std::vector<int>& indices);
    void updateButtons();
    void note(const std::string& text, bool problem = false);
    // Saves when there is something to save; false when the file was not written.
    bool saveIfModified();

    Frame& frame_;
    MemoriesHost* host_;
    MemoryTable table_;
    std::array<MemoryGridModel*, FmGroupCount> models_{};
    FmGroup current_ = FmGroup::Bandlast;
    std::string unreadable_;  // why QueltaEemem.ini could not be read
    bool closing_ = false;
    // Held by the host's callbacks: they do nothing once the window is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tarvik
