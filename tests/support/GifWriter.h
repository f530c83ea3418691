#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A small GIF encoder for test fixtures: one or more frames, with the choices a test varies
// (colour tables, transparency, interlacing, offsets, code sizes, how the code table is reset).
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<uint32_t> localColours; // 0xRRGGBB; none means no local table
    int transparent = -1;               // written in a graphic control block when >= 0
    bool control = false;               // a graphic control block even without transparency
    int minCodeSize = 0;                // 0: from the colour table's size (at least 2)
    std::vector<uint8_t> pixels;        // width × height indices, top row first
    enum class Full { Clear, Keep };    // when the code table is full: clear it, or keep it
    Full full = Full::Clear;
    bool startWithClear = true;
    bool endCode = true;
    int subBlock = 255; // bytes of each data sub-block
};

struct GifFile {
    std::string version = "GIF89a";
    int width = 0;
    int height = 0;
    std::vector<uint32_t> globalColours; // none means no global table
    int background = 0;
    std::string extensionsBefore; // raw bytes put before the first frame
    std::vector<GifFrame> frames;
    bool trailer = true;
};

std::string WriteGif(const GifFile& gif);
