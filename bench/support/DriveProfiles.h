#pragma once

#include <array>
#include <string_view>

// The drives that the drive model (qv_drive_model) imitates. Every request costs `latencyMs`
// (the command's round trip); a read of the medium also costs `seekMs` when it does not start
// where the head stopped (a short forward gap is read through instead, when that is quicker, as
// drives do), and its bytes at `bytesPerSecond`.
struct DriveProfile {
    std::string_view name;
    std::string_view what;
    double latencyMs;
    double seekMs;
    double bytesPerSecond;
};

inline constexpr std::array<DriveProfile, 4> kDriveProfiles{{
    {"cd24", "24x CD: 100 ms a seek, 3.6 MB/s", 1.0, 100.0, 3.6e6},
    {"dvd16", "16x DVD: 100 ms a seek, 21.6 MB/s", 1.0, 100.0, 21.6e6},
    {"usb", "USB stick: 0.3 ms a request, 30 MB/s", 0.3, 0.0, 30e6},
    {"share", "network share: 3 ms a request, 11 MB/s", 3.0, 0.0, 11e6},
}};

inline const DriveProfile* FindDriveProfile(std::string_view name) {
    for (const DriveProfile& p : kDriveProfiles)
        if (p.name == name)
            return &p;
    return nullptr;
}
