#pragma once

#include <cstdint>

// The main window's fixed buttons: the hover code of each (AppState::HoverCode; the section
// buttons imgOka[0] to imgOka[8] have the codes 0 to 8) and the pictures of the disc's
// "buttons" folder it shows, plain and highlighted ("_over"). The Open/Install button shows the
// Open or the Install pictures.
inline constexpr int16_t kHoverExit = 9;         // imgExitApp
inline constexpr int16_t kHoverHelp = 10;        // imgHelp
inline constexpr int16_t kHoverOpenInstall = 11; // imgOpenInstall
inline constexpr int16_t kHoverSave = 12;        // imgSave
inline constexpr int16_t kHoverHome = 13;        // imgHome

inline constexpr const char* kExitPicture = "buttons\\btn_exit.gif";
inline constexpr const char* kExitOverPicture = "buttons\\btn_exit_over.gif";
inline constexpr const char* kHelpPicture = "buttons\\btn_help.gif";
inline constexpr const char* kHelpOverPicture = "buttons\\btn_help_over.gif";
inline constexpr const char* kOpenPicture = "buttons\\btn_open.gif";
inline constexpr const char* kOpenOverPicture = "buttons\\btn_open_over.gif";
inline constexpr const char* kInstallPicture = "buttons\\btn_install.gif";
inline constexpr const char* kInstallOverPicture = "buttons\\btn_install_over.gif";
inline constexpr const char* kSavePicture = "buttons\\btn_save.gif";
inline constexpr const char* kSaveOverPicture = "buttons\\btn_save_over.gif";
inline constexpr const char* kHomePicture = "buttons\\btn_home.gif";
inline constexpr const char* kHomeOverPicture = "buttons\\btn_home_over.gif";

// The main window's background picture.
inline constexpr const char* kBackgroundPicture = "buttons\\backgrnd.gif";
