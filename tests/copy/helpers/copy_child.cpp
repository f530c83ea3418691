// A copy run in a process of its own, for tests that end it with a signal or give it a file-size
// limit. It catches the signals to end exactly as the program does, then copies the sources
// into the destination through the copy operation, answering every question with its first
// button. When it ends it prints the boxes shown, one "title: text" line each.
//
// Usage: copy_child MODE DEST [SOURCE...]
//   copy        copy slowly (20 ms after each MiB) and write one byte to fd 3 once the first
//               MiB is written; the test then sends a signal
//   copy-named  the same, with temporary files that have a hidden name from the start
//   stall       the first read of a source blocks for half a minute: write one byte to fd 3 once
//               it blocks, and a line to standard output should it return
//   idle        copy nothing: write one byte to fd 3 once the event loop runs
//   limit       copy at full speed under a file-size limit of 1 MiB, then quit
//   fd-link-eperm, fd-link-enoent
//               copy at full speed, then quit, with the kernel refusing to name a file by its
//               descriptor (linkat with AT_EMPTY_PATH fails with EPERM or ENOENT), as kernels
//               before 6.10 do for a user without privilege; exits 3 when the refusal cannot be
//               set up

#include "copy/qt/EndOnSignals.h"
#include "copy/qt/ShellCopy.h"
#include "system/MessageBoxService.h"

#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void TellReady() {
    const char byte = 'r';
    (void)!write(3, &byte, 1);
}

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kAuditArch = 0;
#endif

// Makes every linkat with AT_EMPTY_PATH in its flags fail with err, for this process and its
// threads; other calls are left alone. Returns false when the filter cannot be installed, or
// when such a linkat still gets past it.
bool RefuseLinkByDescriptor(int err) {
    if (kAuditArch == 0)
        return false;
    constexpr uint32_t kFlagsLow = offsetof(struct seccomp_data, args) + 4 * sizeof(uint64_t);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsLow),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(err) & 0xffff)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &prog) != 0)
        return false;
    return linkat(0, "", AT_FDCWD, "/nonexistent-folder/x", AT_EMPTY_PATH) != 0 && errno == err;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_child MODE DEST [SOURCE...]\n");
        return 2;
    }
    const std::string mode = argv[1];
    QApplication app(argc, argv);
    std::string error;
    if (!EndOnTerminationSignals(app, error)) {
        std::fprintf(stderr, "copy_child: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> sources(argv + 3, argv + argc);
    std::string sourceList;
    for (const std::string& s : sources) {
        sourceList += s;
        sourceList += '\0';
    }
    sourceList += '\0';
    std::string dest = argv[2];
    dest.append(2, '\0');

    ScriptedMessageBoxService boxes;
    CopyOperationHooks hooks;
    bool told = false;
    if (mode == "copy" || mode == "copy-named") {
        hooks.pieceBytes = 1 << 20;
        hooks.namedTempFiles = mode == "copy-named";
        hooks.bytesDone = [&](uint64_t) {
            if (!told)
                TellReady();
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    } else if (mode == "stall") {
        // A pipe that no one writes to: the read blocks until the process ends, or says so when
        // it is still waited for after half a minute.
        int never[2];
        if (pipe2(never, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "copy_child: cannot make a pipe\n");
            return 2;
        }
        hooks.readSource = [fd = never[0]](int, char*, size_t, uint64_t) -> ssize_t {
            TellReady();
            pollfd p{fd, POLLIN, 0};
            (void)poll(&p, 1, 30000);
            std::printf("copy_child: the blocked read returned\n");
            std::fflush(stdout);
            errno = EIO;
            return -1;
        };
    } else if (mode == "limit") {
        struct rlimit lim;
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 1 << 20;
        setrlimit(RLIMIT_FSIZE, &lim);
    } else if (mode == "fd-link-eperm" || mode == "fd-link-enoent") {
        if (!RefuseLinkByDescriptor(mode == "fd-link-eperm" ? EPERM : ENOENT)) {
            std::fprintf(stderr, "copy_child: cannot refuse linkat with AT_EMPTY_PATH\n");
            return 3;
        }
    } else if (mode != "idle") {
        std::fprintf(stderr, "copy_child: unknown mode %s\n", mode.c_str());
        return 2;
    }

    QTimer::singleShot(0, &app, [&] {
        if (mode == "idle") {
            TellReady();
            return;
        }
        ShellCopyFile(sourceList, dest, nullptr, boxes, hooks);
        if (mode == "limit" || mode.starts_with("fd-link-"))
            QCoreApplication::quit();
    });
    const int code = QApplication::exec();
    for (const MessageBoxRequest& b : boxes.shown) {
        std::string text = b.title + ": " + b.text;
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        std::printf("%s\n", text.c_str());
    }
    return code;
}
