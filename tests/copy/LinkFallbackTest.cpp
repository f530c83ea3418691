// A kernel that refuses to name a temporary file by its descriptor (linkat with AT_EMPTY_PATH, as
// before Linux 6.10 for a user without privilege): the copy names its files through /proc
// instead, new files and replaced ones alike, with nothing left behind.

#include "CopyFixture.h"

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs copy_child to its end; returns its wait status and puts its standard output in output.
int RunChild(std::vector<std::string> args, std::string& output) {
    args.insert(args.begin(), QV_HELPER_COPY_CHILD);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return status;
}

struct RefusalCase {
    const char* mode; // copy_child's mode: which error the refused linkat gives
};

class LinkFallbackTest : public CopyTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(LinkFallbackTest, FilesAreNamedThroughProcWhenTheKernelRefusesTheDescriptor) {
    std::vector<std::string> args{GetParam().mode, dst.native()};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "new" + std::to_string(i) + ".txt";
        args.push_back(tmp.write("src/" + name, "new file " + std::to_string(i)).native());
    }
    // An old file is replaced: its copy gets a hidden name by its descriptor, then the rename.
    args.push_back(tmp.write("src/old.txt", "the new data").native());
    tmp.write("dst/old.txt", "the old data");

    std::string output;
    const int status = RunChild(args, output);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    ASSERT_NE(WEXITSTATUS(status), 3) << "the refusal could not be set up";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Only the replace question (answered Yes) was shown: no error, no "Operation Failed".
    EXPECT_EQ(output.rfind("Confirm File Replace: ", 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadAll(dst / ("new" + std::to_string(i) + ".txt")),
                  "new file " + std::to_string(i));
    EXPECT_EQ(ReadAll(dst / "old.txt"), "the new data");
    EXPECT_EQ(Entries(dst),
              (std::vector<std::string>{"new0.txt", "new1.txt", "new2.txt", "old.txt"}));
    ExpectNoLeftovers(dst);
}

INSTANTIATE_TEST_SUITE_P(Refusals, LinkFallbackTest,
                         ::testing::Values(RefusalCase{"fd-link-eperm"},
                                           RefusalCase{"fd-link-enoent"}),
                         [](const auto& info) {
                             std::string n = info.param.mode;
                             for (char& c : n)
                                 if (c == '-')
                                     c = '_';
                             return n;
                         });

} // namespace
