// The import runner without a window: it reads satellites.xml away from the
// caller, applies it through the document and tells how it went by signals.
#include "core/document.h"
#include "core/settings_set.h"
#include "satellites/import_runner.h"
#include "tests/fixtures/fixture.h"
#include "tests/support/qt_helpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kestrovan;
using namespace kestrovan::satellites;
using namespace Qt::Literals::StringLiterals;
namespace fx = kestrovan::fixture;

namespace {

// Each test starts with a set that has satellites and antennas but no channel list, and records
// the runner's signals as text lines in order.
class ImportRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto loaded = loadSet(std::nullopt, fx::buildDvbs(fx::small()), fx::buildAntenna(fx::small()));
        ASSERT_TRUE(loaded.set.has_value());
        document.replace(std::make_unique<SettingsSet>(std::move(*loaded.set)));
        QObject::connect(&runner, &ImportRunner::runningChanged,
                         [this](bool on) { events << (on ? u"running"_s : u"done"_s); });
        QObject::connect(&runner, &ImportRunner::applied,
                         [this](int s) { events << QStringLiteral("applied %1").arg(s); });
        QObject::connect(&runner, &ImportRunner::message, [this](const ImportMessage &m) {
            // Only the text up to the first CR is kept; a text without one is kept whole, because
            // QString::left with -1 returns the entire string.
            events << m.title + QStringLiteral(": ") + m.text.left(m.text.indexOf(u'\r'));
            icons.push_back(m.icon);
        });
    }
    // Returns the number of satellites in the document's current set.
    std::size_t satellites() const { return document.set()->satellites.satellites.size(); }

    QTemporaryDir dir;
    // The document is declared before the runner, so it is built before the runner that is built
    // on it.
    Document document;
    ImportRunner runner{document};
    QStringList events;
    std::vector<ImportMessage::Icon> icons;
};

TEST_F(ImportRunnerTest, ReadsSatellitesXmlAwayFromTheCallerAndAppliesItThroughTheDocument)
{
    const QString path = QDir(dir.path()).filePath(QStringLiteral("satellites.xml"));
    // The file has three satellites, and only the first has a transponder.
    test::writeFile(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<satellites>
  <sat name="Astra 19.2E" flags="1" position="192">
    <transponder frequency="10714000" symbol_rate="22000000" polarization="0" fec_inner="4" system="0"/>
  </sat>
  <sat name="Thor 0.8W" flags="1" position="-8"/>
  <sat name="Eutelsat 7E" flags="1" position="70"/>
</satellites>
)");
    ASSERT_EQ(satellites(), 3u);
    int changes = 0;
    // Counts the document's change notices. The subscription is held in a variable for the whole
    // test.
    const auto subscription = document.subscribe([&](const Change &) { ++changes; });

    runner.importXml(path);
    // Nothing is applied until the reader is done; a second start waits.
    EXPECT_TRUE(runner.running());
    // The second call during the run adds no event.
    runner.importXml(path);
    EXPECT_EQ(events, QStringList({u"running"_s}));
    EXPECT_EQ(changes, 0);

    // Waits until the runner reports that it has stopped.
    ASSERT_TRUE(test::waitUntil([&] { return !runner.running(); }));
    // "done" comes before "applied", and "applied" carries 2.
    EXPECT_EQ(events, QStringList({u"running"_s, u"done"_s, u"applied 2"_s}));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(satellites(), 3u);
    // The file's second satellite is now the set's second satellite.
    EXPECT_EQ(document.set()->satellites.satellites[1].name, "Thor 0.8W");
    EXPECT_EQ(document.set()->satellites.satellites[0].transponders.size(), 1u);
}

TEST_F(ImportRunnerTest, AFileThatCannotBeReadIsToldAndChangesNothing)
{
    const auto before = document.set()->dvbs;
    // The path points into a directory that does not exist, so the import fails at once without
    // starting a run. It shows one message with the exclamation icon and leaves the dvbs image as
    // it was.
    runner.importXml(QDir(dir.path()).filePath(QStringLiteral("gone/satellites.xml")));
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(events, QStringList({u"Failure: Error occured: Empty file !!!"_s}));
    EXPECT_EQ(icons, std::vector<ImportMessage::Icon>({ImportMessage::Icon::Exclamation}));
    EXPECT_EQ(document.set()->dvbs, before);
}

} // namespace
