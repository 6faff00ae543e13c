// The "Genre" and "Country" tabs in the real window: the genre popup and
// name dialog, members dropped, pasted, removed and located, and the texts
// the user sees.
#include "list_page_fixture.h"
#include "ui/lists/bouquet_panel.h"
#include "ui/control_ids.h"
#include "ui/lists/drag_list_view.h"
#include "ui/lists/group_panel.h"
#include "ui/main_window.h"
#include "ui/lists/name_dialog.h"
#include "ui/lists/organize_page.h"
#include "lists/group_edit.h"
#include "services/service_model.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrovan;
namespace fx = kestrovan::fixture;

namespace {

// Runs against the real window, with the genre and country tabs loaded from a list set written to
// the fixture's folder.
class GroupTabs : public test::ListPageTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that listSet and write have the fixture's folder and state
        // to work with.
        ListPageTest::SetUp();
        // Services 0..3 in genre 1, 4 and 5 in genre 2, 6 in country 1; the
        // services 9 and 17 share a name.
        auto s = test::listSet(41);
        // Only the first transponder of the first satellite gets genre and country values; every
        // other service starts with none.
        auto &tps0 = s.satellites[0].transponders[0].services;
        for (int k = 0; k < 4; ++k)
            tps0[static_cast<std::size_t>(k)].genre = 1;
        tps0[4].genre = 2;
        tps0[5].genre = 2;
        tps0[6].country = 1;
        // The two services with the same name let the tests check that removal and Locate go by
        // record offset, not by name.
        s.satellites[0].transponders[1].services[1].name = "Twin";
        s.satellites[1].transponders[0].services[1].name = "Twin";
        // The set is written out here, before any test opens it, so each test starts from these
        // files on disk.
        write(s);
    }

    // Genre and country panels are reached through the page on every call, so they reflect
    // whichever window open() built last.
    GroupPanel *genres() { return page()->genrePanel(); }
    GroupPanel *countries() { return page()->countryPanel(); }
    // The country tab's dialog is never answered here; this helper always answers the genre
    // panel's name dialog.
    void answerName(const QString &text) { ListPageTest::answerName(genres()->nameDialog(), text); }

    // The members shown, as service numbers of the set.
    std::vector<int> members(GroupPanel *panel)
    {
        // Maps each member row back to its index in infos by comparing record offsets; a row whose
        // record matches no entry is left out.
        std::vector<int> out;
        for (int r = 0; r < panel->memberModel()->rowCount(); ++r) {
            const auto record = panel->memberModel()->serviceAt(r)->recordOffset;
            for (std::size_t k = 0; k < infos.size(); ++k)
                if (infos[k].offset == record)
                    out.push_back(static_cast<int>(k));
        }
        return out;
    }
    QStringList groupNames(GroupPanel *panel)
    {
        QStringList out;
        for (int r = 0; r < panel->groupModel()->rowCount(); ++r)
            out << panel->groupModel()->index(r, 0).data().toString();
        return out;
    }
    // Separators add only their object name, which is why the expected lists put ids such as
    // genreMenuBreak between the captions.
    QStringList captions(QMenu *menu)
    {
        QStringList out;
        for (auto *a : menu->actions())
            out << a->objectName() + (a->isSeparator() ? QString() : QStringLiteral("|") + a->text());
        return out;
    }
    // Reads the 16-bit field at offset 112 (genre) or 110 (country) of the service's record in the
    // image; 65535 is what the tests expect for a service with none.
    std::uint16_t genreOf(int k) { return image().u16(infos[static_cast<std::size_t>(k)].offset + 112); }
    std::uint16_t countryOf(int k) { return image().u16(infos[static_cast<std::size_t>(k)].offset + 110); }
};

} // namespace

