#include "controls/FolderTree.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QTest>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "forms/frmSaveLoc.h"

namespace {

// One object of the accessible tree as a screen reader sees it.
struct Seen {
    QObject* object;
    QAccessible::Role role;
    std::string name;
    bool press; // offers the press action
};

// The shown objects under iface, depth first.
void Walk(QAccessibleInterface* iface, std::vector<Seen>& out) {
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        // An invisible object is left out with everything below it, because the walk does not go
        // down into it.
        if (!child || child->state().invisible)
            continue;
        // Null for an object without actions, which is then recorded as not pressable.
        QAccessibleActionInterface* actions = child->actionInterface();
        const bool press =
            actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
        out.push_back(
            {child->object(), child->role(), child->text(QAccessible::Name).toStdString(), press});
        Walk(child, out);
    }
}

// The objects whose checked state changed, as assistive technology hears of them, while a
// Listening lives.
std::vector<QObject*> heardChecked;
bool listening = false;

// Assistive technology listens while it lives.
class Listening {
public:
    Listening() {
        heardChecked.clear();
        listening = true;
    }
    ~Listening() { listening = false; }
};

} // namespace

// The offscreen platform has no bridge to assistive technology, so the toolkit drops every
// accessibility event unheard: this program takes the toolkit's entry for them, records the
// changes of checked states, and hands every event on to the toolkit.
void QAccessible::updateAccessibility(QAccessibleEvent* e) {
    if (listening && e->type() == QAccessible::StateChanged &&
        static_cast<QAccessibleStateChangeEvent*>(e)->changedStates().checked)
        heardChecked.push_back(e->object());
    using Entry = void (*)(QAccessibleEvent*);
    static const auto toolkit = reinterpret_cast<Entry>(
        dlsym(RTLD_NEXT, "_ZN11QAccessible19updateAccessibilityEP16QAccessibleEvent"));
    if (toolkit)
        toolkit(e);
}

namespace {

class AccessibilityTest : public ::testing::Test {
protected:
    void Start(const std::string& ini) {
        disc.WriteIni(ini);
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    }
    std::vector<Seen> Tree() {
        std::vector<Seen> out;
        Walk(QAccessible::queryAccessibleInterface(f), out);
        return out;
    }
    // The buttons and links of the tree, by object, with their role and name; every one of
    // them must offer the press action.
    std::vector<std::tuple<QObject*, QAccessible::Role, std::string>> Pressables() {
        std::vector<std::tuple<QObject*, QAccessible::Role, std::string>> out;
        for (const Seen& s : Tree()) {
            if (s.role != QAccessible::Button && s.role != QAccessible::Link)
                continue;
            EXPECT_TRUE(s.press) << s.name;
            EXPECT_FALSE(s.name.empty()) << s.object->objectName().toStdString();
            out.emplace_back(s.object, s.role, s.name);
        }
        return out;
    }
    // The section buttons that assistive technology reads as checked; each one is checkable.
    std::vector<QObject*> Checked() {
        std::vector<QObject*> out;
        for (ImageControl* b : f->imgOka) {
            const QAccessible::State st = QAccessible::queryAccessibleInterface(b)->state();
            EXPECT_TRUE(st.checkable) << b->objectName().toStdString();
            if (st.checked)
                out.push_back(b);
        }
        return out;
    }
    void PressAction(QObject* o) {
        QAccessible::queryAccessibleInterface(o)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    }

