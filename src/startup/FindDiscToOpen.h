#pragma once

#include "disc/DiscLocation.h"

#include <filesystem>
#include <optional>
#include <string>

class MessageBoxService;
class ModalRunner;
class frmChooseDisc;

// What the launcher was started with: its own program file, the optional disc argument and
// the system's mount table (text in the format of /proc/self/mounts).
struct StartRequest {
    std::filesystem::path executable;
    std::optional<std::filesystem::path> argument;
    std::string mountTable;
    // What LocateDisc finds for the executable and the argument, when it was worked out before.
    std::optional<DiscLocationResult> located;
};

// The disc to open, or the exit status when the program ends without one.
struct StartDecision {
    std::optional<DiscLocation> disc;
    int exitStatus = 0;
};

// The title of the chooser shown when no mounted medium holds a disc, and the files it offers
// beside the folders.
inline constexpr const char* kChooseDiscFolderTitle = "Choose the disc's folder or image";
inline constexpr const char* kDiscImageFilter = "Disc images (*.iso *.ISO)";

// Finds the disc to open before the main window is created:
// - with an argument or beside a disc configuration, as LocateDisc finds it; a bad argument or a
//   folder without a configuration is told on standard error and in a box, and ends with 1;
// - otherwise from the mounted media: one disc opens at once; several are offered in the list
//   frmChooseDisc by volume name; with none, a chooser (kChooseDiscFolderTitle) of a disc folder
//   or disc image, where a choice that holds no disc is told and the chooser comes back. Cancel in
//   the list or the chooser ends the program with 0: the user chose to end it.
StartDecision FindDiscToOpen(const StartRequest& request, MessageBoxService& messages,
                             ModalRunner& modals);

// Tells why the program cannot start: the sentence on standard error and in a box.
void TellStartFailure(MessageBoxService& messages, const std::string& sentence);

// The list's procedures: its rows when it loads (the first selected), and OK (or a double click),
// which takes the selected row and closes the list.
void frmChooseDisc_Load(frmChooseDisc& d);
void frmChooseDisc_OKButton_Click(frmChooseDisc& d);
