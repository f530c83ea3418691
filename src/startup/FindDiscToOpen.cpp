/*
 * Settles which disc to open, or with which status to end, before there is a main window. The
 * result of LocateDisc comes first; the mounted media, and after them the folder chooser, are
 * turned to only when that result asks for it. Every way out is a StartDecision: a disc, or none
 * with status 1 after a failure and 0 after a cancel.
 */
#include "startup/FindDiscToOpen.h"

#include "controls/ListBoxControl.h"
#include "dialogs/FolderOrFileDialog.h"
#include "dialogs/ModalRunner.h"
#include "disc/DiscMedia.h"
#include "forms/frmChooseDisc.h"
#include "startup/AttachEvents.h"
#include "system/MessageBoxService.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace {

StartDecision Failed(MessageBoxService& messages, const std::string& sentence) {
    TellStartFailure(messages, sentence);
    return {std::nullopt, 1};
}

// Where the folder chooser opens: the folder where the desktop mounts the user's media, when
// there is one, else the home folder.
QString MediaFolder() {
    // For a USER of "ann", /media/ann is tried before /run/media/ann; an unset or empty USER leads
    // straight to the home folder.
    const char* user = std::getenv("USER");
    if (user && *user) {
        for (const QString& base : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
            const QString folder = base + QString::fromLocal8Bit(user);
            if (QDir(folder).exists())
                return folder;
        }
    }
    return QDir::homePath();
}

// The names go in the order of media, so the chosen row is also the index of the medium, and two
// discs with the same volume name stay apart.
StartDecision ChooseAmongMedia(const std::vector<DiscMedium>& media, ModalRunner& modals) {
    std::vector<std::string> names;
    for (const DiscMedium& m : media)
        names.push_back(m.volumeName);
    frmChooseDisc list(names);
    AttachChooseDiscEvents(list);
    list.Load();
    // The test for a negative row comes before the cast, which would turn -1 into a huge index.
    if (modals.Run(list) != QDialog::Accepted || list.chosen < 0 ||
        static_cast<size_t>(list.chosen) >= media.size())
        return {std::nullopt, 0};
    return {media[static_cast<size_t>(list.chosen)].location, 0};
}

StartDecision ChooseFolder(const StartRequest& request, MessageBoxService& messages,
                           ModalRunner& modals) {
    for (;;) {
        // Built anew each round, so MediaFolder is asked again and notices a media folder that has
        // appeared meanwhile.
        FolderOrFileDialog chooser(QString::fromUtf8(kChooseDiscFolderTitle), MediaFolder(),
                                   {QString::fromUtf8(kDiscImageFilter)});
        if (modals.Run(chooser) != QDialog::Accepted || chooser.Chosen().isEmpty())
            return {std::nullopt, 0};
        const QByteArray chosen = QFile::encodeName(chooser.Chosen());
        // A folder is searched as a disc's root, an image opened; any other file is told.
        const DiscLocationResult found =
            LocateDisc(request.executable, std::filesystem::path(chosen.toStdString()));
        if (found.location)
            return {found.location, 0};
        messages.Show({kAppTitle, found.error, MsgIcon::Exclamation, MsgButtons::Ok});
    }
}

} // namespace

void TellStartFailure(MessageBoxService& messages, const std::string& sentence) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    // Flushed so that the sentence is out before the box is shown.
    std::fflush(stderr);
    messages.Show({kAppTitle, sentence, MsgIcon::Critical, MsgButtons::Ok});
}

StartDecision FindDiscToOpen(const StartRequest& request, MessageBoxService& messages,
                             ModalRunner& modals) {
    // A result worked out before is taken as it is: it must belong to this same executable and
    // argument.
    const DiscLocationResult found =
        request.located ? *request.located : LocateDisc(request.executable, request.argument);
    if (found.location)
        return {found.location, 0};
    if (!found.lookAtMedia)
        return Failed(messages, found.error);

    // The file name without its last extension: "D/Start.exe" gives "Start".
    const std::string ownName = request.executable.stem().native();
    const std::vector<DiscMedium> media = FindDiscMedia(request.mountTable, ownName);
    if (media.size() == 1)
        return {media.front().location, 0};
    if (media.size() > 1)
        return ChooseAmongMedia(media, modals);
    return ChooseFolder(request, messages, modals);
}

void frmChooseDisc_Load(frmChooseDisc& d) {
    // Emptied first, so that loading a second time does not double the rows; they keep the order
    // of volumeNames, which ChooseAmongMedia relies on.
    d.lstDiscs->Clear();
    for (const std::string& name : d.volumeNames)
        d.lstDiscs->AddItem(name);
    if (!d.volumeNames.empty())
        d.lstDiscs->SetSelectedIndex(0);
}

void frmChooseDisc_OKButton_Click(frmChooseDisc& d) {
    // Stored before accept(), because ChooseAmongMedia reads it once the list has closed; with a
    // negative index the list stays open.
    d.chosen = d.lstDiscs->SelectedIndex();
    if (d.chosen >= 0)
        d.accept();
}