TEST_F(GroupTabs, PopupsCaptionsAndPanels)
{
    open(dir.path());
    EXPECT_EQ(
        captions(genres()->groupMenu()),
        QStringList({QStringLiteral("D8_1|Remove Genre"), QStringLiteral("D8_2|Insert Genre"),
                     QStringLiteral("D8_3|Add Genre"), ids::genreMenuBreak, QStringLiteral("D8_4|Rename Genre")}));
    EXPECT_EQ(captions(genres()->memberMenu()),
              QStringList({QStringLiteral("D9_1|Delete Item"), ids::genreMemberFirstBreak,
                           QStringLiteral("D9_3|Paste (from FAV)"), ids::genreMemberSecondBreak,
                           QStringLiteral("D9_2|Locate In Service List")}));
    EXPECT_EQ(captions(countries()->memberMenu()),
              QStringList({QStringLiteral("D10_1|Delete Item"), ids::countryMemberFirstBreak,
                           QStringLiteral("D10_3|Paste (from FAV)"), ids::countryMemberSecondBreak,
                           QStringLiteral("D10_2|Locate In Service List")}));
    // The country tab has no group popup, only a member popup.
    EXPECT_EQ(countries()->groupMenu(), nullptr);
    EXPECT_EQ(genres()->nameDialog()->objectName(), ids::genreNameDialog);
    EXPECT_EQ(genres()->nameDialog()->windowTitle(), QStringLiteral("Kestrovan"));
    EXPECT_EQ(genres()->memberView()->toolTip(), QStringLiteral("Duble click to remove item"));
    EXPECT_EQ(genres()->memberModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Service"));
    EXPECT_EQ(genres()->groupModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Genre Name"));

    // Tab 2 is the genre tab and tab 3 the country tab; status panel 4 counts the selected group's
    // members and panel 5 counts the groups.
    page()->listTabs()->setCurrentIndex(2);
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Genre : 0"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Genre : 3"));
    // Groups are numbered from 1, so genre 1 holds services 0 to 3 from SetUp.
    genres()->selectGroup(1);
    EXPECT_EQ(members(genres()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Genre : 4"));
    page()->listTabs()->setCurrentIndex(3);
    // Country 1 holds only service 6, and the set has two countries.
    countries()->selectGroup(1);
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Country : 1"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Country : 2"));

    // The right button pops the genre menu up over the genres.
    page()->listTabs()->setCurrentIndex(2);
    auto *view = genres()->groupView();
    // A right click at the centre of the first genre row must open the genre popup.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(view->model()->index(0, 0)).center());
    EXPECT_TRUE(genres()->groupMenu()->isVisible());
    genres()->groupMenu()->close();
}

TEST_F(GroupTabs, GenreTableThroughThePopupAndTheDialog)
{
    open(dir.path());
    page()->listTabs()->setCurrentIndex(2);

    // Insert before genre 1: the members of the old genre 1 are genre 2's.
    genres()->selectGroup(1);
    // Insert opens the name dialog filled with the selected genre's name, here "News".
    action(genres()->groupMenu(), ids::insertGenreAction)->trigger();
    EXPECT_EQ(genres()->nameDialog()->textBox()->text(), QStringLiteral("News"));
    EXPECT_EQ(genres()->nameDialog()->windowModality(), Qt::WindowModal);
    answerName(QStringLiteral("Film"));
    EXPECT_EQ(groupNames(genres()),
              QStringList(
                  {QStringLiteral("Film"), QStringLiteral("News"), QStringLiteral("Sport"), QStringLiteral("Music")}));
    // The inserted genre takes number 1 and stays selected with no members.
    EXPECT_EQ(genres()->selectedGroup(), 1);
    EXPECT_TRUE(members(genres()).empty());
    // The numbers shift up: service 0 goes from 1 to 2, service 4 from 2 to 3, and service 7,
    // which had no genre, keeps 65535.
    EXPECT_EQ(genreOf(0), 2);
    EXPECT_EQ(genreOf(4), 3);
    EXPECT_EQ(genreOf(7), 65535);
    // Genre 2 is now "News" and still holds services 0 to 3.
    genres()->selectGroup(2);
    EXPECT_EQ(members(genres()), (std::vector<int>{0, 1, 2, 3}));

    // Remove asks nothing: the members of "News" have no genre, "Sport"
    // moves down, and the genre in its place is chosen.
    action(genres()->groupMenu(), ids::removeGenreAction)->trigger();
    // Remove asks no question.
    EXPECT_TRUE(prompter->questions.empty());
    EXPECT_EQ(groupNames(genres()),
              QStringList({QStringLiteral("Film"), QStringLiteral("Sport"), QStringLiteral("Music")}));
    // Removing "News" (genre 2) clears its members to 65535, and service 4 moves from genre 3 down
    // to 2.
    EXPECT_EQ(genreOf(0), 65535);
    EXPECT_EQ(genreOf(4), 2);
    EXPECT_EQ(genres()->selectedGroup(), 2);
    EXPECT_EQ(members(genres()), (std::vector<int>{4, 5}));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Genre : 3"));

    // Rename acts on the genre it was opened for; Add puts the new one last
    // and chooses it.
    action(genres()->groupMenu(), ids::renameGenreAction)->trigger();
    // Choosing genre 3 while the dialog is open does not redirect the rename, which still renames
    // genre 2.
    genres()->selectGroup(3);
    answerName(QStringLiteral("Sports"));
    EXPECT_EQ(groupNames(genres()),
              QStringList({QStringLiteral("Film"), QStringLiteral("Sports"), QStringLiteral("Music")}));
    // After the rename, genre 2 is the selected group again.
    EXPECT_EQ(genres()->selectedGroup(), 2);
    action(genres()->groupMenu(), ids::addGenreAction)->trigger();
    // A 60-character name is stored cut to 50 characters.
    answerName(QString(60, QLatin1Char('N')));
    EXPECT_EQ(groupNames(genres()).last(), QString(50, QLatin1Char('N')));
    // Add appends the new genre as number 4 and selects it.
    EXPECT_EQ(genres()->selectedGroup(), 4);

    // An empty rename changes nothing.
    const ByteImage before = image();
    action(genres()->groupMenu(), ids::renameGenreAction)->trigger();
    answerName(QStringLiteral(""));
    EXPECT_EQ(image(), before);
}

