#include "image/UdfEntryPieces.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/uio.h>
#include <system_error>
#include <thread>

namespace udf {

namespace {

// Runs of entries go on over gaps of up to this many blocks.
constexpr std::uint64_t kGapBlocks = 2;
// Pieces of entries of kPieceBytes (a few of the image's runs) are taken by this many
// threads besides the reader's own at most, each with this many pieces at least: copying
// the entries (2 KiB a file) out of the system's cache takes most of a large folder's time,
// and goes faster side by side.
constexpr std::size_t kPieceBytes = 4 * ImageBlocks::kRunBytes;
constexpr std::size_t kMostHelpers = 7;
constexpr std::size_t kPiecesPerHelper = 4;

// Whether the byte at `offset` of the file is in the system's cache: a read that may not wait
// says so without reaching the device.
bool Cached(int fd, std::uint64_t offset) {
    char byte = 0;
    iovec one{&byte, 1};
    return preadv2(fd, &one, 1, static_cast<off_t>(offset), RWF_NOWAIT) == 1;
}

// The entries of one piece, read together and taken where they were read. Touches only
// the piece and its own children's entries, so that pieces can be taken side by side.
void TakePiece(const ImageBlocks& image, const std::vector<Wanted>& wanted, EntryPiece& piece,
               const TakeEntry& take) {
    constexpr std::uint64_t kSectorsPerBlock = ImageBlocks::kBlockBytes / kBlock;
    const std::uint64_t firstBlock = piece.first / kSectorsPerBlock;
    // Sectors used up of each block of the piece: what is not used up may be read again
    // soon (the blocks of the folders' identifiers, of other entries), and is kept.
    std::array<std::uint8_t, kPieceBytes / ImageBlocks::kBlockBytes> used{};
    for (std::size_t k = piece.from; k < piece.to; ++k)
        if (k == piece.from || wanted[k].sector != wanted[k - 1].sector)
            ++used[wanted[k].sector / kSectorsPerBlock - firstBlock];
    std::size_t next = piece.from;
    std::string error;
    image.ReadBlocks(
        piece.first * kBlock, (wanted[piece.to - 1].sector + 1 - piece.first) * kBlock,
        [&](std::uint64_t block) {
            return block < firstBlock || block - firstBlock >= used.size() ||
                   used[block - firstBlock] < kSectorsPerBlock;
        },
        [&](std::uint64_t at, const char* bytes, std::size_t size) {
            for (; next < piece.to && (wanted[next].sector + 1) * kBlock <= at + size; ++next) {
                const std::uint64_t offset = wanted[next].sector * kBlock;
                const std::uint32_t child = wanted[next].child;
                if (offset < at) {
                    piece.library.push_back(child);
                    continue;
                }
                const std::string_view block(bytes + (offset - at), kBlock);
                if (!take(child, block, wanted[next].sector, piece)) {
                    if (!piece.why.empty())
                        return false;
                    piece.library.push_back(child);
                }
            }
            return true;
        },
        error);
    // What a failed read left unread, the library reads (or says it cannot).
    for (; next < piece.to && piece.why.empty(); ++next)
        piece.library.push_back(wanted[next].child);
}

} // namespace

void CutIntoPieces(const std::vector<Wanted>& wanted, std::vector<EntryPiece>& pieces) {
    constexpr std::uint64_t kSectorsPerBlock = ImageBlocks::kBlockBytes / kBlock;
    constexpr std::uint64_t kSectorsPerPiece = kPieceBytes / kBlock;
    pieces.clear();
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        const bool joins =
            k > 0 && (wanted[k].sector - wanted[k - 1].sector) / kSectorsPerBlock <= kGapBlocks &&
            wanted[k].sector / kSectorsPerPiece == pieces.back().first / kSectorsPerPiece;
        if (!joins) {
            pieces.emplace_back();
            pieces.back().from = k;
            pieces.back().first = wanted[k].sector;
        }
        pieces.back().to = k + 1;
    }
}

void TakePieces(const ImageBlocks& image, const std::vector<Wanted>& wanted,
                std::vector<EntryPiece>& pieces, const TakeEntry& take) {
    // Side by side only out of the system's cache: a drive reads best in order.
    const bool cached = !pieces.empty() &&
                        Cached(image.Descriptor(), pieces.front().first * kBlock) &&
                        Cached(image.Descriptor(), pieces[pieces.size() / 2].first * kBlock) &&
                        Cached(image.Descriptor(), pieces.back().first * kBlock);
    const std::size_t helpers =
        !cached ? 0
                : std::min<std::size_t>({kMostHelpers, pieces.size() / kPiecesPerHelper,
                                         std::max(std::thread::hardware_concurrency(), 1u) - 1});
    // What the helpers share with this thread, which waits only for those that have joined
    // in before it finished: a helper that the system starts late finds the pieces taken and
    // ends without touching the caller's entries. The helpers are not waited for to end.
    struct Shared {
        std::atomic<std::size_t> next{0};
        std::mutex mutex;
        std::condition_variable changed;
        bool closed = false;
        std::size_t joined = 0, done = 0;
    };
    const auto shared = std::make_shared<Shared>();
    const auto work = [&image, &wanted, &pieces, &take, &shared = *shared] {
        for (std::size_t i; (i = shared.next.fetch_add(1)) < pieces.size();)
            TakePiece(image, wanted, pieces[i], take);
    };
    for (std::size_t h = 0; h < helpers; ++h) {
        try {
            std::thread([work, shared] {
                {
                    const std::lock_guard lock(shared->mutex);
                    if (shared->closed)
                        return;
                    ++shared->joined;
                }
                work();
                {
                    const std::lock_guard lock(shared->mutex);
                    ++shared->done;
                }
                shared->changed.notify_one();
            }).detach();
        } catch (const std::system_error&) {
            break; // no thread to be had: these read the rest
        }
    }
    work();
    std::unique_lock lock(shared->mutex);
    shared->closed = true;
    shared->changed.wait(lock, [&] { return shared->done == shared->joined; });
}

} // namespace udf
