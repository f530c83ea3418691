#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The order in which a copy reads its sources: on a CD or a hard disk each jump costs a seek, so
// files are read in the order their data lies on the medium, as far as the file system tells it.

// Where a source's data starts, for ordering the reading only.
struct SourcePlace {
    bool known = false;
    uint64_t device = 0; // the file system's device
    uint64_t file = 0;   // for a range of one file (a file inside a disc image): that file's inode
    uint64_t offset = 0; // the byte on the device, or in that file
};

// The place of the regular file fd (of size bytes, on the file system of device) on its device,
// as its file system tells it: FS_IOC_FIEMAP asked for one extent; where the file system has none,
// FIBMAP where the kernel allows it. Unknown when neither answers, or when the data has no place
// yet (written and not yet allocated: FIBMAP would force it to the disk, so it is not asked then).
// An empty file has nothing to read and counts as lying first.
SourcePlace PlaceOnDevice(int fd, uint64_t device, uint64_t size);

// Whether, on the file system of fd, the inode numbers of a folder's files follow the order of
// their records in the folder, which the disc's maker wrote in the order of their data: ISO 9660
// (the inode number is the place of the file's record) and UDF (the place of its file entry).
bool InodesFollowDiscOrder(int fd);

// The order in which to copy the sources of places, as their indexes. asks[i] tells that source i
// may meet a question (its target exists); segment[i] counts such sources up to and with i, in
// list order. The segments keep their order, and a source that asks stays first in its segment,
// so that every question comes in list order and after every file before it in the list; the
// other sources of a segment follow in the order of their places. The list order stays when any
// place is unknown.
std::vector<size_t> ReadingOrder(const std::vector<SourcePlace>& places,
                                 const std::vector<uint32_t>& segment,
                                 const std::vector<bool>& asks);
