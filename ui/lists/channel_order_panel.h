// The "All Ch." tab: the all-TV order ("All Channel TV") and the all-radio
// order ("All Channel Radio"), reordered by dragging rows within a list,
// each with its "Locate In Service List" popup.
#pragma once

#include "core/document.h"
#include "lists/list_models.h"
#include "ui/edit_runner.h"

#include <QWidget>

#include <cstdint>

class QMenu;
class QTableView;

namespace kestrovan {

class DragListView;
class Prompter;

class ChannelOrderPanel : public QWidget {
    Q_OBJECT
public:
    ChannelOrderPanel(Document &document, Prompter &prompter, QWidget *parent = nullptr);

    lists::RefListModel *tvModel() { return tvModel_; }
    lists::RefListModel *radioModel() { return radioModel_; }
    QTableView *tvView();
    QTableView *radioView();
    DragListView *tvDragView() { return tvView_; }
    QMenu *tvMenu() { return tvMenu_; }
    QMenu *radioMenu() { return radioMenu_; }

    // Status panels 4 and 5 while the tab is shown.
    QStringList statusTexts() const;

signals:
    void statusTextsChanged();
    // "Locate In Service List" of an entry: its key.
    void locateRequested(std::uint32_t flag);

private:
    void reorder(DragListView *view, int hitRow);
    void locate(DragListView *view);

    Document &document_;
    EditRunner runner_;
    lists::RefListModel *tvModel_;
    lists::RefListModel *radioModel_;
    DragListView *tvView_; // ListView8
    DragListView *radioView_; // ListView9
    QMenu *tvMenu_; // D6
    QMenu *radioMenu_; // D7
};

} // namespace kestrovan