    // Members are destroyed in reverse order, so fx and its form are gone before the disc they
    // were started on.
    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
};

TEST_F(AccessibilityTest, HomeAndSectionViewsNameEveryButtonAndLink) {
    disc.File("A/Chapter 1/x.txt");
    // Section 3 has no heading: it is read by its folder's name.
    std::string ini = IniWithSections({{0, "A"}, {3, "Science\\Labs"}});
    // Removes the whole line, 22 characters and the newline. If the text were not in the ini, find
    // would return npos and replace would throw.
    ini.replace(ini.find("Oka3_Heading=Heading 3\n"), 23, "");
    disc.Folder("Science");
    disc.File("Science/Labs/z.txt");
    Start(ini);
    using P = std::tuple<QObject*, QAccessible::Role, std::string>;
    const std::string book = "Visit our web site for the most current product updates";
    // The ini has sections 0 and 3, so no other section button may turn up; an extra or misplaced
    // entry fails the comparison.
    const std::vector<P> home = {
        {f->imgHome, QAccessible::Button, "Home"},
        {f->imgQVLogo, QAccessible::Link, "Publisher's web site"},
        {f->imgHelp, QAccessible::Button, "Help"},
        {f->imgExitApp, QAccessible::Button, "Exit"},
        {f->imgOka[0], QAccessible::Button, "Heading 0"},
        {f->imgOka[3], QAccessible::Button, "Labs"},
        {f->lblWeblink, QAccessible::Link, f->lblWeblink->Caption()},
        {f->lblIntroTextURL, QAccessible::Link, book},
    };
    EXPECT_EQ(Pressables(), home);
    // The overlay is no second button: it is not in the tree at all.
    for (const Seen& s : Tree())
        EXPECT_NE(s.object, f->imgButton);

    // The section at index 0 is called Oka_1 in the state. The wait lets the event loop carry out
    // the press.
    PressAction(f->imgOka[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.state.CurrentSection == "Oka_1"; }));
    // Against the home view, a section adds Save and Open and drops the introduction's link; the
    // others keep their order.
    const std::vector<P> section = {
        {f->imgHome, QAccessible::Button, "Home"},
        {f->imgQVLogo, QAccessible::Link, "Publisher's web site"},
        {f->imgSave, QAccessible::Button, "Save"},
        {f->imgOpenInstall, QAccessible::Button, "Open"},
        {f->imgHelp, QAccessible::Button, "Help"},
        {f->imgExitApp, QAccessible::Button, "Exit"},
        {f->imgOka[0], QAccessible::Button, "Heading 0"},
        {f->imgOka[3], QAccessible::Button, "Labs"},
        {f->lblWeblink, QAccessible::Link, f->lblWeblink->Caption()},
    };
    EXPECT_EQ(Pressables(), section);
    // The lists and the check box keep their toolkit's roles and are named.
    bool list = false, box = false;
    for (const Seen& s : Tree()) {
        list = list ||
               (s.object == f->flbFileList && s.role == QAccessible::List && s.name == "Files");
        box = box || (s.object == f->chkSelectAll && s.role == QAccessible::CheckBox &&
                      s.name == "Select all files");
    }
    EXPECT_TRUE(list);
    EXPECT_TRUE(box);
    // Tests only that the chapter list is in the tree. The loop after it looks at names, for the
    // three roles it lists.
    bool chapters = false;
    for (const Seen& s : Tree())
        chapters = chapters || s.object == f->cmbChapterSelect;
    EXPECT_TRUE(chapters);
    // Every list, drop-down list and check box that shows is named.
    for (const Seen& s : Tree()) {
        if (s.role == QAccessible::List || s.role == QAccessible::ComboBox ||
            s.role == QAccessible::CheckBox) {
            EXPECT_FALSE(s.name.empty()) << s.object->objectName().toStdString();
        }
    }
}

// No text or picture of either view is read without a name: a label without a caption (the
// section view's lblChapter) is nothing to read.
TEST_F(AccessibilityTest, NoViewHasAnUnnamedText) {
    disc.File("A/Chapter 1/x.txt");
    Start(IniWithSections({{0, "A"}}));
    for (int view = 0; view < 2; ++view) {
        SCOPED_TRACE(view);
        for (const Seen& s : Tree()) {
            if (s.role == QAccessible::StaticText || s.role == QAccessible::Graphic) {
                EXPECT_FALSE(s.name.empty()) << s.object->objectName().toStdString();
            }
        }
        fx.Click(f->imgOka[0]);
    }
    ASSERT_TRUE(f->lblChapter->isVisible());
}

