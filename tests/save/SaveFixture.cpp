/*
 * Builds a small disc, a home folder and a mount table, then starts the form on them and opens the
 * first chapter. Save queues a step and clicks imgSave; the step runs on the dialog and can call
 * TypeAndOk. HOME belongs to the whole process, so TearDown puts back what SetUp saved.
 */
#include "SaveFixture.h"

#include "controls/FileListControl.h"

#include <cstdlib>

void SaveTest::SetUp() {
    disc.File("Manual/Chapter 01/a.txt", "A");
    disc.File("Manual/Chapter 01/b.txt", "B");
    disc.File("Manual/Chapter 01/c.txt", "C");
    disc.File("Manual/Chapter 02/d.txt", "D");
    // The disc's DefaultFolder is C:\Teaching Files; the proposal lies below the home folder,
    // which is the temporary folder here.
    const char* home = std::getenv("HOME");
    // Keeps an unset HOME apart from an empty one, so that TearDown can unset it again.
    savedHome = home ? std::optional<std::string>(home) : std::nullopt;
    ASSERT_EQ(setenv("HOME", out.path().c_str(), 1), 0);
    disc.WriteIni(IniWithSections({{0, "Manual"}}));
    out.mkdir("cd");
    // canonical needs cd to exist, so the folder is made first.
    table =
        ReadMountTable() + "/dev/sr0 " + fs::canonical(out / "cd").native() + " iso9660 ro 0 0\n";
    fx.Start(disc);
    fx.Click(fx.form->imgOka[0]);
    ASSERT_EQ(fx.form->flbFileList->Count(), 3);
}

void SaveTest::TearDown() {
    if (savedHome)
        setenv("HOME", savedHome->c_str(), 1);
    else
        unsetenv("HOME");
}

void SaveTest::Save(std::function<int(frmSaveLoc&)> step) {
    const std::string t = table;
    // Goes ahead of steps queued earlier. The table is captured by value, so the step does not
    // lean on the fixture.
    fx.modals.steps.push_front([step, t](QDialog& d) {
        auto& dialog = dynamic_cast<frmSaveLoc&>(d);
        dialog.mountTable = [t] { return t; };
        return step(dialog);
    });
    fx.Click(fx.form->imgSave);
}

int SaveTest::TypeAndOk(frmSaveLoc& d, const std::string& path) {
    d.txtPath->setText(QString::fromStdString(path));
    d.OKButton->setFocus();
    d.OKButton->click();
    return d.result();
}

void SaveTest::Select(std::initializer_list<int> indexes) {
    FileListControl* list = fx.form->flbFileList;
    for (int i = 0; i < list->Count(); ++i)
        list->SetSelected(i, std::find(indexes.begin(), indexes.end(), i) != indexes.end());
}

MessageBoxRequest Warning(const std::string& text, MsgIcon icon) {
    return {"Warning", text, icon, MsgButtons::Ok};
}
