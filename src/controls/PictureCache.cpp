/*
 * Keeps one decoding result per path and reuses it while the file's bytes stay the same. Load
 * reads the file first, then compares, and calls Decode only on a difference. Shared pointers tie
 * each picture's budget room to its users, which is what DropUnshown relies on.
 */
#include "controls/PictureCache.h"

#include <functional>
#include <string_view>

std::shared_ptr<const ShownPicture> PictureCache::Load(const std::string& path,
                                                       const DiscAccess* disc, std::string* why) {
    std::string bytes;
    if (!ReadPictureBytes(path, bytes, why, disc)) {
        // An unreadable file loses its kept picture, so its next successful read decodes again.
        entries_.erase(path);
        return nullptr;
    }
    const size_t hash = std::hash<std::string_view>{}(bytes);
    if (const auto it = entries_.find(path); it != entries_.end()) {
        // Size and hash stand in for the old bytes, which are not kept.
        if (it->second.size == bytes.size() && it->second.hash == hash) {
            if (!it->second.picture && why)
                *why = it->second.why;
            return it->second.picture;
        }
        // The file changed: its old picture gives back its room before the new one is decoded.
        entries_.erase(it);
    }
    std::string reason;
    auto picture = Decode(bytes, reason);
    // Retried only if something was let go; otherwise a second decoding would find no more room.
    if (!picture && reason == kNoRoomForPicture && DropUnshown())
        picture = Decode(bytes, reason);
    if (!picture && why)
        *why = reason;
    // A failure for want of room is not the file's: it is tried again next time.
    if (picture || reason != kNoRoomForPicture)
        entries_[path] = Entry{bytes.size(), hash, picture, reason};
    return picture;
}

std::shared_ptr<const ShownPicture> PictureCache::Decode(const std::string& bytes,
                                                         std::string& why) {
    ++decodings_;
    Picture picture;
    if (!DecodePicture(bytes, budget_, picture, &why))
        return nullptr;
    auto shown = std::make_shared<ShownPicture>();
    shown->pixmap = QPixmap::fromImage(std::move(picture.image));
    if (shown->pixmap.isNull()) {
        why = "picture not shown";
        return nullptr;
    }
    shown->hold = std::move(picture.hold);
    return shown;
}

bool PictureCache::DropUnshown() {
    bool dropped = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A count of 1 means the cache is the sole owner; a shown picture has more.
        if (it->second.picture && it->second.picture.use_count() == 1) {
            it = entries_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    return dropped;
}
