#pragma once
// ProjectBrowser: "TARVIK  -  Project database browser". Created once (creating it
// connects to the database) and then kept; every opening reloads the comments and the
// project list. "Close" hides it. It only reads the database.
#include <QLabel>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "projects/project_db.h"
#include "projects/project_grid_data.h"

class QPushButton;

namespace tarvik {

class Frame;
class ProjectGrid;

// The focused project's address: plain text, underlined, opened on a click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);
    void setUrl(const QString& url);
    const QString& url() const { return url_; }
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString url_;
};

// A project's `url` as a web address to open: http and https only (an address without
// a scheme, "www.example.org/x", gets "http://"); anything else gives an invalid QUrl.
QUrl projectWebAddress(const QString& url);

class ProjectBrowser : public QWidget {
    Q_OBJECT
public:
    // The highlight of the focused line: Windows colour 0xE0ECF0 (blue, green, red).
    static inline const QColor HighlightColour{0xF0, 0xEC, 0xE0};

    // Connects to the database (see connected()).
    explicit ProjectBrowser(Frame& frame, QWidget* parent = nullptr);
    ~ProjectBrowser() override;

    bool connected() const { return connected_; }
    const QString& connectError() const { return db_->lastError(); }

    // The set-up of every opening: the comments, the highlight, the address label, the
    // project list (failures are reported and leave the grid empty).
    void OpenProjectBrowser();

    void printClicked();
    void priorClicked();
    void nextClicked();
    void RzBitBtn_CloseClick();
    void projectUrlClicked();

    // How an address is opened (the desktop's browser; tests record instead).
    std::function<bool(const QUrl&)> openUrl;
    // How a project's printout is shown: the printout window, set by the feature when the
    // report window is built; without it "Print selected project" stays disabled.
    std::function<void(Frame&, ProjectDb&, qint64 id)> showPrintout;

    ProjectDb& db() { return *db_; }
    const CommentList& comments() const { return comments_; }
    const ProjectGridData& gridData() const { return data_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Controls (tests find them by these object names).
    QPushButton* printButton;
    QPushButton* priorButton;
    QPushButton* nextButton;
    QPushButton* RzBitBtn_Close;
    QLabel* urlLabel;
    LinkLabel* projectUrlLabel;
    ProjectGrid* dxDBGrid_projects;

    void focusChanged(int row);
    void groupingChanged(bool grouped);

    Frame& frame_;
    std::unique_ptr<ProjectDb> db_;
    bool connected_ = false;
    CommentList comments_;
    ProjectGridData data_;
};

}  // namespace tarvik
