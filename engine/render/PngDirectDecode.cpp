/*
 * Turns a plain 8-bit RGB or RGBA PNG held in memory into premultiplied ARGB32 rows. The chunk
 * walk comes first: it checks each CRC and collects pointers to the compressed payloads, so
 * nothing is inflated from a file with a broken chunk. Then one row at a time is inflated,
 * unfiltered against the row above and converted into the caller's buffer, with just two rows of
 * working memory. The SSE2 routines and the plain loops beside them compute the same bytes. Any
 * refusal comes back as a bare false, without a reason.
 */
#include "engine/render/PngDirectDecode.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/render/Pixels.h"

namespace engine {

namespace {

// Each byte is widened to uint32_t before its shift; as a promoted int, a first byte of 0x80 or
// more would be shifted into the sign bit.
uint32_t be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Compares exactly four bytes, since a chunk type in the file has no terminator. The caller must
// already know that those bytes are there.
bool isType(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Chunks that change nothing in 8-bit colour output: the rest (gAMA, cHRM,
// iCCP, sBIT, tRNS, PLTE, bKGD, unknown ones) send the file the general way.
bool isHarmlessAncillary(const unsigned char* type) {
    for (const char* name : {"sRGB", "tEXt", "zTXt", "iTXt", "tIME", "pHYs"})
        if (isType(type, name)) return true;
    return false;
}

// The IDAT chunks' payloads in order, once every chunk's CRC has been checked.
struct Layout {
    // Pointers into the caller's file data, not copies, so that data must outlive the Layout.
    std::vector<std::pair<const unsigned char*, size_t>> idat;
    // `channels` is 3 or 4 and, at 8 bits each, also the bytes per pixel that the filters step
    // back by.
    int width = 0, height = 0, channels = 0;
};

// Walks the chunks from the signature to IEND and fills `out`. On false, `out` may be half filled
// and must not be used. Bytes after IEND are not looked at.
bool readLayout(const unsigned char* data, size_t size, Layout& out) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    size_t at = 8;
    bool sawHeader = false, sawEnd = false, idatDone = false;
    while (!sawEnd) {
        // A chunk takes 12 bytes besides its body: length, type and CRC. `at` never passes `size`,
        // so the subtraction cannot wrap, and this test must precede the next one, which subtracts
        // 12 more.
        if (size - at < 12) return false;
        const uint32_t length = be32(data + at);
        if (length > size - at - 12) return false;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        // The CRC covers the type and the body but not the length field, hence `length + 4`
        // starting from the type.
        const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), type, length + 4));
        if (crc != be32(body + length)) return false;
        if (!sawHeader) {
            if (!isType(type, "IHDR") || length != 13) return false;
            // A side above the int range turns negative here; decodeDirectPngToArgb refuses it
            // when it checks the sizes.
            out.width = static_cast<int>(be32(body));
            out.height = static_cast<int>(be32(body + 4));
            const int depth = body[8], colour = body[9];
            // Only 8-bit colour types 2 (RGB) and 6 (RGBA) go on; the last byte must be 0 because
            // interlaced rows would arrive in another order.
            if (depth != 8 || (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            out.channels = colour == 6 ? 4 : 3;
            sawHeader = true;
        } else if (isType(type, "IDAT")) {
            // IDAT chunks must follow one another; one that comes after another chunk has ended
            // the run is refused.
            if (idatDone) return false;
            // Empty payloads are dropped, so feed() always hands inflate at least one byte. With
            // no input inflate could make no progress, and fill() would take its return code for
            // damage.
            if (length) out.idat.emplace_back(body, length);
        } else if (isType(type, "IEND")) {
            sawEnd = true;
        } else if (isHarmlessAncillary(type)) {
            if (!out.idat.empty()) idatDone = true;
        } else {
            // Also reached by a second IHDR, as that type is accepted only as the first chunk.
            return false;
        }
        at += 12 + length;
    }
    return sawHeader && !out.idat.empty();
}

// Fills `row` from the zlib stream, taking IDAT payloads as needed.
class RowInflater {
public:
    // Zeroed allocator fields make zlib use its own allocator. The layout is kept by reference and
    // must outlive this object.
    explicit RowInflater(const Layout& layout) : layout_(layout) { std::memset(&stream_, 0, sizeof stream_); }
    ~RowInflater() {
        if (open_) inflateEnd(&stream_);
    }
    // A copy would share zlib's internal state, and both destructors would free it.
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;

