#include "SaveFixture.h"

#include "controls/FileListControl.h"

void SaveTest::SetUp() {
    disc.File("Manual/Chapter 01/a.txt", "A");
    disc.File("Manual/Chapter 01/b.txt", "B");
    disc.File("Manual/Chapter 01/c.txt", "C");
    disc.File("Manual/Chapter 02/d.txt", "D");
    std::string ini = IniWithSections({{0, "Manual"}});
    const std::string from = "DefaultFolder=C:\\Teaching Files";
    ini.replace(ini.find(from), from.size(), "DefaultFolder=" + DefaultDestination());
    disc.WriteIni(ini);
    out.mkdir("cd");
    table =
        ReadMountTable() + "/dev/sr0 " + fs::canonical(out / "cd").native() + " iso9660 ro 0 0\n";
    fx.Start(disc);
    fx.Click(fx.form->imgOka[0]);
    ASSERT_EQ(fx.form->flbFileList->Count(), 3);
}

void SaveTest::Save(std::function<int(frmSaveLoc&)> step) {
    const std::string t = table;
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
