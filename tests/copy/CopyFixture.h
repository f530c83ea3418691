#pragma once

#include "copy/CopyEngine.h"
#include "copy/qt/ShellCopy.h"
#include "support/TempDir.h"
#include "system/MessageBoxService.h"

#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

// A tmpfs mounted on a folder for the life of the object (needs the right to mount).
class ScopedTmpfs {
public:
    ScopedTmpfs(const fs::path& where, const std::string& options);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    // Makes the mounted file system read-only.
    bool MakeReadOnly();

private:
    fs::path where_;
    bool ok_ = false;
    std::string error_;
};

// A limit on the size of files written by this process (write then fails with EFBIG).
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(unsigned long bytes);
    ~ScopedFileSizeLimit();
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    struct rlimit old_;
    void (*oldHandler_)(int);
};

// Real files in a temporary folder, the real copy operation, scripted answers.
class CopyTest : public ::testing::Test {
protected:
    CopyTest() : src(tmp.mkdir("src")), dst(tmp.mkdir("dst")) {}

    // Copies the files into dest through the copy operation, as the Save action does.
    void Copy(const std::vector<fs::path>& files, const fs::path& dest,
              const CopyOperationHooks& hooks = {});

    // Whether the last box shown was "Operation Failed".
    bool OperationFailedShown() const;
    // The boxes shown with the given title.
    std::vector<MessageBoxRequest> BoxesTitled(const std::string& title) const;
    // Names of every entry of a folder, hidden ones included.
    static std::vector<std::string> Entries(const fs::path& dir);
    // No temporary file of the copy is left in dir.
    static void ExpectNoLeftovers(const fs::path& dir);

    TempDir tmp;
    fs::path src;
    fs::path dst;
    ScriptedMessageBoxService boxes;
    QWidget owner;
};
