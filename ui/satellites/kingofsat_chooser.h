// The KingOfSat chooser: the satellites SATList.ini lists, with the rows
// chosen last time chosen again, and "Download". Window-modal over the main
// window; it acts on the rows it was opened with, and closing it (or the
// main window) downloads nothing.
#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QListWidget;

namespace kestrovan {

class ImageButton;

class KingOfSatChooser : public QDialog {
    Q_OBJECT
public:
    KingOfSatChooser(const QStringList &rows, const std::vector<int> &chosen, QWidget *parent);

    std::vector<int> chosenRows() const;
    QListWidget *list() { return list_; }
    ImageButton *downloadButton() { return download_; }

signals:
    // "Download": the chosen rows, in increasing order. The chooser closes.
    void downloadRequested(const std::vector<int> &rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListWidget *list_; // List4
    ImageButton *download_; // Button1
};

} // namespace kestrovan
