// The "FAV." and "All Ch." tabs in the real window: popups, keys, the name
// dialog, drag and drop, the clipboards and the texts the user sees.
#include "list_page_fixture.h"
#include "ui/controls/balloon_tip.h"
#include "ui/lists/bouquet_panel.h"
#include "ui/lists/channel_order_panel.h"
#include "ui/control_ids.h"
#include "ui/lists/drag_list_view.h"
#include "ui/lists/group_panel.h"
#include "ui/controls/image_button.h"
#include "ui/main_window.h"
#include "ui/lists/name_dialog.h"
#include "ui/lists/organize_page.h"
#include "ui/services/service_list_panel.h"
#include "lists/ref_list.h"
#include "services/service_model.h"

#include <QApplication>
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

class FavTab : public test::ListPageTest {
protected:
    void SetUp() override
    {
        ListPageTest::SetUp();
        write(test::listSet(33));
    }

    BouquetPanel *fav() { return page()->bouquetPanel(); }
    ChannelOrderPanel *order() { return page()->channelOrderPanel(); }
    DragListView *items() { return fav()->itemDragView(); }
    DragListView *bouquets() { return fav()->bouquetDragView(); }

    QStringList bouquetNames()
    {
        QStringList out;
        for (int r = 0; r < fav()->bouquetModel()->rowCount(); ++r)
            out << fav()->bouquetModel()->index(r, 0).data().toString();
        return out;
    }
    // The keys of a reference list, as service numbers of the set.
    std::vector<int> serviceNumbers(const lists::RefListModel *model)
    {
        std::vector<int> out;
        for (const auto &ref : model->refs()) {
            int k = -1;
            for (std::size_t i = 0; i < infos.size(); ++i)
                if (infos[i].flag == ref.flag)
                    k = static_cast<int>(i);
            out.push_back(k);
        }
        return out;
    }
    QPoint rowPoint(QTableView *view, int row) { return view->visualRect(view->model()->index(row, 0)).center(); }
    // A point where no row is, below the last one.
    QPoint below(QTableView *view)
    {
        view->scrollToBottom();
        return {5, view->viewport()->height() + 10};
    }
    QStringList captions(QMenu *menu)
    {
        QStringList out;
        for (auto *a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->objectName() + QStringLiteral("|") + a->text() + QStringLiteral("|")
                            + a->shortcut().toString());
        return out;
    }
    void keyOn(QWidget *w, int key, Qt::KeyboardModifiers m = {})
    {
        QTest::keyClick(w, static_cast<Qt::Key>(key), m);
    }
    NameDialog *dialog() { return fav()->nameDialog(); }
    void answerName(const QString &text) { ListPageTest::answerName(dialog(), text); }
};

} // namespace

TEST_F(FavTab, LoadFillsTheListsAndShowsTheBouquets)
{
    page()->listTabs()->setCurrentIndex(0);
    open(dir.path());
    EXPECT_EQ(page()->listTabs()->currentIndex(), 1);
    EXPECT_EQ(bouquetNames(),
              QStringList({QStringLiteral("Bouquet 1"), QStringLiteral("Bouquet 2"), QStringLiteral("Bouquet 3"),
                           QStringLiteral("Bouquet 4"), QStringLiteral("Bouquet 5"), QStringLiteral("Bouquet 6")}));
    EXPECT_EQ(fav()->selectedBouquet(), 0);
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(window->statusPanel(3), QStringLiteral("Total Services : 24"));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Bouquet : 3"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Bouquets : 6"));
    EXPECT_EQ(serviceNumbers(order()->tvModel()), set.tvOrder);
    EXPECT_EQ(serviceNumbers(order()->radioModel()), set.radioOrder);
    page()->listTabs()->setCurrentIndex(0);
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("TV Services : 12"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Radio Services : 4"));

    // The order lists show also in a set without bouquets.
    fx::Set none = set;
    none.bouquets.clear();
    QTemporaryDir other;
    fx::writeFileSet(other.path().toStdString(), none);
    open(other.path());
    EXPECT_EQ(fav()->bouquetModel()->rowCount(), 0);
    EXPECT_EQ(order()->tvModel()->rowCount(), 12);
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Bouquets : 0"));
}

