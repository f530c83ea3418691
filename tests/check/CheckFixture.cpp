/*
 * Builds the small good disc the check tests start from, filters findings, and runs the built
 * launcher as a child process. MakeGoodDisc writes the configuration from GoodIni and adds the two
 * files that configuration refers to, so the two must change together. RunLauncher starts the
 * program with exact arguments and environment, waits for it to end and then reads back what it
 * wrote.
 */
#include "CheckFixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

std::filesystem::path CheckLauncherPath() {
    return "/opt/qv/QV_Resources";
}

// Section 0 is "Manual". `ninth` acts as a switch: a value of 0 or more adds "Web" as section 8,
// whatever the number is.
std::string GoodIni(const std::string& extra, int ninth) {
    std::vector<std::pair<int, std::string>> sections = {{0, "Manual"}};
    if (ninth >= 0)
        sections.emplace_back(8, "Web");
    // `extra` comes last because it may open new sections; helpname after it would land in one of
    // those.
    return IniWithSections(sections, "helpname=help.htm\n" + extra);
}

void MakeGoodDisc(const TestDisc& disc) {
    disc.WriteIni(GoodIni());
    disc.File("Manual/Chapter 1/notes.txt", "notes\n");
    disc.File("help.htm", "<html></html>\n");
}

std::vector<Finding> Problems(const std::vector<Finding>& findings) {
    std::vector<Finding> problems;
    for (const Finding& f : findings)
        if (f.severity != Severity::Note)
            problems.push_back(f);
    return problems;
}

LauncherRun RunLauncher(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    TempDir dir;
    const std::string outPath = (dir / "out").native();
    const std::string errPath = (dir / "err").native();
    // The pointers borrow from `program`, `args` and `env`, which must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv, envp;
    const std::string program = QV_RESOURCES_BINARY;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files instead of pipes: a child that writes a lot cannot block on a full pipe while waitpid
    // waits.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    LauncherRun run;
    EXPECT_EQ(rc, 0);
    if (rc != 0)
        return run;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal keeps status -1.
    if (WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}