    // The two-byte zlib header is read here and the rest inflated raw, which
    // leaves out the stream's checksum (the chunks' CRCs cover it).
    bool open() {
        // The two bytes may lie in different IDAT chunks, so they are fetched one by one.
        unsigned char header[2];
        for (unsigned char& b : header)
            if (!nextByte(b)) return false;
        // Requires the deflate method, a window of at most 32 KiB, a header divisible by 31 and no
        // preset dictionary. For example 0x78 0x9c passes: the low nibble is 8, the high one 7,
        // and 0x789c = 30876 = 31 * 996.
        if ((header[0] & 0x0f) != 8 || (header[0] >> 4) > 7 || ((header[0] << 8) | header[1]) % 31 != 0 ||
            (header[1] & 0x20))
            return false;
        // Negative window bits select raw deflate; 15 is the largest window, enough for whatever
        // size the header declared.
        open_ = inflateInit2(&stream_, -15) == Z_OK;
        return open_;
    }

    // Produces exactly `length` bytes or fails. Input left over stays in stream_ for the next row,
    // so rows must be asked for in order, after open() has succeeded.
    bool fill(unsigned char* row, size_t length) {
        stream_.next_out = row;
        stream_.avail_out = static_cast<uInt>(length);
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0 && !feed()) return false;
            const int rc = inflate(&stream_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                ended_ = true;
                // A stream that ends on the row's last byte is complete; one that ends earlier is
                // short of data.
                return stream_.avail_out == 0;
            }
            if (rc != Z_OK) return false;
        }
        return true;
    }

    // After the last row: the deflate data must end there, followed only by
    // the stream's four-byte checksum.
    bool endsCleanly() {
        // The last fill() stops once its row is full, perhaps before inflate has read the
        // end-of-data code. One spare output byte lets it go on: if that byte gets filled, the
        // stream holds more than the picture.
        if (!ended_) {
            unsigned char extra;
            stream_.next_out = &extra;
            stream_.avail_out = 1;
            for (;;) {
                if (stream_.avail_in == 0 && !feed()) return false;
                const int rc = inflate(&stream_, Z_NO_FLUSH);
                if (stream_.avail_out == 0) return false;
                if (rc == Z_STREAM_END) break;
                if (rc != Z_OK) return false;
            }
        }
        // What remains is the unread input plus the chunks not yet handed over. The pending rest
        // of the header's chunk needs no count, because the first fill() has already fed it.
        size_t left = stream_.avail_in;
        for (size_t i = chunk_; i < layout_.idat.size(); ++i) left += layout_.idat[i].second;
        return left == 4;
    }

private:
    bool feed() {
        if (pendingOffset_ < pendingLength_) {
            // The cast is for zlib's non-const input pointer; inflate does not write through it.
            stream_.next_in = const_cast<unsigned char*>(pending_ + pendingOffset_);
            stream_.avail_in = static_cast<uInt>(pendingLength_ - pendingOffset_);
            pendingOffset_ = pendingLength_;
            return true;
        }
        if (chunk_ >= layout_.idat.size()) return false;
        stream_.next_in = const_cast<unsigned char*>(layout_.idat[chunk_].first);
        stream_.avail_in = static_cast<uInt>(layout_.idat[chunk_].second);
        ++chunk_;
        return true;
    }
    // The header bytes come from the front of the first chunks; what is left
    // of the chunk they were taken from is handed to inflate first.
    bool nextByte(unsigned char& b) {
        while (pendingOffset_ >= pendingLength_) {
            if (chunk_ >= layout_.idat.size()) return false;
            pending_ = layout_.idat[chunk_].first;
            pendingLength_ = layout_.idat[chunk_].second;
            pendingOffset_ = 0;
            ++chunk_;
        }
        b = pending_[pendingOffset_++];
        return true;
    }

    const Layout& layout_;
    z_stream stream_;
    bool open_ = false, ended_ = false;
    // Index of the next payload to take. The one in `pending_` is already behind it.
    size_t chunk_ = 0;
    const unsigned char* pending_ = nullptr;
    size_t pendingLength_ = 0, pendingOffset_ = 0;
};

