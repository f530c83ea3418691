#pragma once

#include "forms/frmMainForm.h"

#include <functional>
#include <memory>
#include <string>

// Where start-up finds the disc: the application folder (ending with '/'), the path of the
// configuration file, and how the disc is read (a folder of the file system when not set).
struct DiscPaths {
    DiscPaths(std::string folder, std::string ini, std::shared_ptr<const DiscAccess> disc = nullptr)
        : appFolder(std::move(folder)), iniPath(std::move(ini)), access(std::move(disc)) {}

    std::string appFolder;
    std::string iniPath;
    std::shared_ptr<const DiscAccess> access;
};

// Creates the main window, attaches its events to the procedures and runs start-up on the
// disc: the window's initialisation, before it is first shown. beforeFirstText runs once
// before anything of the window measures or draws text.
std::unique_ptr<frmMainForm> CreateMainForm(AppState& state, MessageBoxService& messages,
                                            const DiscPaths& disc,
                                            const std::function<void()>& beforeFirstText = {});
