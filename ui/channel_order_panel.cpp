/*
 * Builds the all-channel tab from two reference models over one document: the TV order and the
 * radio order, each in a captioned report list. The two lists sit side by side, with stretch
 * factors of 55 and 45. A reset of either model raises statusTextsChanged, so panels that show the
 * row counts are refreshed.
 */
#include "channel_order_panel.h"

#include "ui/list_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrovan {

using lists::RefListModel;

ChannelOrderPanel::ChannelOrderPanel(Document &document, QWidget *parent) : QWidget(parent), document_(document)
{
    tvModel_ = new RefListModel(document_, RefListModel::Source::TvOrder, this);
    radioModel_ = new RefListModel(document_, RefListModel::Source::RadioOrder, this);
    tvView_ = makeReportList("ListView8", tvModel_, lists::kRefVisibleColumns, lists::kKeyRole);
    radioView_ = makeReportList("ListView9", radioModel_, lists::kRefVisibleColumns, lists::kKeyRole);

    sizeReferenceColumns(tvView_);
    sizeReferenceColumns(radioView_);
    auto *tv = new QVBoxLayout;
    tv->addWidget(listCaption(QStringLiteral("All Channel TV"), "Text21(11)"));
    tv->addWidget(tvView_, 1);
    auto *radio = new QVBoxLayout;
    radio->addWidget(listCaption(QStringLiteral("All Channel Radio"), "Text21(12)"));
    radio->addWidget(radioView_, 1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(tv, 55);
    layout->addLayout(radio, 45);

    // Both models feed the one signal, and statusTexts reads both counts, so a reset of either
    // model refreshes both panels.
    for (auto *model : {tvModel_, radioModel_})
        connect(model, &QAbstractItemModel::modelReset, this, &ChannelOrderPanel::statusTextsChanged);
}

QStringList ChannelOrderPanel::statusTexts() const
{
    return {QStringLiteral("TV Services : %1").arg(tvModel_->rowCount()),
            QStringLiteral("Radio Services : %1").arg(radioModel_->rowCount())};
}

} // namespace kestrovan
