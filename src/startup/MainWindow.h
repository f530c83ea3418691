#pragma once

#include "forms/frmMainForm.h"

#include <memory>
#include <string>

// Where start-up finds the disc: the application folder (ending with '/') and the path of the
// configuration file.
struct DiscPaths {
    std::string appFolder;
    std::string iniPath;
};

// Creates the main window, attaches its events to the procedures and runs start-up on the
// disc: the window's initialisation, before it is first shown.
std::unique_ptr<frmMainForm> CreateMainForm(AppState& state, MessageBoxService& messages,
                                            const DiscPaths& disc);
