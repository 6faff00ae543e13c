// The KingOfSat stand-in (tests/peers/kingofsat_peer.py) on 127.0.0.1 for a
// test: pages put into its folder by position, the requests it received.
#pragma once

#include "tests/support/peers.h"

#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace kestrovan::satellites::test {

class KingOfSatPeer {
public:
    using Headers = std::vector<std::pair<QString, QString>>;

    // Why the peer cannot run here, or an empty text.
    static QString missing();
    // delaySeconds: how long the page "slow" keeps the answer back.
    bool start(double delaySeconds = 5);
    void stop() { peer_.stop(); }
    QString error() const { return peer_.error(); }

    // Serves `text` for pos=<pos>, as single-byte text.
    void putPage(const QString &pos, const QByteArray &text);
    // The address SATList.ini would hold for a position.
    QString address(const QString &pos) const;
    // The headers of each request, in the order they arrived.
    std::vector<Headers> requests() const;

private:
    kestrovan::test::Peer peer_;
    QTemporaryDir dir_;
};

} // namespace kestrovan::satellites::test