TEST_F(FavTab, PopupsCaptionsAndTips)
{
    open(dir.path());
    EXPECT_EQ(
        captions(fav()->itemMenu()),
        QStringList({QStringLiteral("D4_3|Delete Item|Del"), QStringLiteral("-"), QStringLiteral("D4_0|Cut|Ctrl+X"),
                     QStringLiteral("D4_1|Copy|Ctrl+C"), QStringLiteral("D4_2|Paste|Ctrl+V"), QStringLiteral("-"),
                     QStringLiteral("D4_4|Locate In Service List|Ctrl+L")}));
    EXPECT_EQ(
        captions(fav()->bouquetMenu()),
        QStringList({QStringLiteral("D5_1|Remove Bouquet|Shift+Del"), QStringLiteral("D5_2|Insert Bouquets|Shift+Ins"),
                     QStringLiteral("D5_3|Add Bouquets|"), QStringLiteral("-"),
                     QStringLiteral("D5_4|Rename Bouquets|Ctrl+R"), QStringLiteral("-"),
                     QStringLiteral("D5_5|Cut Bouquet      (Ctrl+X)|"), QStringLiteral("D5_6|Copy Bouquet   (Ctrl+C)|"),
                     QStringLiteral("D5_7|Paste Bouquet   (Ctrl+V)|")}));
    EXPECT_EQ(captions(order()->tvMenu()), QStringList({QStringLiteral("D6_1|Locate In Service List|")}));
    EXPECT_EQ(captions(order()->radioMenu()), QStringList({QStringLiteral("D7_1|Locate In Service List|")}));
    EXPECT_EQ(fav()->bouquetModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bouquets Name"));
    EXPECT_EQ(items()->toolTip(), QStringLiteral("Duble click to remove item"));
    EXPECT_EQ(order()->tvModel()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("H/V"));
    EXPECT_EQ(fav()->itemModel()->headerData(7, Qt::Horizontal).toString(), QStringLiteral(""));

    // A right-button release pops its list's menu up; the left one does not.
    struct Popup {
        QTableView *view;
        QMenu *menu;
    };
    page()->listTabs()->setCurrentIndex(1);
    for (const auto &p : {Popup{items(), fav()->itemMenu()}, Popup{bouquets(), fav()->bouquetMenu()}}) {
        QTest::mouseClick(p.view->viewport(), Qt::LeftButton, {}, rowPoint(p.view, 0));
        EXPECT_FALSE(p.menu->isVisible());
        QTest::mouseClick(p.view->viewport(), Qt::RightButton, {}, rowPoint(p.view, 0));
        EXPECT_TRUE(p.menu->isVisible());
        p.menu->close();
    }
    page()->listTabs()->setCurrentIndex(0);
    QTest::mouseClick(order()->radioView()->viewport(), Qt::RightButton, {}, rowPoint(order()->radioView(), 1));
    EXPECT_TRUE(order()->radioMenu()->isVisible());
    order()->radioMenu()->close();

    // The "User Bouquet details" tip of the second item.
    page()->listTabs()->setCurrentIndex(1);
    QTest::mouseMove(items()->viewport(), rowPoint(items(), 1));
    EXPECT_EQ(page()->listTip()->title(), QStringLiteral("User Bouquet details"));
    EXPECT_EQ(page()->listTip()->tipText(),
              QStringLiteral(
                  "Sat 1\r\n------------------------------\r\nCh.No.: 2\r\nTuner  : A\r\nSat.      : Astra 19.2E\r\n"
                  "Freq.    : 11000\r\n------------------------------\r\nSID    : 1001\r\nTID    : 100\r\nNID   : 7\r\n"
                  "------------------------------"));
}

TEST_F(FavTab, BouquetKeysAndTheNameDialog)
{
    open(dir.path());
    fav()->selectBouquet(1);

    // Delete alone does nothing; Shift+Delete asks, No keeps the bouquet.
    keyOn(bouquets(), Qt::Key_Delete);
    EXPECT_TRUE(prompter->questions.empty());
    keyOn(bouquets(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(prompter->questions.size(), 1u);
    EXPECT_EQ(prompter->questions[0].title, QStringLiteral("Confirm"));
    EXPECT_EQ(prompter->questions[0].text,
              QStringLiteral("Are you sure you want to delete Bouquet : Bouquet 2 ?\r\n\r\n"));
    EXPECT_EQ(bouquetNames().size(), 6);

    // Ctrl+Shift+R renames like Ctrl+R, in the window-modal dialog, on Enter.
    keyOn(bouquets(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog()->objectName(), ids::bouquetNameDialog);
    EXPECT_EQ(dialog()->textBox()->text(), QStringLiteral("Bouquet 2"));
    EXPECT_TRUE(dialog()->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/name-dialog.png")));
    answerName(QString::fromUtf8("Sport \u20ac"));
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(bouquetNames()[1], QString::fromUtf8("Sport \u20ac"));
    EXPECT_EQ(image().u8(allch::kBouquetTable + 104 + 6 + 6), 0x80); // the euro sign's byte
    EXPECT_EQ(fav()->selectedBouquet(), 1);

    // The dialog acts on the bouquet it was opened for, whatever is chosen
    // when it is confirmed; an empty rename and Cancel change nothing.
    fav()->renameBouquet();
    fav()->selectBouquet(3);
    answerName(QStringLiteral("Films"));
    EXPECT_EQ(bouquetNames()[1], QStringLiteral("Films"));
    EXPECT_EQ(bouquetNames()[3], QStringLiteral("Bouquet 4"));
    const ByteImage before = image();
    fav()->renameBouquet();
    answerName(QStringLiteral(""));
    fav()->renameBouquet();
    QTest::keyClicks(dialog()->textBox(), QStringLiteral("X"));
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton, {}, dialog()->cancelButton()->rect().center());
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(image(), before);

    // Shift+Insert inserts before the chosen bouquet; the new one is chosen.
    fav()->selectBouquet(2);
    keyOn(bouquets(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(dialog()->textBox()->text(), QStringLiteral("Bouquet 3"));
    answerName(QStringLiteral("New"));
    EXPECT_EQ(bouquetNames().mid(1, 3),
              QStringList({QStringLiteral("Films"), QStringLiteral("New"), QStringLiteral("Bouquet 3")}));
    EXPECT_EQ(fav()->selectedBouquet(), 2);
    EXPECT_EQ(fav()->itemModel()->rowCount(), 0);
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Bouquets : 7"));

    // Ctrl+C and Ctrl+V: the copy comes in before the chosen bouquet, with
    // its items; a second paste makes another.
    fav()->selectBouquet(0);
    keyOn(bouquets(), Qt::Key_C, Qt::ControlModifier);
    fav()->selectBouquet(6);
    keyOn(bouquets(), Qt::Key_V, Qt::ControlModifier);
    keyOn(bouquets(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(bouquetNames().mid(5),
              QStringList({QStringLiteral("Bouquet 5"), QStringLiteral("Bouquet 1"), QStringLiteral("Bouquet 1"),
                           QStringLiteral("Bouquet 6")}));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{0, 1, 2}));

    // Up and Down move the chosen bouquet, which stays chosen.
    fav()->selectBouquet(6);
    QTest::mouseClick(window->findChild<QWidget *>(ids::bouquetUpButton), Qt::LeftButton, {},
                      window->findChild<QWidget *>(ids::bouquetUpButton)->rect().center());
    EXPECT_EQ(bouquetNames().mid(4, 3),
              QStringList({QStringLiteral("Bouquet 4"), QStringLiteral("Bouquet 1"), QStringLiteral("Bouquet 5")}));
    EXPECT_EQ(fav()->selectedBouquet(), 5);
    fav()->selectBouquet(8);
    fav()->moveBouquetDown(); // the last one
    EXPECT_EQ(bouquetNames().last(), QStringLiteral("Bouquet 6"));

    // Cut answered No keeps the bouquet but fills the clipboard.
    fav()->selectBouquet(3);
    prompter->answers.push_back(false);
    keyOn(bouquets(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(bouquetNames().size(), 9);
    EXPECT_EQ(page()->clipboards().bouquet.name, "Bouquet 3");

    // Removing the last bouquet chooses the new last one.
    fav()->selectBouquet(8);
    prompter->answers.push_back(true);
    fav()->removeBouquet();
    EXPECT_EQ(bouquetNames().size(), 8);
    EXPECT_EQ(fav()->selectedBouquet(), 7);
}

TEST_F(FavTab, FiftyBouquetsAndAddWithoutServices)
{
    set.bouquets.resize(50, {"Same", {1}});
    fx::writeFileSet(dir.path().toStdString(), set);
    open(dir.path());
    action(fav()->bouquetMenu(), ids::addBouquetAction)->trigger();
    answerName(QStringLiteral("One more"));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(prompter->messages[0].title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(prompter->messages[0].text, QStringLiteral("MAX Bouquet (50) !!!"));
    EXPECT_EQ(window->statusPanel(5), QStringLiteral("Bouquets : 50"));
}

TEST_F(FavTab, ANewSetOrClosingTheWindowDropsWhatTheDialogWasOpenedFor)
{
    open(dir.path());
    fav()->renameBouquet();
    ASSERT_TRUE(dialog()->isVisible());
    open(dir.path());
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_FALSE(dialog()->pending());

    fav()->renameBouquet();
    QTest::keyClicks(dialog()->textBox(), QStringLiteral("Gone"));
    const ByteImage before = image();
    window->close();
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_EQ(image(), before);
}

TEST_F(FavTab, ItemKeysClipboardAndDoubleClick)
{
    open(dir.path());
    fav()->selectBouquet(2); // ten items
    ASSERT_EQ(fav()->itemModel()->rowCount(), 10);

    // C without Ctrl copies nothing; Ctrl+Shift+C copies rows 2 and 3.
    choose(items(), {1, 2}, 1);
    keyOn(items(), Qt::Key_C);
    EXPECT_TRUE(page()->clipboards().items.empty());
    choose(items(), {1, 2}, 1);
    keyOn(items(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(page()->clipboards().items.size(), 2u);

    // Ctrl+V pastes them before the chosen row 5.
    choose(items(), {4}, 4);
    keyOn(items(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{0, 1, 2, 3, 1, 2, 16, 17, 4, 5, 6, 7}));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Bouquet : 12"));

    // Delete asks with the number chosen; Insert does nothing.
    choose(items(), {0, 5, 11}, 0);
    keyOn(items(), Qt::Key_Insert);
    EXPECT_TRUE(prompter->questions.empty());
    prompter->answers.push_back(true);
    keyOn(items(), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(prompter->questions.size(), 1u);
    EXPECT_EQ(prompter->questions[0].text,
              QStringLiteral("Are you sure you want to delete 3 services from this bouquet ?\r\n\r\n"));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{1, 2, 3, 1, 16, 17, 4, 5, 6}));

    // With nothing chosen nothing is asked.
    items()->selectionModel()->clearSelection();
    keyOn(items(), Qt::Key_Delete);
    EXPECT_EQ(prompter->questions.size(), 1u);

    // A double click removes that one item after its question.
    prompter->answers.push_back(true);
    QTest::mouseClick(items()->viewport(), Qt::LeftButton, {}, rowPoint(items(), 2));
    QTest::mouseDClick(items()->viewport(), Qt::LeftButton, {}, rowPoint(items(), 2));
    ASSERT_EQ(prompter->questions.size(), 2u);
    EXPECT_EQ(prompter->questions[1].text,
              QStringLiteral("Are you sure you want to delete 1 services from this bouquet ?\r\n\r\n"));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{1, 2, 1, 16, 17, 4, 5, 6}));
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Bouquet : 8"));
    const auto stored = lists::readBouquetItems(image(), 2);
    for (std::size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i].channel, i + 1);

    // Ctrl+X answered No has still copied.
    choose(items(), {3}, 3);
    prompter->answers.push_back(false);
    keyOn(items(), Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(page()->clipboards().items.size(), 1u);
    EXPECT_EQ(fav()->itemModel()->rowCount(), 8);

    // The clipboard lasts through a new load; a drag reorder leaves it.
    open(dir.path());
    ASSERT_EQ(page()->clipboards().items.size(), 1u);
    choose(items(), {2}, 2);
    ASSERT_TRUE(items()->dropFrom(items(), nullptr, rowPoint(items(), 0)));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{2, 0, 1}));
    ASSERT_EQ(page()->clipboards().items.size(), 1u);
    EXPECT_EQ(page()->clipboards().items[0].ref.flag, infos[16].flag);
}

TEST_F(FavTab, DropsOnTheItems)
{
    open(dir.path());
    fav()->selectBouquet(2);

    // Three services dropped on row 5 stand before it in their list order;
    // the last of them is chosen.
    auto mime = servicesDragged({20, 9, 11});
    ASSERT_TRUE(items()->dropFrom(services(), mime.get(), rowPoint(items(), 4)));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{0, 1, 2, 3, 9, 11, 20, 16, 17, 4, 5, 6, 7}));
    EXPECT_EQ(items()->selectedRowNumbers(), std::vector<int>{6});
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Bouquet : 13"));
    // The cable service is written with its source flag.
    EXPECT_EQ(lists::readBouquetItems(image(), 2)[6].source, 1);

    // Only the service list and the list itself may drop here: not the
    // radio order, not the bouquets, not something from outside.
    const ByteImage before = image();
    EXPECT_FALSE(items()->dropFrom(order()->radioView(), mime.get(), rowPoint(items(), 0)));
    EXPECT_FALSE(items()->dropFrom(bouquets(), mime.get(), rowPoint(items(), 0)));
    EXPECT_FALSE(items()->dropFrom(nullptr, mime.get(), rowPoint(items(), 0)));
    QDropEvent outside(QPointF(rowPoint(items(), 0)), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(items()->viewport(), &outside);
    EXPECT_FALSE(outside.isAccepted());
    EXPECT_FALSE(order()->tvDragView()->dropFrom(services(), mime.get(), rowPoint(order()->tvView(), 0)));
    EXPECT_FALSE(order()->tvDragView()->dropFrom(order()->radioView(), nullptr, rowPoint(order()->tvView(), 0)));
    EXPECT_FALSE(bouquets()->dropFrom(items(), nullptr, rowPoint(bouquets(), 0)));
    EXPECT_EQ(image(), before);

    // A full bouquet takes what fits and says so.
    set.bouquets[0].items.assign(199, 3);
    fx::writeFileSet(dir.path().toStdString(), set);
    open(dir.path());
    mime = servicesDragged({5, 6});
    ASSERT_TRUE(items()->dropFrom(services(), mime.get(), below(items())));
    ASSERT_EQ(prompter->messages.size(), 1u);
    EXPECT_EQ(prompter->messages[0].text, QStringLiteral("MAX Items in Bouquet (200) !!!"));
    EXPECT_EQ(prompter->messages[0].icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(fav()->itemModel()->rowCount(), 200);
    EXPECT_EQ(items()->selectedRowNumbers(), std::vector<int>{199});

    // A paste into the full bouquet adds nothing and says so.
    page()->clipboards().items = {lists::bouquetItemRows(image(), 0, test::satNamesOf(set))[0]};
    const ByteImage full = image();
    fav()->pasteItems();
    EXPECT_EQ(prompter->messages.size(), 2u);
    EXPECT_EQ(image(), full);

    // Without bouquets a drop is told to make one first.
    set.bouquets.clear();
    fx::writeFileSet(dir.path().toStdString(), set);
    open(dir.path());
    mime = servicesDragged({1});
    const ByteImage empty = image();
    ASSERT_TRUE(items()->dropFrom(services(), mime.get(), below(items())));
    EXPECT_EQ(prompter->messages.back().text, QStringLiteral("You must create bouquet first !!!"));
    EXPECT_EQ(prompter->messages.back().title, QStringLiteral("Kestrovan"));
    EXPECT_EQ(image(), empty);
}

TEST_F(FavTab, LocateFindsTheServiceByItsWholeKey)
{
    open(dir.path());
    fav()->selectBouquet(2);
    choose(items(), {4}, 4); // service 16, on the cable network
    keyOn(items(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(services()->selectionModel()->selectedRows().size(), 1);
    const int row = services()->selectionModel()->selectedRows()[0].row();
    EXPECT_EQ(page()->serviceModel()->rowAt(row)->flag, infos[16].flag);
    EXPECT_EQ(window->focusWidget(), services());

    // Ctrl+L on an order list does nothing; its popup item locates.
    page()->listTabs()->setCurrentIndex(0);
    choose(order()->tvView(), {3}, 3);
    services()->selectionModel()->clearSelection();
    keyOn(order()->tvView(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(services()->selectionModel()->selectedRows().isEmpty());
    action(order()->tvMenu(), ids::tvLocateAction)->trigger();
    ASSERT_EQ(services()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(page()->serviceModel()->rowAt(services()->selectionModel()->selectedRows()[0].row())->flag,
              infos[4].flag);

    // A service the filter hides is not found: nothing changes.
    window->findChild<QComboBox *>(ids::satelliteFilter)->setCurrentIndex(2); // the cable network only
    services()->selectionModel()->clearSelection();
    action(order()->tvMenu(), ids::tvLocateAction)->trigger();
    EXPECT_TRUE(services()->selectionModel()->selectedRows().isEmpty());
}

TEST_F(FavTab, OrderListsReorderByDrop)
{
    open(dir.path());
    page()->listTabs()->setCurrentIndex(0);
    auto *tv = order()->tvDragView();
    // Rows 2 and 5 dropped on row 8: 1, 3, 4, 6, 7, 2, 5, 8, ...; the row
    // from 5 is chosen.
    choose(tv, {1, 4}, 1);
    ASSERT_TRUE(tv->dropFrom(tv, nullptr, rowPoint(tv, 7)));
    EXPECT_EQ(serviceNumbers(order()->tvModel()), (std::vector<int>{0, 2, 4, 6, 8, 1, 5, 9, 10, 12, 13, 14}));
    EXPECT_EQ(tv->selectedRowNumbers(), std::vector<int>{6});
    // Below the last row nothing moves; the last row is chosen.
    const ByteImage before = image();
    choose(tv, {0}, 0);
    ASSERT_TRUE(tv->dropFrom(tv, nullptr, below(tv)));
    EXPECT_EQ(image(), before);
    EXPECT_EQ(tv->selectedRowNumbers(), std::vector<int>{11});
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("TV Services : 12"));
}

// Within one set a list keeps its selection on the same records through a
// refresh; a set loaded again starts every list afresh, as the load selects:
// the first bouquet, nothing in the other lists.
// A bouquet dropped on the row right after it goes through the move and its
// question and comes back to its place; dropped on itself it asks nothing.
TEST_F(FavTab, EveryBouquetMoveAsks)
{
    open(dir.path());
    const auto names = bouquetNames();
    const ByteImage before = image();
    fav()->selectBouquet(2);
    prompter->answers.push_back(true);
    ASSERT_TRUE(bouquets()->dropFrom(bouquets(), nullptr, rowPoint(bouquets(), 3)));
    ASSERT_EQ(prompter->questions.size(), 1u);
    EXPECT_EQ(prompter->questions[0].title, QStringLiteral("Confirm"));
    EXPECT_EQ(prompter->questions[0].text,
              QStringLiteral("Are you sure you want to move Bouquet : Bouquet 3 ?\r\n\r\n"));
    EXPECT_EQ(bouquetNames(), names);
    EXPECT_EQ(image(), before);
    EXPECT_EQ(fav()->selectedBouquet(), 2);
    // Answered No, its row stays chosen.
    prompter->answers.push_back(false);
    bouquets()->dropFrom(bouquets(), nullptr, rowPoint(bouquets(), 3));
    EXPECT_EQ(prompter->questions.size(), 2u);
    EXPECT_EQ(fav()->selectedBouquet(), 2);

    bouquets()->dropFrom(bouquets(), nullptr, rowPoint(bouquets(), 2));
    EXPECT_EQ(prompter->questions.size(), 2u);
    EXPECT_EQ(image(), before);
}

TEST_F(FavTab, ALoadStartsEveryListAfresh)
{
    open(dir.path());
    auto *tv = order()->tvDragView();
    auto *radio = qobject_cast<DragListView *>(order()->radioView());
    auto *genres = page()->genrePanel()->groupView();
    choose(tv, {1, 3}, 3);
    choose(radio, {0}, 0);
    fav()->selectBouquet(2);
    choose(items(), {1}, 1);
    genres->selectRow(1);
    ASSERT_EQ(genres->selectionModel()->selectedRows().size(), 1);

    // An edit within the set reads the lists again and keeps their rows.
    ASSERT_FALSE(window->document()
                     .editChannels([](ByteImage &) {
                         return EditResult::changed(Change(Change::TvOrder | Change::RadioOrder | Change::Genres));
                     })
                     .change.empty());
    EXPECT_EQ(tv->selectedRowNumbers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(tv->currentIndex().row(), 3);
    EXPECT_EQ(radio->selectedRowNumbers(), std::vector<int>{0});
    EXPECT_EQ(genres->selectionModel()->selectedRows().value(0).row(), 1);

    // Saved and opened again, the same records come up unselected.
    QTemporaryDir out;
    save(out.path());
    ASSERT_TRUE(prompter->messages.empty());
    open(out.path());
    ASSERT_TRUE(prompter->messages.empty());
    EXPECT_TRUE(tv->selectedRowNumbers().empty());
    EXPECT_TRUE(radio->selectedRowNumbers().empty());
    EXPECT_EQ(fav()->selectedBouquet(), 0);
    EXPECT_TRUE(items()->selectedRowNumbers().empty());
    EXPECT_TRUE(genres->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(page()->genrePanel()->memberView()->model()->rowCount(), 0);
}

TEST_F(FavTab, TheRoadOfABouquetThroughSaveAndOpen)
{
    open(dir.path());
    // A new bouquet at the end, three services dragged into it.
    action(fav()->bouquetMenu(), ids::addBouquetAction)->trigger();
    answerName(QStringLiteral("Road"));
    ASSERT_EQ(fav()->selectedBouquet(), 6);
    EXPECT_EQ(window->statusPanel(4), QStringLiteral("Items in Bouquet : 0"));
    auto mime = servicesDragged({0, 5, 17});
    ASSERT_TRUE(items()->dropFrom(services(), mime.get(), below(items())));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{0, 5, 17}));
    EXPECT_EQ(items()->selectedRowNumbers(), std::vector<int>{2});

    // Reordered: the third comes first.
    choose(items(), {2}, 2);
    ASSERT_TRUE(items()->dropFrom(items(), nullptr, rowPoint(items(), 0)));
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{17, 0, 5}));

    // The bouquet dragged onto row 2 comes to stand before it, after the
    // question.
    fav()->selectBouquet(6);
    prompter->answers.push_back(true);
    ASSERT_TRUE(bouquets()->dropFrom(bouquets(), nullptr, rowPoint(bouquets(), 1)));
    EXPECT_EQ(prompter->questions.back().text,
              QStringLiteral("Are you sure you want to move Bouquet : Road ?\r\n\r\n"));
    EXPECT_EQ(bouquetNames(),
              QStringList({QStringLiteral("Bouquet 1"), QStringLiteral("Road"), QStringLiteral("Bouquet 2"),
                           QStringLiteral("Bouquet 3"), QStringLiteral("Bouquet 4"), QStringLiteral("Bouquet 5"),
                           QStringLiteral("Bouquet 6")}));
    EXPECT_EQ(fav()->selectedBouquet(), 1);
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{17, 0, 5}));
    // Answered No, a move leaves every bouquet where it was.
    prompter->answers.push_back(false);
    fav()->selectBouquet(4);
    bouquets()->dropFrom(bouquets(), nullptr, rowPoint(bouquets(), 0));
    EXPECT_EQ(bouquetNames()[1], QStringLiteral("Road"));

    // The all-TV order: the first row goes before the fourth.
    page()->listTabs()->setCurrentIndex(0);
    auto *tv = order()->tvDragView();
    choose(tv, {0}, 0);
    ASSERT_TRUE(tv->dropFrom(tv, nullptr, rowPoint(tv, 3)));
    const std::vector<int> tvOrder{1, 2, 0, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    EXPECT_EQ(serviceNumbers(order()->tvModel()), tvOrder);

    // The FAV. tab as the user sees it.
    page()->listTabs()->setCurrentIndex(1);
    fav()->selectBouquet(1);
    window->resize(1180, 760);
    QTest::qWait(50);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/fav-tab.png")));
    window->resize(MainWindow::kMinimumSize);
    QTest::qWait(50);
    EXPECT_TRUE(window->grab().save(QStringLiteral(KESTROVAN_BUILD_DIR "/fav-tab-min.png")));

    // Saved and opened again, the order is the same.
    QTemporaryDir out;
    save(out.path());
    ASSERT_TRUE(prompter->messages.empty());
    open(out.path());
    EXPECT_EQ(bouquetNames()[1], QStringLiteral("Road"));
    fav()->selectBouquet(1);
    EXPECT_EQ(serviceNumbers(fav()->itemModel()), (std::vector<int>{17, 0, 5}));
    EXPECT_EQ(serviceNumbers(order()->tvModel()), tvOrder);
    // Items stored with channel numbers 1..3 and the bouquets numbered by
    // their places.
    const auto road = lists::readBouquetItems(image(), 1);
    ASSERT_EQ(road.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(road[i].channel, i + 1);
    for (std::size_t p = 0; p < 7; ++p)
        EXPECT_EQ(image().u16(allch::kBouquetTable + 104 * p + 2), p);
}
