// A read of the disc that stalls (a scratched disc, a stalled share) does not hold a Cancel: the
// copy's source hook blocks the first read until the test lets it go, long after the call has
// returned. The destination shows nothing of the cancelled file meanwhile, and when the read
// returns, the copying thread drops its temporary file and ends by itself.

#include "CopyFixture.h"
#include "support/ReadGate.h"

#include "copy/qt/CopyProgressWindow.h"

#include <QMetaObject>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The first read of a source blocks until Release (see ReadGate).
class Stall : public ReadGate {
public:
    ssize_t Read(int fd, char* buf, size_t n, uint64_t offset) {
        Enter();
        return pread(fd, buf, n, static_cast<off_t>(offset));
    }
};

enum class Source { LargeFile, SmallFiles, InsideAnImage };
// How the user stops the copy: its Cancel button, the Escape key, the window's close box.
enum class Stop { Button, Escape, CloseBox };

struct StallCase {
    const char* name;
    Source source;
    bool oldThere;   // an old file of the first source's name waits at the destination
    bool namedTemps; // temporary files with a hidden name, as on file systems without unnamed ones
    Stop stop = Stop::Button;
};

class StalledReadTest : public CopyTest, public ::testing::WithParamInterface<StallCase> {};

TEST_P(StalledReadTest, CancelEndsTheCopyAtOnceAndTheBlockedReadLeavesNothingBehind) {
    const StallCase& c = GetParam();
    std::vector<fs::path> sources;
    const std::string first = c.source == Source::LargeFile ? "large.bin" : "first.txt";
    if (c.source == Source::LargeFile) {
        sources.push_back(tmp.write("src/large.bin", std::string(size_t{3} << 20, 'L')));
        sources.push_back(tmp.write("src/later.txt", "later"));
    } else {
        for (const char* name : {"first.txt", "second.txt", "third.txt"})
            sources.push_back(tmp.write(fs::path("src") / name, std::string("data of ") + name));
    }
    std::vector<std::string> before;
    tmp.write("dst/keep.txt", "kept as it was");
    before.push_back("keep.txt");
    if (c.oldThere) {
        tmp.write("dst/" + first, "old " + first);
        before.push_back(first);
        std::sort(before.begin(), before.end());
        boxes.answers = {MsgAnswer::Yes}; // replace it: the copy reaches the read
    }
    // A file inside a disc image: the bytes of the sources one after the other in one file.
    std::string image;
    std::vector<std::pair<fs::path, uint64_t>> inImage;
    if (c.source == Source::InsideAnImage) {
        for (const fs::path& s : sources) {
            inImage.emplace_back(s, image.size());
            image += ReadFileBytes(s);
        }
    }
    const fs::path imageFile = tmp.write("disc.iso", image);

    auto stall = std::make_shared<Stall>();
    const std::weak_ptr<Stall> watch = stall;
    CopyProgressWindow* window = nullptr;
    stall->onEnter = [&window, stop = c.stop] {
        QMetaObject::invokeMethod(
            window,
            [&window, stop] {
                if (stop == Stop::Button)
                    window->CancelButton()->click();
                else if (stop == Stop::Escape)
                    window->reject();
                else
                    window->close();
            },
            Qt::QueuedConnection);
    };
    CopyOperationHooks hooks;
    hooks.pieceBytes = 1 << 20;
    hooks.namedTempFiles = c.namedTemps;
    hooks.windowShown = [&window](CopyProgressWindow& w) { window = &w; };
    hooks.readSource = [stall](int fd, char* buf, size_t n, uint64_t offset) {
        return stall->Read(fd, buf, n, offset);
    };
    if (c.source == Source::InsideAnImage)
        hooks.openSource = [&](const std::string& path, CopySourceData& data, int&) {
            for (size_t i = 0; i < inImage.size(); ++i) {
                if (inImage[i].first.native() != path)
                    continue;
                data.fd = open(imageFile.c_str(), O_RDONLY | O_CLOEXEC);
                data.offset = inImage[i].second;
                const uint64_t end = i + 1 < inImage.size() ? inImage[i + 1].second : image.size();
                data.size = end - data.offset;
                return true;
            }
            return false;
        };

    Copy(sources, dst, hooks);

    // The call came back while the read still blocks.
    ASSERT_TRUE(stall->Entered());
    EXPECT_FALSE(stall->Returned()) << "the copy waited for the blocked read";
    EXPECT_TRUE(OperationFailedShown());
    EXPECT_TRUE(BoxesTitled("Error Copying File").empty());
    EXPECT_EQ(BoxesTitled("Confirm File Replace").size(), c.oldThere ? 1u : 0u);
    std::vector<std::string> visible;
    for (const std::string& n : Entries(dst))
        if (n.find(".qvcopy-") == std::string::npos)
            visible.push_back(n);
    EXPECT_EQ(visible, before);

    // The read returns: the copying thread drops what it read and ends, letting go of the hooks.
    hooks = {};
    stall->Release();
    stall.reset();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!watch.expired() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(watch.expired()) << "the copying thread never ended";
    EXPECT_EQ(Entries(dst), before);
    EXPECT_EQ(ReadFileBytes(dst / "keep.txt"), "kept as it was");
    if (c.oldThere) {
        EXPECT_EQ(ReadFileBytes(dst / first), "old " + first);
    }
    ExpectNoLeftovers(dst);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledReadTest,
    ::testing::Values(StallCase{"LargeFileReplacing", Source::LargeFile, true, false},
                      StallCase{"LargeFileNamedTempNew", Source::LargeFile, false, true},
                      StallCase{"SmallFilesWrittenAhead", Source::SmallFiles, false, false},
                      StallCase{"SmallFilesNamedTempReplacing", Source::SmallFiles, true, true},
                      StallCase{"InsideAnImageNew", Source::InsideAnImage, false, false},
                      StallCase{"EscapeKey", Source::LargeFile, true, false, Stop::Escape},
                      StallCase{"CloseBox", Source::SmallFiles, false, false, Stop::CloseBox}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
