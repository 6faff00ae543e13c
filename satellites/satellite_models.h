// The satellite and transponder lists of the satellite page as models over
// the loaded DVBS.dat, read through the document.
#pragma once

#include "core/document.h"

#include <QAbstractListModel>

namespace kestrovan::satellites {

class SatelliteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SatelliteListModel(Document &document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void reload();

private:
    Document &document_;
    int rows_ = 0;
    Document::Subscription subscription_;
};

class TransponderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TransponderListModel(Document &document, QObject *parent = nullptr);

    // The satellite whose transponders are listed (-1: none).
    void setSatellite(int satellite);
    int satellite() const { return satellite_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void reload();

private:
    const dvbs::Satellite *shown() const;

    Document &document_;
    int satellite_ = -1;
    int rows_ = 0;
    Document::Subscription subscription_;
};

} // namespace kestrovan::satellites
