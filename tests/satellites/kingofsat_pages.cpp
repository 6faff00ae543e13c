/*
 * Reads a transponder INI file from the test data and gathers from it both the fields an import
 * should produce and the text the page should show. It reads line by line: a line starting with
 * '[' switches the section, keys 1 and 2 of [SATTYPE] give the position and the name, and every
 * [DVB] line except key 0 becomes one ImportTransponder. The text is written again in a fixed CRLF
 * form, with the transponders numbered from 1 and their count under key 0.
 */
#include "kingofsat_pages.h"

#include <QFile>
#include <QRegularExpression>

#include <map>

namespace kestrovan::satellites::test {

std::optional<MadePage> kingOfSatPageFrom(const QString &file)
{
    QFile f(QStringLiteral(KESTROVAN_TESTDATA "/transponder-ini/") + file);
    // A file that is missing or cannot be opened gives no page.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The bytes are read as Latin-1 and split at LF or CRLF, so either line ending works.
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    // Maps the file's two-digit FEC codes to the stored values; any other code becomes 0.
    static const std::map<QString, std::uint8_t> fecs
        = {{QStringLiteral("12"), 1}, {QStringLiteral("23"), 2}, {QStringLiteral("34"), 3},
           {QStringLiteral("56"), 4}, {QStringLiteral("78"), 5}, {QStringLiteral("89"), 6},
           {QStringLiteral("35"), 7}, {QStringLiteral("45"), 8}, {QStringLiteral("91"), 9}};
    MadePage made;
    QString section;
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            section = line.trimmed();
            continue;
        }
        const auto eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' are skipped, and so are blank lines.
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (section == QLatin1String("[SATTYPE]") && key == QLatin1String("1"))
            made.position = value.toInt();
        else if (section == QLatin1String("[SATTYPE]") && key == QLatin1String("2"))
            made.name = value;
        else if (section == QLatin1String("[DVB]") && key != QLatin1String("0")) {
            // freq,pol,sr,fec[,S2;8PSK]
            const QStringList f4 = value.split(QLatin1Char(','));
            ImportTransponder t;
            // The file gives frequency and symbol rate in thousands, so "10714" becomes 10714000
            // and "22000" becomes 22000000.
            t.frequency = f4[0].trimmed().toUInt() * 1000;
            // Any polarisation other than "H" is stored as 1.
            t.pol = f4[1].trimmed() == QLatin1String("H") ? 0 : 1;
            t.symbolRate = f4[2].trimmed().toUInt() * 1000;
            t.fec = fecs.count(f4[3].trimmed()) ? fecs.at(f4[3].trimmed()) : 0;
            QString system = QStringLiteral("DVB-S,QPSK");
            if (f4.size() > 4) {
                // The fifth field holds the system and modulation separated by ';', and the text
                // after the ';' is taken as the modulation: "QPSK" gives 1 and anything else gives
                // 2. Without a fifth field the transponder keeps its default system and
                // modulation, and the text says DVB-S,QPSK.
                const QString modulation = f4[4].section(QLatin1Char(';'), 1);
                system = QStringLiteral("DVB-S2,") + modulation;
                t.system = 1;
                t.modulation = modulation == QLatin1String("QPSK") ? 1 : 2;
            }
            made.transponders.push_back(t);
            out << QStringLiteral("%1=%2,%3,%4,%5,%6")
                       .arg(out.size() + 1)
                       .arg(f4[0].trimmed(), f4[1].trimmed(), f4[2].trimmed(), f4[3].trimmed(), system);
        }
    }
    made.text = QStringLiteral("[SATTYPE]\r\n1=%1\r\n2=%2\r\n\r\n[DVB]\r\n0=%3\r\n")
                    .arg(made.position, 4, 10, QLatin1Char('0'))
                    .arg(made.name)
                    .arg(out.size())
                + out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return made;
}

} // namespace kestrovan::satellites::test
