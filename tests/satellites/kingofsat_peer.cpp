#include "kingofsat_peer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrovan::satellites::test {

QString KingOfSatPeer::missing()
{
    // Only this fixed interpreter path is checked. An empty result means the peer can run.
    return QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable() ? QString()
                                                                         : QStringLiteral("no /usr/bin/python3");
}

bool KingOfSatPeer::start(double delaySeconds)
{
    // The pages folder must exist before the server starts, because its path is passed on the
    // command line. mkpath also succeeds when the folder is already there.
    QDir().mkpath(dir_.filePath(QStringLiteral("pages")));
    return peer_.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(KESTROVAN_PEERS_DIR "/kingofsat_peer.py"), QStringLiteral("--pages"),
                        dir_.filePath(QStringLiteral("pages")), QStringLiteral("--record"),
                        dir_.filePath(QStringLiteral("requests.jsonl")), QStringLiteral("--delay"),
                        QString::number(delaySeconds)},
                       true);
}

void KingOfSatPeer::putPage(const QString &pos, const QByteArray &text)
{
    // A position becomes the file <pos>.txt. If the open fails, the page is left unserved and
    // nothing is reported.
    QFile f(QDir(dir_.filePath(QStringLiteral("pages"))).filePath(pos + QStringLiteral(".txt")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
}

QString KingOfSatPeer::address(const QString &pos) const
{
    // pos goes into the query unescaped, so labels like 19.2E reach the server as they are.
    return QStringLiteral("http://127.0.0.1:%1/transponders.php?pos=%2&standard=All&ordre=freq")
        .arg(peer_.port())
        .arg(pos);
}

std::vector<KingOfSatPeer::Headers> KingOfSatPeer::requests() const
{
    std::vector<Headers> out;
    QFile f(dir_.filePath(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Each nonblank line is one JSON object whose headers array holds [name, value] pairs. A line
    // that is not valid JSON still adds an entry, with empty Headers, so the request count stays
    // right.
    for (const auto &line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        Headers headers;
        for (const auto &pair : QJsonDocument::fromJson(line).object().value(QStringLiteral("headers")).toArray())
            headers.emplace_back(pair.toArray().at(0).toString(), pair.toArray().at(1).toString());
        out.push_back(std::move(headers));
    }
    return out;
}

} // namespace kestrovan::satellites::test