// Checks the 300-genre limit and the messages shown when there are no genres or countries.
TEST_F(GroupTabs, LimitsAndMessages)
{
    // 300 genres: add says so.
    for (int g = 3; g < 300; ++g)
        set.genres.push_back("G" + std::to_string(g + 1));
    // The set now holds 300 genres: the three from listSet plus G4 to G300.
    write(set);
    open(dir.path());
    genres()->selectGroup(5);
    // Add at the limit opens the dialog, and the refusal comes only after OK, as one Exclamation
    // message.
    action(genres()->groupMenu(), ids::addGenreAction)->trigger();
    answerName(QStringLiteral("More"));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].text, QStringLiteral("MAX Genre (300) !!!"));
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::Exclamation);

    // Without genres and countries the drops and pastes say what is missing.
    set.genres.clear();
    set.countries.clear();
    write(set);
    open(dir.path());
    prompter->messages.clear();
    auto mime = servicesDragged({1});
    const ByteImage before = image();
    // dropFrom still returns true for the refused drops; the refusal shows only as a message and
    // an unchanged image.
    EXPECT_TRUE(genres()->memberDragView()->dropFrom(services(), mime.get(), {5, 5}));
    EXPECT_TRUE(countries()->memberDragView()->dropFrom(services(), mime.get(), {5, 5}));
    action(genres()->memberMenu(), ids::genreMemberPasteAction)->trigger();
    action(countries()->memberMenu(), ids::countryMemberPasteAction)->trigger();
    QStringList texts;
    for (const auto &m : prompter->messages)
        texts << m.text;
    // A country drop asks for country.dat to be loaded, while a country paste asks for a country
    // to be created.
    EXPECT_EQ(texts,
              QStringList({QStringLiteral("You must create genre first !!!"),
                           QStringLiteral("You must Load country.dat first !!!"),
                           QStringLiteral("You must create genre first !!!"),
                           QStringLiteral("You must create country first !!!")}));
    EXPECT_EQ(image(), before);

    // Insert with no genre opens the dialog, and OK changes nothing.
    action(genres()->groupMenu(), ids::insertGenreAction)->trigger();
    // With no genre to insert before, the dialog opens empty, and its OK writes nothing.
    EXPECT_EQ(genres()->nameDialog()->textBox()->text(), QStringLiteral(""));
    answerName(QStringLiteral("Nothing"));
    EXPECT_EQ(image(), before);
}