// Picks whichever of left, up and upper left is nearest to left + up - upper left, ties going in
// that order. With 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result
// is 20.
inline unsigned paethPredictor(unsigned a, unsigned b, unsigned c) {
    const int p = static_cast<int>(a + b) - static_cast<int>(c);
    const int pa = std::abs(p - static_cast<int>(a)), pb = std::abs(p - static_cast<int>(b)),
              pc = std::abs(p - static_cast<int>(c));
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

#if defined(__SSE2__)
// Paeth for four-byte pixels, one pixel at a time in 16-bit lanes: each pixel
// depends on the one before it, so the gain is in doing its four channels
// at once.
void paeth4(unsigned char* cur, const unsigned char* prev, size_t length) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;
    auto load = [&](const unsigned char* p) {
        int v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    };
    // SSE2 has no 16-bit absolute value, so the larger of x and -x is taken.
    auto absolute = [](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); };
    for (size_t i = 0; i + 4 <= length; i += 4) {
        const __m128i b = load(prev + i);
        const __m128i x = load(cur + i);
        // pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|.
        const __m128i pa = absolute(_mm_sub_epi16(b, c));
        const __m128i pb = absolute(_mm_sub_epi16(a, c));
        const __m128i pc = absolute(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
        const __m128i useA = _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)),
                                              _mm_set1_epi16(-1));
        const __m128i useB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        const __m128i pred = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, bOrC));
        // The sum must wrap modulo 256 before packing, which saturates: 200 + 100 has to give 44,
        // not 255. The masked value is also the left neighbour of the next pixel.
        a = _mm_and_si128(_mm_add_epi16(x, pred), _mm_set1_epi16(0xff));
        const int out = _mm_cvtsi128_si32(_mm_packus_epi16(a, zero));
        std::memcpy(cur + i, &out, 4);
        c = b;
    }
}
#endif

#if defined(__SSE2__)
inline __m128i load4(const unsigned char* p) {
    int v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
inline void store4(unsigned char* p, __m128i v) {
    const int out = _mm_cvtsi128_si32(v);
    std::memcpy(p, &out, 4);
}

// Each pixel adds the finished pixel to its left, with bytes wrapping modulo 256. The first adds
// zero. `length` must be a multiple of 4, as no tail is handled.
void sub4(unsigned char* cur, size_t length) {
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= length; i += 4) {
        left = _mm_add_epi8(load4(cur + i), left);
        store4(cur + i, left);
    }
}

// The filter needs the mean rounded down, while _mm_avg_epu8 rounds up: for 3 and 6 it gives 5,
// and taking off the odd bit of 3 ^ 6 leaves 4.
void average4(unsigned char* cur, const unsigned char* prev, size_t length) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (size_t i = 0; i + 4 <= length; i += 4) {
        const __m128i up = load4(prev + i);
        // floor((left + up) / 2): the rounded-up average less the odd bit.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, up), _mm_and_si128(_mm_xor_si128(left, up), one));
        left = _mm_add_epi8(load4(cur + i), mean);
        store4(cur + i, left);
    }
}
#endif

// Undoes one row's filter in place; `prev` is the row above (zeros for the
// first). False for a filter type that does not exist.
bool unfilter(int type, unsigned char* cur, const unsigned char* prev, size_t length, int bpp) {
    switch (type) {
        case 0:
            return true;
        case 1:
#if defined(__SSE2__)
            if (bpp == 4) {
                sub4(cur, length);
                return true;
            }
#endif
            // The first pixel has no left neighbour and stays as stored, so the loop starts one
            // pixel in.
            for (size_t i = static_cast<size_t>(bpp); i < length; ++i)
                cur[i] = static_cast<unsigned char>(cur[i] + cur[i - bpp]);
            return true;
        case 2: {
            size_t i = 0;
#if defined(__SSE2__)
            // This filter looks only at the row above, so sixteen bytes can go at once for either
            // pixel size; the loop below finishes the rest.
            for (; i + 16 <= length; i += 16) {
                const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i)),
                                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i), sum);
            }
#endif
            for (; i < length; ++i) cur[i] = static_cast<unsigned char>(cur[i] + prev[i]);
            return true;
        }
        case 3:
#if defined(__SSE2__)
            if (bpp == 4) {
                average4(cur, prev, length);
                return true;
            }
