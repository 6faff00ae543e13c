// The request of KingOfSat pages against a real HTTP server on 127.0.0.1
// that can also fail in every way a page can.
#include "kingofsat_pages.h"
#include "kingofsat_peer.h"
#include "satellites/kingofsat.h"
#include "satellites/kingofsat_download.h"
#include "satellites/page_request.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrovan::satellites;

namespace {

// This page is served at 19.2E in every test that uses the fixture. Its first line has the
// six-field form and its second the five-field form.
const QByteArray kAstra = "[SATTYPE]\r\n1=0192\r\n2=Astra 1KR\r\n\r\n[DVB]\r\n0=2\r\n"
                          "1=10714,H,22000,23,DVB-S2,8PSK\r\n2=10744,H,22000,56,DVB-S\r\n";

class PageRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also skips the test body.
        if (const auto why = test::KingOfSatPeer::missing(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        // The peer is started so that page slow waits 3 seconds. That is longer than the 1000 ms
        // time limits set below, so slow fails on time.
        ASSERT_TRUE(peer.start(3)) << peer.error().toStdString();
        peer.putPage(QStringLiteral("19.2E"), kAstra);
    }

    // Runs the event loop until finished fires, and requires exactly one signal. If the signal
    // never comes, a default PageReply is returned, so the later checks fail instead of reading an
    // empty spy.
    PageReply fetch(PageRequest &request, const QString &address)
    {
        QSignalSpy spy(&request, &PageRequest::finished);
        request.fetch(address);
        // 15 s is far above any time limit here, so a wait that runs out means the signal never
        // came.
        EXPECT_TRUE(spy.wait(15000)) << address.toStdString();
        EXPECT_EQ(spy.count(), 1);
        return spy.isEmpty() ? PageReply{} : spy.first().first().value<PageReply>();
    }

    test::KingOfSatPeer peer;
};

TEST_F(PageRequestTest, AsksWithTheTwoHeadersInOrderAndReadsThePage)
{
    PageRequest request;
    const auto reply = fetch(request, peer.address(QStringLiteral("19.2E")));
    ASSERT_TRUE(reply.arrived) << reply.failure.toStdString();
    const auto parsed = parseKingOfSatPage(reply.text);
    ASSERT_TRUE(parsed.page) << parsed.failure;
    EXPECT_EQ(parsed.page->name, "Astra 1KR");
    EXPECT_EQ(parsed.page->transponders.size(), 2u);

    const auto requests = peer.requests();
    // The peer logs every request it gets. Exactly one entry shows that the fetch made a single
    // request.
    ASSERT_EQ(requests.size(), 1u);
    int pragma = -1, cacheControl = -1;
    for (int i = 0; i < static_cast<int>(requests[0].size()); ++i) {
        const auto &[name, value] = requests[0][static_cast<std::size_t>(i)];
        if (name == QStringLiteral("Pragma")) {
            pragma = i;
            EXPECT_EQ(value, QStringLiteral("no-cache"));
        }
        if (name == QStringLiteral("Cache-control")) {
            cacheControl = i;
            EXPECT_EQ(value, QStringLiteral("no-cache"));
        }
    }
    ASSERT_GE(pragma, 0);
    ASSERT_GE(cacheControl, 0);
    EXPECT_LT(pragma, cacheControl);
}

TEST_F(PageRequestTest, EveryWayAPageCanFailIsAFailure)
{
    PageLimits limits;
    limits.timeLimitMs = 1000;
    // The cap is 262144 bytes, the figure quoted by the huge case's reason.
    limits.maxBytes = 256 * 1024;
    PageRequest request(limits);
    struct Case {
        const char *pos;
        const char *failure; // the start of the reason; nullptr: the page arrives
    };
    // No page is put at nowhere, and it is expected to fail with 404 like the 404 page. slow fails
    // on the 1000 ms limit.
    const Case cases[] = {
        {"404", "HTTP 404"},
        {"500", "HTTP 500"},
        {"empty", "the page is empty"},
        {"nowhere", "HTTP 404"},
        {"slow", "no answer within 1 seconds"},
        {"huge", "the page is larger than 262144 bytes"},
        {"nokeys", nullptr}, // arrives, and is no page
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        QElapsedTimer clock;
        clock.start();
        const auto reply = fetch(request, peer.address(QString::fromLatin1(c.pos)));
        // Even slow, held 3 s by the peer, must end within 5 s, so the time limit has to cut the
        // wait short.
        EXPECT_LT(clock.elapsed(), 5000);
        if (!c.failure) {
            ASSERT_TRUE(reply.arrived);
            // nokeys arrives as text, and only the parser rejects it.
            EXPECT_EQ(parseKingOfSatPage(reply.text).failure, "the page has no [SATTYPE] section");
            continue;
        }
        EXPECT_FALSE(reply.arrived);
        // A failed reply must carry no text.
        EXPECT_TRUE(reply.text.isEmpty());
        EXPECT_TRUE(reply.failure.startsWith(QString::fromLatin1(c.failure))) << reply.failure.toStdString();
    }
    // The request after a failure goes through as usual.
    EXPECT_TRUE(fetch(request, peer.address(QStringLiteral("19.2E"))).arrived);
}

TEST_F(PageRequestTest, OnlyHttpAndHttpsAddressesAreAskedFor)
{
    PageRequest request;
    // Other schemes, a bare query, an empty address and an http address with no host are all
    // refused with the same reason.
    for (const char *address : {"ftp://127.0.0.1/pos=19.2E&", "file:///etc/passwd", "pos=19.2E&x", "", "http://"}) {
        const auto reply = fetch(request, QString::fromLatin1(address));
        EXPECT_FALSE(reply.arrived) << address;
        EXPECT_EQ(reply.failure, QStringLiteral("the address is not an http or https address")) << address;
    }
    // The peer logged nothing, so none of these addresses was asked for.
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(PageRequestTest, ATextDeclaredUtf8IsReadAsSuch)
{
    // The same name as UTF-8 bytes (page utf8) and as one byte (page 42.0E) must give the same
    // parsed name.
    peer.putPage(QStringLiteral("utf8"), QByteArray("[SATTYPE]\r\n1=0420\r\n2=T\xC3\xBCrksat 4A\r\n\r\n[DVB]\r\n0=1\r\n"
                                    "1=10962,H,16666,56,DVB-S\r\n"));
    peer.putPage(QStringLiteral("42.0E"), QByteArray("[SATTYPE]\r\n1=0420\r\n2=T\xFCrksat 4A\r\n\r\n[DVB]\r\n0=1\r\n"
                                     "1=10962,H,16666,56,DVB-S\r\n"));
    PageRequest request;
    for (const char *pos : {"utf8", "42.0E"}) {
        const auto reply = fetch(request, peer.address(QString::fromLatin1(pos)));
        ASSERT_TRUE(reply.arrived) << pos;
        const auto parsed = parseKingOfSatPage(reply.text);
        ASSERT_TRUE(parsed.page) << pos;
        EXPECT_EQ(parsed.page->name, "T\xFCrksat 4A") << pos;
    }
}

TEST_F(PageRequestTest, ADownloadFetchesTheChosenPagesInOrderAndNamesTheFailures)
{
    const auto astra = test::kingOfSatPageFrom(QStringLiteral("0192.ini"));
    const auto hotbird = test::kingOfSatPageFrom(QStringLiteral("0130-old.ini"));
    // One skip covers both files, since the expected counts below depend on both.
    if (!astra || !hotbird)
        GTEST_SKIP() << "no " KESTROVAN_TESTDATA "/transponder-ini here";
    peer.putPage(QStringLiteral("19.2E"), astra->text.toLatin1());
    peer.putPage(QStringLiteral("13.0E"), hotbird->text.toLatin1());

    PageLimits limits;
    limits.timeLimitMs = 1000;
    KingOfSatDownload download(limits);
    QSignalSpy started(&download, &KingOfSatDownload::pageStarted);
    QSignalSpy finished(&download, &KingOfSatDownload::finished);
    // The five pages are asked for in this order, and a failure does not stop the run. Each page's
    // status "DL : <label>" is sent as it starts, and only the two that parse end up in
    // result.satellites, in request order.
    download.start({{QStringLiteral("19.2E"), peer.address(QStringLiteral("19.2E"))},
                    {QStringLiteral("404"), peer.address(QStringLiteral("404"))},
                    {QStringLiteral("nokeys"), peer.address(QStringLiteral("nokeys"))},
                    {QStringLiteral("13.0E"), peer.address(QStringLiteral("13.0E"))},
                    {QStringLiteral("slow"), peer.address(QStringLiteral("slow"))}});
    ASSERT_TRUE(finished.wait(20000));
    QStringList statuses;
    for (const auto &s : started)
        statuses << s.first().toString();
    EXPECT_EQ(statuses,
              QStringList({QStringLiteral("DL : 19.2E"), QStringLiteral("DL : 404"), QStringLiteral("DL : nokeys"),
                           QStringLiteral("DL : 13.0E"), QStringLiteral("DL : slow")}));
    const auto result = finished.first().first().value<DownloadResult>();
    ASSERT_EQ(result.satellites.size(), 2u);
    EXPECT_EQ(result.satellites[0].position, 192);
    EXPECT_EQ(result.satellites[0].transponders.size(), 133u);
    EXPECT_EQ(result.satellites[1].position, 130);
    EXPECT_EQ(result.satellites[1].transponders.size(), 94u);
    // A failure reads "<label> : <reason>". The HTTP reason here carries the status text after the
    // code, while the test above only checks how it starts.
    EXPECT_EQ(result.failures,
              QStringList({QStringLiteral("404 : HTTP 404 Not Found"),
                           QStringLiteral("nokeys : the page has no [SATTYPE] section"),
                           QStringLiteral("slow : no answer within 1 seconds")}));
    // The download counts as stopped once finished has been emitted.
    EXPECT_FALSE(download.running());
}

// A page beyond 255 transponders keeps its first 255 and the download goes
// on; the note names it with how many were left out.
TEST_F(PageRequestTest, ADensePageIsCutAndTheDownloadGoesOn)
{
    // 300 lines under a matching count, built as bytes the way putPage takes them.
    QByteArray dense = "[SATTYPE]\r\n1=0130\r\n2=Dense\r\n\r\n[DVB]\r\n0=300\r\n";
    for (int i = 1; i <= 300; ++i)
        dense += QByteArray::number(i) + "=" + QByteArray::number(10700 + i) + ",H,27500,34,DVB-S\r\n";
    peer.putPage(QStringLiteral("13.0E"), dense);
    KingOfSatDownload download;
    QSignalSpy finished(&download, &KingOfSatDownload::finished);
    download.start({{QStringLiteral("13.0E"), peer.address(QStringLiteral("13.0E"))},
                    {QStringLiteral("19.2E"), peer.address(QStringLiteral("19.2E"))}});
    ASSERT_TRUE(finished.wait(20000));
    const auto result = finished.first().first().value<DownloadResult>();
    ASSERT_EQ(result.satellites.size(), 2u);
    EXPECT_EQ(result.satellites[0].transponders.size(), 255u);
    EXPECT_EQ(result.satellites[1].transponders.size(), 2u);
    // The note gives the name, the label and 300 - 255 = 45. The cut is a note, not a refusal, so
    // 19.2E after it still downloads.
    EXPECT_EQ(result.notes,
              QStringList({QStringLiteral("A satellite holds no more than 255 transponders: only the first 255 of "
                                          "these were imported.\r\n\r\nDense (13.0E) : 45 transponders left out")}));
    EXPECT_TRUE(result.refusal.isEmpty());
}

// More pages than DVBS.dat holds satellites: refused at once, none asked for.
TEST(KingOfSatDownloadLimits, MoreThan255PagesAreRefusedWhole)
{
    // 256 copies of one page. The count alone decides, so no address is ever asked for, as the
    // empty pageStarted spy shows.
    std::vector<ChosenPage> pages(256, {QStringLiteral("19.2E"), QStringLiteral("http://127.0.0.1:9/?pos=19.2E&a")});
    KingOfSatDownload download;
    QSignalSpy started(&download, &KingOfSatDownload::pageStarted);
    QSignalSpy finished(&download, &KingOfSatDownload::finished);
    download.start(pages);
    // finished has already fired by the time start returns, with no wait, so the refusal happens
    // at once.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(download.running());
    const auto result = finished.first().first().value<DownloadResult>();
    EXPECT_EQ(result.refusal,
              QStringLiteral("The import holds 256 satellites, and DVBS.dat holds no more than 255. Nothing was "
                             "changed."));
    EXPECT_TRUE(result.satellites.empty());
}

TEST_F(PageRequestTest, ACancelledDownloadReportsNothing)
{
    KingOfSatDownload download;
    QSignalSpy finished(&download, &KingOfSatDownload::finished);
    download.start({{QStringLiteral("slow"), peer.address(QStringLiteral("slow"))}});
    // The 200 ms pause lets the slow request get under way before the cancel.
    QTest::qWait(200);
    download.cancel();
    // No finished signal may come after cancel, not even a late one.
    EXPECT_FALSE(finished.wait(500));
    EXPECT_FALSE(download.running());
}

} // namespace
