#pragma once

// The folder launch/ holds what starts things: the program-type rule, shell open and the texts
// of its errors.

#include "system/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>

// Result codes of ShellOpen. A value above 32 means the action was started; the others are
// the Windows shell's codes for the failures they name.
inline constexpr int32_t kShellStarted = 42;
inline constexpr int32_t kShellFileNotFound = 2;
inline constexpr int32_t kShellPathNotFound = 3;
inline constexpr int32_t kShellAccessDenied = 5;
inline constexpr int32_t kShellOutOfMemory = 8;
inline constexpr int32_t kShellBadExecutable = 11;
inline constexpr int32_t kShellNoAssociation = 31;

// Opens a document, program or web address the way the desktop's "open" does, without waiting
// for what it starts.
//
// - file: a web address (a URL scheme such as "https:" or "mailto:", or a bare host starting
//   with "www.", which is opened as "http://" + host) goes to the default web browser. Anything
//   else is a path: absolute, or relative to directory (to the current folder when directory
//   is empty). A relative path may use "\" as separator; where the exact name is missing, each
//   component is found without regard to letter case.
// - A file that StartsAsProgram (its name says program, it has the execute bit and it is an
//   ELF image or a "#!" script) is started directly, in its own folder, with parameters as its
//   arguments. Any other file, whatever its bytes and ".exe" included, is handed as one file://
//   URI to the default application for its content type (decided by its name first), which
//   starts in directory (when given).
// - owner and showCommand are accepted for the Windows contract and not used here.
//
// Returns kShellStarted, or: 2 no file given or the file is missing; 3 the working folder or
// a folder on the file's path is missing; 5 the file cannot be read; 31 no application (or
// browser) for it; 11 the program could not be started, or nothing can be handed to the desktop
// because GIO cannot be loaded (see GioLibrary.h); 8 out of memory.
int32_t ShellOpen(uintptr_t owner, const std::string& file, const std::string& parameters,
                  const std::string& directory, int showCommand);

// What ShellOpen decides for a target before it starts anything: the failure, or what it
// would start. ShellOpen acts on exactly this decision, and `--check` asks it too.
struct ShellOpenPlan {
    enum class Action { Fail, WebAddress, Program, Document };
    Action action = Action::Fail;
    int32_t code = 0;          // the failure (Fail); 0 otherwise
    std::string target;        // the address (WebAddress) or the file's absolute path
    std::string scheme;        // the address's scheme (WebAddress)
    std::string workingFolder; // the folder a document's program starts in; empty for none
    FileDescriptor file;       // the file, opened for reading (Program, Document)
};
ShellOpenPlan PlanShellOpen(const std::string& file, const std::string& directory);
// Starts what the plan says (ShellOpen's second half), with parameters for a program; returns
// what ShellOpen returns.
int32_t ShellOpenAsPlanned(const ShellOpenPlan& plan, const std::string& parameters);

// The code ShellOpen would fail with before it starts anything, without starting anything; 0
// when it would go on to start something. The same decision as ShellOpen's (PlanShellOpen).
int32_t ShellOpenFailure(const std::string& file, const std::string& directory);

// Whether `file` starts with the scheme "file:" (in any letter case).
bool IsFileUrl(const std::string& file);
// The local path a `file:` URL names; nullopt when it names none (bad escapes, no path).
std::optional<std::string> PathOfFileUrl(const std::string& url);

// Whether ShellOpen takes `file` for a web address (a URL scheme, or a name starting "www.")
// when no file of that name lies in its folder.
bool IsWebAddress(const std::string& file);
