#pragma once

#include "copy/CopyEngine.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"

#include <string_view>

// Opens file `relative` of the image (a Windows-style path from the image's root, exact names;
// links inside the image followed) for the copy: a dup of the image's descriptor with the data's
// offset when the data lies in place, else the file extracted into the cache (ExtractFile) opened
// read-only at offset 0. False with an errno value in err when there is no such file or it cannot
// be read.
bool OpenImageCopySource(const DiscImage& image, std::string_view relative,
                         const ResourceCache& cache, CopySourceData& data, int& err);