#endif
            for (size_t i = 0; i < length; ++i) {
                const unsigned left = i >= static_cast<size_t>(bpp) ? cur[i - bpp] : 0;
                // The sum is formed in unsigned and keeps its ninth bit: 255 and 255 average to
                // 255, not 127.
                cur[i] = static_cast<unsigned char>(cur[i] + ((left + prev[i]) >> 1));
            }
            return true;
        case 4:
#if defined(__SSE2__)
            if (bpp == 4) {
                paeth4(cur, prev, length);
                return true;
            }
#endif
            for (size_t i = 0; i < length; ++i) {
                const bool first = i < static_cast<size_t>(bpp);
                // With left and upper left zero the predictor comes out as the byte above, so the
                // first pixel is in effect filtered by "up".
                const unsigned left = first ? 0 : cur[i - bpp], upLeft = first ? 0 : prev[i - bpp];
                cur[i] = static_cast<unsigned char>(cur[i] + paethPredictor(left, prev[i], upLeft));
            }
            return true;
        default:
            return false;
    }
}

// Converts one unfiltered row. RGB has no alpha and becomes opaque; RGBA is premultiplied on the
// way.
void writeArgbRow(const unsigned char* row, int width, int channels, uint32_t* out) {
    if (channels == 3) {
        for (int x = 0; x < width; ++x, row += 3) out[x] = packArgb(row[0], row[1], row[2], 255);
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: each channel times (a, a, a,
    // 255), rounded as mulDiv255 rounds (x * 255 / 255 is x again), then R
    // and B swapped into the word's memory order.
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgbLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alphaLane255 = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i c128 = _mm_set1_epi16(128);
    auto premultiply = [&](__m128i px) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xff), 0xff);
        const __m128i factor = _mm_or_si128(_mm_and_si128(alpha, rgbLanes), alphaLane255);
        // The largest value, 255 * 255 + 128 = 65153, and the sum in the next step, 65407, both
        // fit an unsigned 16-bit lane, so the shifts must be logical. Colour 200 at alpha 128
        // gives 25728, then 25828 >> 8 = 100.
        __m128i t = _mm_add_epi16(_mm_mullo_epi16(px, factor), c128);
        t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
    };
    for (; x + 4 <= width; x += 4, row += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
        const __m128i lo = premultiply(_mm_unpacklo_epi8(in, zero));
        const __m128i hi = premultiply(_mm_unpackhi_epi8(in, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    // Takes the last one to three pixels, or the whole row without SSE2. The opaque shortcut
    // changes no result, since mulDiv255(x, 255) is x.
    for (; x < width; ++x, row += 4) {
        const unsigned a = row[3];
        out[x] = a == 255 ? packArgb(row[0], row[1], row[2], 255)
                          : packArgb(mulDiv255(row[0], a), mulDiv255(row[1], a), mulDiv255(row[2], a),
                                     static_cast<uint8_t>(a));
    }
}

}  // namespace

// Rows are written before the end of the stream is checked, so after false `pixels` may be partly
// filled; decodePngToArgb then starts over on the same buffer.
bool decodeDirectPngToArgb(const unsigned char* data, size_t size, int width, int height, uint32_t* pixels,
                           int strideBytes) {
    Layout layout;
    if (!data || !readLayout(data, size, layout)) return false;
    if (layout.width != width || layout.height != height || width <= 0 || height <= 0 ||
        strideBytes < width * 4)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * layout.channels;
    // Two rows, each with its filter byte in front. The zeros matter: they are the row above the
    // first one.
    std::vector<unsigned char> rows(2 * (rowBytes + 1), 0);
    unsigned char* cur = rows.data();
    unsigned char* prev = rows.data() + rowBytes + 1;
    RowInflater inflater(layout);
    if (!inflater.open()) return false;
    for (int y = 0; y < height; ++y) {
        if (!inflater.fill(cur, rowBytes + 1)) return false;
        // The filter byte is skipped in both rows, so that byte i of one lies under byte i of the
        // other.
        if (!unfilter(cur[0], cur + 1, prev + 1, rowBytes, layout.channels)) return false;
        writeArgbRow(cur + 1, width, layout.channels,
                     reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(pixels) +
                                                 static_cast<ptrdiff_t>(y) * strideBytes));
        // The finished row becomes the one above; the older buffer is wholly overwritten by the
        // next fill().
        std::swap(cur, prev);
    }
    return inflater.endsCleanly();
}

}  // namespace engine