TEST_F(GroupTabs, MembersByDropPasteAndTheirOwnRecord)
{
    open(dir.path());
    page()->listTabs()->setCurrentIndex(2);
    genres()->selectGroup(3);

    // Only the service list drops here; the members come in service order.
    auto mime = servicesDragged({17, 8, 12, 9});
    const ByteImage before = image();
    // Drops from the bouquet list, from the member list itself or from no source are all rejected
    // and change nothing.
    EXPECT_FALSE(genres()->memberDragView()->dropFrom(page()->bouquetPanel()->itemView(), mime.get(), {5, 5}));
    EXPECT_FALSE(genres()->memberDragView()->dropFrom(genres()->memberView(), mime.get(), {5, 5}));
    EXPECT_FALSE(genres()->memberDragView()->dropFrom(nullptr, mime.get(), {5, 5}));
    EXPECT_EQ(image(), before);
    ASSERT_TRUE(genres()->memberDragView()->dropFrom(services(), mime.get(), {5, 5}));
    // Members come out sorted by service order whatever order they were dragged in: 17, 8, 12, 9
    // become 8, 9, 12, 17.
    EXPECT_EQ(members(genres()), (std::vector<int>{8, 9, 12, 17}));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Genre : 4"));

    // Service 17 leaves alone, by its record: its twin of the same name,
    // service 9, stays.
    prompter->answers.push_back(true);
    // Row 3 of 8, 9, 12, 17 is service 17.
    genres()->memberDragView()->selectOnly(3);
    action(genres()->memberMenu(), ids::genreMemberDeleteAction)->trigger();
    ASSERT_EQ(prompter->questions.size(), 1u);
    EXPECT_EQ(prompter->questions[0].text,
              QStringLiteral("Are you sure you want to delete 1 services from this genre ?\r\n\r\n"));
    EXPECT_EQ(members(genres()), (std::vector<int>{8, 9, 12}));
    // Service 17 loses its genre while service 9, which has the same name, keeps genre 3.
    EXPECT_EQ(genreOf(17), 65535);
    EXPECT_EQ(genreOf(9), 3);
    // With the last row removed, the selection moves to row 2, service 12.
    EXPECT_EQ(genres()->memberDragView()->selectedRowNumbers(), std::vector<int>{2});
    // Answered No, nothing leaves.
    prompter->answers.push_back(false);
    // The click selects row 0 so that the double click acts on it; the double click removes after
    // asking, and the queued No keeps the member.
    QTest::mouseClick(genres()->memberView()->viewport(), Qt::LeftButton, {},
                      genres()->memberView()->visualRect(genres()->memberModel()->index(0, 0)).center());
    QTest::mouseDClick(genres()->memberView()->viewport(), Qt::LeftButton, {},
                       genres()->memberView()->visualRect(genres()->memberModel()->index(0, 0)).center());
    EXPECT_EQ(prompter->questions.size(), 2u);
    EXPECT_EQ(members(genres()), (std::vector<int>{8, 9, 12}));

    // Locate finds the member's own service, not the one of the same name.
    countries()->selectGroup(2);
    // Country 2 gets the two same-named services 9 and 17; row 1 of the sorted members is service
    // 17.
    mime = servicesDragged({9, 17});
    ASSERT_TRUE(countries()->memberDragView()->dropFrom(services(), mime.get(), {5, 5}));
    countries()->memberDragView()->selectOnly(1);
    action(countries()->memberMenu(), ids::countryMemberLocateAction)->trigger();
    // Locate selects exactly one service row, whose record is service 17's and not that of its
    // namesake 9, and it moves focus to the service list.
    ASSERT_EQ(services()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(page()->serviceModel()->rowAt(services()->selectionModel()->selectedRows()[0].row())->recordOffset,
              infos[17].offset);
    EXPECT_EQ(window->focusWidget(), services());
    prompter->answers.push_back(true);
    // removeMember asks the same question as the popup's delete, with the word "Country".
    countries()->removeMember();
    EXPECT_EQ(prompter->questions.back().text,
              QStringLiteral("Are you sure you want to delete 1 services from this Country ?\r\n\r\n"));
    EXPECT_EQ(members(countries()), std::vector<int>{9});

    // "Paste (from FAV)" finds the clipboard's services by their keys among
    // those the service list shows.
    auto *fav = page()->bouquetPanel();
    // Bouquet 2 holds the services listed here; copying them all fills the clipboard that Paste
    // reads.
    fav->selectBouquet(2); // services 0, 1, 2, 3, 16, 17, 4, 5, 6, 7
    fav->itemView()->selectAll();
    fav->copyItems();
    // With this filter the cable services are hidden, so pasted services 16 and 17 are not found
    // and are left out.
    window->findChild<QComboBox *>(ids::satelliteFilter)->setCurrentIndex(1); // the cable services are not shown
    countries()->selectGroup(1);
    action(countries()->memberMenu(), ids::countryMemberPasteAction)->trigger();
    // Service 6 was already in country 1 and appears once; service 16 stays without a country.
    EXPECT_EQ(members(countries()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(countryOf(16), 65535);
}

TEST_F(GroupTabs, TheLastGenreHoldsItsServicesThroughSaveAndOpen)
{
    for (int g = 3; g < 300; ++g)
        set.genres.push_back("G" + std::to_string(g + 1));
    write(set);
    open(dir.path());
    // Genre 300 is the last possible number; its members must survive a save and a reopen.
    genres()->selectGroup(300);
    auto mime = servicesDragged({10, 11});
    ASSERT_TRUE(genres()->memberDragView()->dropFrom(services(), mime.get(), {5, 5}));
    EXPECT_EQ(members(genres()), (std::vector<int>{10, 11}));
    QTemporaryDir out;
    // saveFiles asks for a file name through the prompter, and this queued path places the saved
    // files in the temporary folder.
    prompter->paths.push_back(QDir(out.path()).filePath(QStringLiteral("x")));
    window->saveFiles();
    open(out.path());
    genres()->selectGroup(300);
    EXPECT_EQ(members(genres()), (std::vector<int>{10, 11}));
}

TEST_F(GroupTabs, TheRoadOfGenresAndCountriesThroughSaveAndOpen)
{
    open(dir.path());
    page()->listTabs()->setCurrentIndex(2);
    // Two new genres, services dragged onto the first of them.
    genres()->selectGroup(1);
    // Each Add appends a genre, so Docs becomes genre 4 and Kids genre 5.
    action(genres()->groupMenu(), ids::addGenreAction)->trigger();
    answerName(QStringLiteral("Docs"));
    action(genres()->groupMenu(), ids::addGenreAction)->trigger();
    answerName(QStringLiteral("Kids"));
    EXPECT_EQ(groupNames(genres()),
              QStringList({QStringLiteral("News"), QStringLiteral("Sport"), QStringLiteral("Music"),
                           QStringLiteral("Docs"), QStringLiteral("Kids")}));
    genres()->selectGroup(4);
    auto mime = servicesDragged({20, 7, 13});
    // Dragged out of order, the services come out sorted as 7, 13, 20.
    ASSERT_TRUE(genres()->memberDragView()->dropFrom(services(), mime.get(), {5, 5}));
    EXPECT_EQ(members(genres()), (std::vector<int>{7, 13, 20}));

    // A bouquet's items pasted into country 2, one of them removed again.
    page()->bouquetPanel()->selectBouquet(1); // services 1, 2, 3, 4
    // Bouquet 1 holds services 1 to 4; copying them is what the country paste then reads.
    page()->bouquetPanel()->itemView()->selectAll();
    page()->bouquetPanel()->copyItems();
    page()->listTabs()->setCurrentIndex(3);
    countries()->selectGroup(2);
    action(countries()->memberMenu(), ids::countryMemberPasteAction)->trigger();
    EXPECT_EQ(members(countries()), (std::vector<int>{1, 2, 3, 4}));
    prompter->answers.push_back(true);
    // Row 0 is service 1, and the queued Yes lets its removal go through.
    countries()->memberDragView()->selectOnly(0);
    countries()->removeMember();
    EXPECT_EQ(members(countries()), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Country : 3"));

    // A look at every tab.
    window->resize(1180, 760);
    // Screenshots of each tab, saved in the build folder, in tab order.
    const char *names[] = {"all-tab", "fav-tab-2", "genre-tab", "country-tab"};
    for (int t = 0; t < 4; ++t) {
        page()->listTabs()->setCurrentIndex(t);
        // The short wait lets the resized window lay out and paint before it is grabbed.
        QTest::qWait(30);
        EXPECT_TRUE(
            window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/%1.png").arg(QString::fromLatin1(names[t]))));
    }
    page()->listTabs()->setCurrentIndex(2);
    // The genre tab is also captured at the window's minimum size.
    window->resize(MainWindow::kMinimumSize);
    QTest::qWait(30);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/genre-tab-min.png")));

    // Saved and opened again, every membership is there.
    QTemporaryDir out;
    prompter->paths.push_back(QDir(out.path()).filePath(QStringLiteral("x")));
    window->saveFiles();
    // The save must have shown no message before the saved files are opened again.
    ASSERT_TRUE(prompter->messages.empty());
    open(out.path());
    EXPECT_EQ(groupNames(genres()),
              QStringList({QStringLiteral("News"), QStringLiteral("Sport"), QStringLiteral("Music"),
                           QStringLiteral("Docs"), QStringLiteral("Kids")}));
    // Expected members per genre after the reopen: Music and the new Kids stay empty.
    const std::vector<std::vector<int>> genreMembers{{0, 1, 2, 3}, {4, 5}, {}, {7, 13, 20}, {}};
    for (int g = 1; g <= 5; ++g) {
        genres()->selectGroup(g);
        // The streamed genre number tells which genre failed.
        EXPECT_EQ(members(genres()), genreMembers[static_cast<std::size_t>(g - 1)]) << g;
    }
    countries()->selectGroup(1);
    // Country 1 still holds only service 6, and country 2 keeps the three members left after the
    // removal.
    EXPECT_EQ(members(countries()), std::vector<int>{6});
    countries()->selectGroup(2);
    EXPECT_EQ(members(countries()), (std::vector<int>{2, 3, 4}));
}
