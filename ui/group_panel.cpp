/*
 * Builds a tab that pairs a list of the document's genres or countries with a table of their
 * members, members on the left at 55 parts of the width and groups on the right at 45. The kind
 * fixed at construction picks the model's table, the object names and the captions. Each reset of
 * the group model emits statusTextsChanged, so the status panels recount.
 */
#include "group_panel.h"

#include "ui/list_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

using lists::NameListModel;

GroupPanel::GroupPanel(Document &document, Kind kind, QWidget *parent)
    : QWidget(parent), document_(document), kind_(kind)
{
    const bool genre = kind == Kind::Genre;
    groupModel_ = new NameListModel(document_, genre ? NameListModel::Table::Genres : NameListModel::Table::Countries,
                                    this);
    groupView_ = makeReportList(genre ? "ListView11" : "ListView13", groupModel_, -1, lists::kKeyRole);
    // Single selection keeps at most one chosen group for selectedGroup.
    groupView_->setSelectionMode(QAbstractItemView::SingleSelection);
    memberView_ = new QTableView;
    memberView_->setObjectName(genre ? QStringLiteral("ListView10") : QStringLiteral("ListView12"));
    styleReportList(memberView_);

    auto *members = new QVBoxLayout;
    members->addWidget(listCaption(genre ? QStringLiteral("Genre details") : QStringLiteral("Country details"),
                                   genre ? "Text21(7)" : "Text21(0)"));
    members->addWidget(memberView_, 1);
    auto *groups = new QVBoxLayout;
    groups->addWidget(listCaption(genre ? QStringLiteral("Genre") : QStringLiteral("Country"),
                                  genre ? "Text21(8)" : "Text21(1)"));
    groups->addWidget(groupView_, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(members, 55);
    layout->addLayout(groups, 45);

    connect(groupModel_, &QAbstractItemModel::modelReset, this, &GroupPanel::statusTextsChanged);
}

int GroupPanel::selectedGroup() const
{
    const auto rows = groupView_->selectionModel()->selectedRows();
    // Row 0 maps to id 1, so 0 stays free to mean that nothing is chosen.
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

QStringList GroupPanel::statusTexts() const
{
    // The member view gets no model here; while it has none, the member count is 0.
    const int members = memberView_->model() ? memberView_->model()->rowCount() : 0;
    if (kind_ == Kind::Genre)
        return {QStringLiteral("Items in Genre : %1").arg(members),
                QStringLiteral("Genre : %1").arg(groupModel_->rowCount())};
    return {QStringLiteral("Items in Country : %1").arg(members),
            QStringLiteral("Country : %1").arg(groupModel_->rowCount())};
}

} // namespace kestrovan
