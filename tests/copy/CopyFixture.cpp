/*
 * Supplies the copy tests with failing destinations, a way to start a copy and ways to examine its
 * result. Two guards change system state, a mount and the process's file-size limit, and undo it
 * on destruction. Copy packs paths into NUL-separated lists for ShellCopyFile and passes it the
 * fixture's scripted boxes, which the query helpers read afterwards.
 */
#include "CopyFixture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>

ScopedTmpfs::ScopedTmpfs(const fs::path& where, const std::string& options) : where_(where) {
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0)
        ok_ = true;
    else
        error_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

ScopedTmpfs::~ScopedTmpfs() {
    if (ok_)
        (void)umount2(where_.c_str(), MNT_DETACH);
}

bool ScopedTmpfs::MakeReadOnly() {
    return mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(unsigned long bytes) {
    // By default SIGXFSZ ends the process; only when it is ignored does a write past the limit
    // return an error that the copy can report.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    // Only the soft limit changes. The hard limit stays as it was, so the destructor can raise the
    // soft one again without privileges.
    struct rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
}

void CopyTest::Copy(const std::vector<fs::path>& files, const fs::path& dest,
                    const CopyOperationHooks& hooks) {
    std::vector<std::string> items;
    for (const fs::path& f : files)
        items.push_back(f.native());
    std::string destination = dest.native();
    destination.append(2, '\0');
    ShellCopyFile(JoinNulList(items), destination, &owner, boxes, hooks);
}

bool CopyTest::OperationFailedShown() const {
    return !boxes.shown.empty() &&
           boxes.shown.back() ==
               MessageBoxRequest{"QV_Resources", "Operation Failed", MsgIcon::None, MsgButtons::Ok};
}

std::vector<MessageBoxRequest> CopyTest::BoxesTitled(const std::string& title) const {
    std::vector<MessageBoxRequest> out;
    std::copy_if(boxes.shown.begin(), boxes.shown.end(), std::back_inserter(out),
                 [&](const MessageBoxRequest& b) { return b.title == title; });
    return out;
}

std::vector<std::string> CopyTest::Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().native());
    // Directory iteration has no fixed order, so sorting lets tests compare against a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

void CopyTest::ExpectNoLeftovers(const fs::path& dir) {
    for (const std::string& n : Entries(dir))
        EXPECT_EQ(n.find(".qvcopy-"), std::string::npos) << "left behind: " << n;
}