// The open section's button is read as checked, every other section button as not, none in
// the home view; each change is told to assistive technology as the view changes, by mouse or
// keyboard.
TEST_F(AccessibilityTest, TheOpenSectionsButtonIsCheckedAndTheChangeIsHeard) {
    disc.File("A/x.txt");
    disc.File("B/y.txt");
    Start(IniWithSections({{0, "A"}, {3, "B"}, {8, "Web"}},
                          "show_custom_items=1\n[ITEM_1]\nname=One\nfile=one.pdf\n"));
    EXPECT_TRUE(Checked().empty());
    Listening listening;
    struct Step {
        ImageControl* click;
        std::vector<QObject*> checked;
        std::vector<QObject*> heard; // in the order the changes are told
    };
    const Step steps[] = {
        {f->imgOka[0], {f->imgOka[0]}, {f->imgOka[0]}},
        {f->imgOka[3], {f->imgOka[3]}, {f->imgOka[0], f->imgOka[3]}},
        {f->imgOka[3], {f->imgOka[3]}, {}}, // opened again: no change
        {f->imgHelp, {f->imgOka[3]}, {}},   // the section stays open (the disc has no help file)
        {f->imgOka[8], {f->imgOka[8]}, {f->imgOka[3], f->imgOka[8]}}, // the custom entries
        {f->imgHome, {}, {f->imgOka[8]}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.click->objectName().toStdString());
        heardChecked.clear();
        fx.Click(step.click);
        EXPECT_EQ(Checked(), step.checked);
        EXPECT_EQ(heardChecked, step.heard);
    }
    // The press action, as a screen reader gives it, opens a section the same way.
    heardChecked.clear();
    PressAction(f->imgOka[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.state.CurrentSection == "Oka_1"; }));
    EXPECT_EQ(Checked(), std::vector<QObject*>{f->imgOka[0]});
    EXPECT_EQ(heardChecked, std::vector<QObject*>{f->imgOka[0]});
}

// The folder picker's tree: its one column has a name, and every row reads as its folder's.
TEST(FolderTreeAccessibilityTest, TheColumnAndEveryRowAreNamed) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Alpha" / "Inner");
    std::filesystem::create_directories(dir.path() / "Beta");
    QWidget window;
    FolderTree tree(&window, "dirDirList", 8, 40, 281, 276);
    tree.setAccessibleName(QStringLiteral("Folder"));
    tree.SetPath(dir.path(), dir.path() / "Alpha");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(iface->tableInterface(), nullptr);
    std::vector<std::string> headers, rows;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        ASSERT_NE(child, nullptr);
        const std::string name = child->text(QAccessible::Name).toStdString();
        EXPECT_FALSE(name.empty()) << i;
        (child->role() == QAccessible::ColumnHeader ? headers : rows).push_back(name);
    }
    EXPECT_EQ(headers, std::vector<std::string>{"Folders"});
    EXPECT_EQ(iface->tableInterface()->columnDescription(0).toStdString(), "Folders");
    EXPECT_EQ(rows, (std::vector<std::string>{dir.path().string(), "Alpha", "Inner"}));
}

TEST_F(AccessibilityTest, ThePressActionReturnsBeforeTheModalWindowItOpens) {
    disc.File("A/x.txt");
    Start(IniWithSections({{0, "A"}}));
    PressAction(f->imgOka[0]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.state.CurrentSection == "Oka_1"; }));

    // The flag is set right after PressAction returns, and the step copies it when the dialog
    // opens. A press that opened the dialog directly would run the step inside PressAction, copy
    // false and fail the test.
    bool returned = false;
    bool returnedBeforeShown = false;
    std::string pathName;
    fx.modals.steps.push_back([&](QDialog& dialog) {
        returnedBeforeShown = returned;
        // Casting to a reference throws if a dialog of another type opens, so a wrong window
        // cannot pass unnoticed.
        auto& d = dynamic_cast<frmSaveLoc&>(dialog);
        pathName =
            QAccessible::queryAccessibleInterface(d.txtPath)->text(QAccessible::Name).toStdString();
        return static_cast<int>(QDialog::Rejected);
    });
    PressAction(f->imgSave);
    returned = true;
    // No events have been processed since the press; the dialog opens during the wait that
    // follows.
    EXPECT_EQ(fx.modals.shownCount, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fx.modals.shownCount == 1; }));
    EXPECT_TRUE(returnedBeforeShown);
    // The destination dialog's path field is read by its question.
    EXPECT_EQ(pathName, "Where would you like to copy the files?");
}

} // namespace
