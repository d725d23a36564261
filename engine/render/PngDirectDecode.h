#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// The common case of the game's pictures, decoded without libpng's general
// machinery: 8-bit RGB or RGBA, not interlaced, with no chunk that changes
// colours (gamma, profiles, transparency keys). Rows are inflated, unfiltered
// and written as premultiplied ARGB32 words in one pass, into `pixels`
// (`strideBytes` apart), and the result is the same bytes as libpng's.
//
// Returns false, having written nothing that matters, for anything else:
// other formats, and any damage at all (a bad chunk checksum, short or extra
// data, an unknown filter), so that the caller decodes the file the general
// way and reports what libpng finds. The zlib stream's own checksum is not
// computed: every chunk's CRC already covers the same bytes.
bool decodeDirectPngToArgb(const unsigned char* data, size_t size, int width, int height, uint32_t* pixels,
                           int strideBytes);

}  // namespace engine
