// emfsrc_convert and the rest of the C interface of the converter.
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <list>
#include <new>
#include <sstream>
#include <string>

#include "convert/convert_bytes.h"
#include "convert/conversion.h"
#include "convert/json_text.h"
#include "convert/parallel_gzip.h"
#include "dump/record_names.h"
#include <emfsrc/convert.h>

namespace emfsrc {

namespace {

void setMessage(emfsrc_result* result, const std::string& message) {
    // The "%s" keeps a percent sign in an exception's text from being read as a format. A message
    // longer than the array is cut to fit and still ends in a 0 byte.
    std::snprintf(result->message, sizeof result->message, "%s", message.c_str());
}

// A block of malloc holding `text` and a 0 byte after it.
unsigned char* copyOut(const std::string& text) {
    // The extra byte also makes an empty text ask for one byte, so null from here means that
    // memory ran out, not that the document was empty.
    auto* data = static_cast<unsigned char*>(std::malloc(text.size() + 1));
    if (!data) return nullptr;
    std::memcpy(data, text.data(), text.size());
    data[text.size()] = 0;
    return data;
}

// The counts by their JSON keys (the types of one key counted together) as one malloc block:
// the entries, then their names.
emfsrc_record_count* countsOut(const RecordTypeCounts& byType, std::size_t* count) {
    // Names go behind the entries because the entries need the alignment malloc gives to the start
    // of a block, while characters need none. Two names of 2 and 3 letters take 3 + 4 = 7 bytes,
    // the second starting 3 bytes after the entries. One free of the returned pointer releases
    // both.
    const std::vector<std::pair<std::string, std::size_t>> counts = countsByName(byType, recordTypeKey);
    *count = 0;
    // No counts give null with a count of 0; running out of memory throws instead, so the caller
    // need not tell the two apart.
    if (counts.empty()) return nullptr;
    std::size_t names = 0;
    for (const auto& [name, n] : counts) names += name.size() + 1;
    const std::size_t entries = counts.size() * sizeof(emfsrc_record_count);
    auto* out = static_cast<emfsrc_record_count*>(std::malloc(entries + names));
    if (!out) throw std::bad_alloc();
    char* name = reinterpret_cast<char*>(out) + entries;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::memcpy(name, counts[i].first.c_str(), counts[i].first.size() + 1);
        out[i] = emfsrc_record_count{name, counts[i].second};
        name += counts[i].first.size() + 1;
    }
    *count = counts.size();
    return out;
}

// A stream buffer handing its bytes to a write function in pieces of kPiece bytes.
class WriteBuffer : public std::streambuf {
public:
    // The put area points into the object's own array, so a copied or moved buffer would still
    // write into the first one's piece.
    WriteBuffer(emfsrc_write_fn write, void* user) : write_(write), user_(user) { setp(piece_, piece_ + kPiece); }
    std::size_t written() const { return written_; }

protected:
    // Called when the piece is full, with the character that found no room. After 65536 buffered
    // bytes the next one makes flush hand those over, then becomes the first byte of the emptied
    // piece. An end-of-file argument flushes and stores nothing.
    int_type overflow(int_type c) override {
        if (!flush()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return flush() ? 0 : -1; }

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    // Hands over what is buffered, perhaps less than a full piece, and starts the piece again.
    // With nothing buffered the write function is not called. Once it has returned 0, stopped_
    // makes each later flush fail without calling it again, and the refused bytes are not counted
    // in written_.
    bool flush() {
        const auto n = static_cast<std::size_t>(pptr() - pbase());
        if (stopped_) return false;
        if (n > 0 && !write_(user_, reinterpret_cast<const unsigned char*>(pbase()), n)) {
            stopped_ = true;
            return false;
        }
        written_ += n;
        setp(piece_, piece_ + kPiece);
        return true;
    }

    emfsrc_write_fn write_;
    void* user_;
    char piece_[kPiece];
    std::size_t written_ = 0;
    bool stopped_ = false;
};

// The options block of version 1.0: struct_size, format, base_objects and emfplus.
constexpr std::uint32_t kFirstOptionsSize = 16;
// convert_to copies a 16-byte block over the defaults as a plain prefix, which works only while
// dpi starts exactly where that block ends.
static_assert(offsetof(emfsrc_options, dpi) == kFirstOptionsSize, "the PNG fields follow the first four");

// Why the PNG fields cannot be used, or null.
const char* wrongCanvasOption(const emfsrc_options& options) {
    if (!(options.dpi >= canvas::kMinDpi && options.dpi <= canvas::kMaxDpi)) return "dpi must be from 1 to 10000";
    // A width or height of 0 means not given: it passes here and in the check for both below.
    if (options.width > canvas::kMaxCanvasSide || options.height > canvas::kMaxCanvasSide) {
        return "width and height must be at most 32767 pixels";
    }
    if (options.width && options.height) return "give a width or a height, not both";
    if (options.background != EMFSRC_BACKGROUND_TRANSPARENT && options.background > 0xFFFFFF) {
        return "background must be 0xRRGGBB or EMFSRC_BACKGROUND_TRANSPARENT";
    }
    if (options.bands > canvas::kMostBands && options.bands != EMFSRC_BANDS_AUTO) {
        return "bands must be from 0 to 8, or EMFSRC_BANDS_AUTO";
    }
    return nullptr;
}

}  // namespace

// Opens a reader, walks it into one of four outlets (memory or the write function, each with or
// without gzip), then fills the result from the report. It returns a code for bad input or a
// failed write but lets exceptions out, possibly with blocks already in *result, which the caller
// must then free.
int convertBytes(StandaloneHost& host, const u8* data, std::size_t size, const emfsrc_options& options,
                 emfsrc_result* result, emfsrc_write_fn write, void* user, std::list<StandaloneHost>* bandHosts) {
    std::unique_ptr<Reader> reader = Reader::openView(host, data, size, nullptr);
    if (!reader) {
        setMessage(result, "not an EMF file");
        return EMFSRC_ERROR_NOT_EMF;
    }
    const u32 extensions = conversionExtensions(options.base_objects != 0, options.emfplus != 0);
    reader->extend(extensions);
    // SVGZ has no document format of its own: it falls through to Svg here and differs only in the
    // stream the document is written to.
    const DocumentFormat format = options.format == EMFSRC_FORMAT_JSON        ? DocumentFormat::DumpJson
                                  : options.format == EMFSRC_FORMAT_INFO_JSON ? DocumentFormat::InfoJson
                                  : options.format == EMFSRC_FORMAT_PNG       ? DocumentFormat::Png
                                  : options.format == EMFSRC_FORMAT_PDF       ? DocumentFormat::Pdf
                                                                              : DocumentFormat::Svg;
    canvas::CanvasOptions canvas;
    canvas.dpi = options.dpi;
    canvas.width = options.width;
    canvas.height = options.height;
    canvas.transparent = options.background == EMFSRC_BACKGROUND_TRANSPARENT;
    // Each cast keeps the low 8 bits, so 0x336699 gives 0x33, 0x66 and 0x99.
    canvas.background = Rgb{static_cast<u8>(options.background >> 16), static_cast<u8>(options.background >> 8),
                            static_cast<u8>(options.background)};
    // A PNG painted in bands: the other bands read the same bytes, each on a host of its own,
    // kept until the painting has returned.
    std::list<StandaloneHost> ownBandHosts;
    // A list keeps its elements in place as it grows, so a host given to one band's reader stays
    // where it is when the next is added.
    std::list<StandaloneHost>& hosts = bandHosts ? *bandHosts : ownBandHosts;
    canvas::ReaderOpener bandReader;
    canvas.bands = 1;
    // 0 and 1 both leave a single band and an empty opener. The automatic choice is passed on as
    // 0, which the public option does not use for it.
    if (format == DocumentFormat::Png && options.bands > 1) {
        canvas.bands = options.bands == EMFSRC_BANDS_AUTO ? 0 : options.bands;
        bandReader = [&hosts, data, size, extensions]() {
            std::unique_ptr<Reader> band = Reader::openView(hosts.emplace_back(), data, size, nullptr);
            // The same extensions as the main reader's, so that the bands are read as the same
            // kinds of objects.
            if (band) band->extend(extensions);
            return band;
        };
    }
    // The document is made in memory, or, with a write function, handed to it as it is made; an
    // SVGZ document is deflated as it is made, in pieces on several threads, either way.
    const bool gzip = options.format == EMFSRC_FORMAT_SVGZ;
    std::unique_ptr<WriteBuffer> pieces = write ? std::make_unique<WriteBuffer>(write, user) : nullptr;
    std::ostringstream inMemory;
    // Without a write function this stream has a null buffer and is bad from the start, so its
    // state is looked at only when write is given. The same holds for toGzip without gzip.
    std::ostream toWrite(pieces.get());
    std::string compressed;
    std::unique_ptr<GzipPieces> gzipped;
    if (gzip) {
        GzipSink sink;
        if (write) {
            sink = [&toWrite](const char* bytes, std::size_t n) {
                toWrite.write(bytes, static_cast<std::streamsize>(n));
                return toWrite ? 0 : EIO;
            };
        } else {
            sink = [&compressed](const char* bytes, std::size_t n) {
                compressed.append(bytes, n);
                return 0;
            };
        }
        // The sink refers to toWrite or compressed; both are declared earlier and so outlive
        // gzipped, also when an exception unwinds.
        gzipped = std::make_unique<GzipPieces>(std::move(sink), gzipThreads());
    }
    std::ostream toGzip(gzipped.get());
    std::ostream& out = gzip ? toGzip : write ? toWrite : static_cast<std::ostream&>(inMemory);
    const ConversionReport report =
        convertReader(*reader, walkCallBound(size), format, "<memory>", false, out, canvas, bandReader);
    reader.reset();
    // The order matters from the inside out: flush the document into the compressor, finish the
    // compressor, then flush toWrite, whose last piece of under 64 KiB would otherwise stay in its
    // buffer.
    out.flush();
    bool written = static_cast<bool>(out);
    if (gzip) {
        const int failure = gzipped->finish();
        if (failure == ENOMEM) throw std::bad_alloc();
        written = written && failure == 0;
    }
    if (write) {
        toWrite.flush();
        written = written && toWrite;
    }
    // Returns before any block is allocated, so the result carries just the message.
    if (!written) {
        setMessage(result, "the document could not be written");
        return EMFSRC_ERROR_FAILED;
    }
    std::string document = write ? std::string() : gzip ? std::move(compressed) : std::move(inMemory).str();
    const Rect& f = report.page.pageFrame;
    result->frame[0] = f.left, result->frame[1] = f.top, result->frame[2] = f.right, result->frame[3] = f.bottom;
    result->width_mm = report.page.pageWidthInches * 25.4;
    result->height_mm = report.page.pageHeightInches * 25.4;
    // Each block is stored in the result as soon as it exists, so when a later allocation throws,
    // the handlers in emfsrc_convert_to can free the earlier ones.
    result->not_drawn = countsOut(report.notDrawn, &result->not_drawn_count);
    result->failed = countsOut(report.failedRecords(), &result->failed_count);
    result->ended_early = report.counts.endedBeforeEof ? 1 : 0;
    result->data = write ? nullptr : copyOut(document);
    if (!write && !result->data) throw std::bad_alloc();
    result->size = write ? pieces->written() : document.size();
    if (!report.partial()) return EMFSRC_OK;
    // A partial result keeps its document. Early end of data is named first; left-out objects are
    // named only when no call failed, and every other case gets the general message.
    setMessage(result, report.counts.endedBeforeEof ? "the data ends before the end-of-file record"
                       : report.leftOut > 0 && report.counts.failedCalls == 0
                           ? leftOutMessage(report.leftOut)
                           : "records could not be read");
    return EMFSRC_PARTIAL;
}

}  // namespace emfsrc

extern "C" {

// The values are given by position and must follow the order of the struct's fields: EMF+ is on,
// base_objects off, and the resolution 96 dpi.
void emfsrc_options_init(emfsrc_options* options) {
    if (!options) return;
    *options = emfsrc_options{sizeof(emfsrc_options), EMFSRC_FORMAT_SVG, 0, 1, 96, 0, 0, 0xFFFFFF, 0};
}

int emfsrc_convert_to(const void* data, size_t size, const emfsrc_options* options, emfsrc_write_fn write,
                      void* user, emfsrc_result* result) {
    if (!result) return EMFSRC_ERROR_ARGUMENT;
    // Old contents are overwritten, not freed, so a result used again must go through
    // emfsrc_result_free first. Zeroing also lets the handlers below free it at any stage.
    std::memset(result, 0, sizeof *result);
    emfsrc_options chosen;
    emfsrc_options_init(&chosen);
    if (options) {
        // A block from before the PNG fields holds the first four fields alone.
        const bool first = options->struct_size == emfsrc::kFirstOptionsSize;
        // struct_size is checked before the copy, since it decides how many bytes may be read from
        // the caller's block.
        if ((options->struct_size != sizeof(emfsrc_options) && !first) || options->format > EMFSRC_FORMAT_PDF) {
            emfsrc::setMessage(result, "the options block is not one this library knows");
            return EMFSRC_ERROR_ARGUMENT;
        }
        // With a 16-byte block, dpi stays 96 and the background white from the defaults.
        std::memcpy(&chosen, options, first ? emfsrc::kFirstOptionsSize : sizeof(emfsrc_options));
        chosen.struct_size = sizeof(emfsrc_options);
#ifndef EMFSRC_HAVE_CANVAS
        if (chosen.format == EMFSRC_FORMAT_PNG || chosen.format == EMFSRC_FORMAT_PDF) {
            emfsrc::setMessage(result, emfsrc::kNoCanvas);
            return EMFSRC_ERROR_FAILED;
        }
#endif
        // Checked whatever the format, so an SVG request with a dpi of 0 is refused too.
        if (const char* wrong = emfsrc::wrongCanvasOption(chosen)) {
            emfsrc::setMessage(result, wrong);
            return EMFSRC_ERROR_ARGUMENT;
        }
    }
    if (!data && size > 0) {
        emfsrc::setMessage(result, "no data");
        return EMFSRC_ERROR_ARGUMENT;
    }
    // No standard exception may cross into C callers. The two specific handlers come before
    // std::exception, which would otherwise take bad_alloc as well.
    try {
        emfsrc::StandaloneHost host;
        return emfsrc::convertBytes(host, static_cast<const emfsrc::u8*>(data), size, chosen, result, write, user);
    } catch (const emfsrc::canvas::CanvasError& e) {
        // Freeing zeroes the whole result, message included, so the message has to be set
        // afterwards.
        emfsrc_result_free(result);
        emfsrc::setMessage(result, e.what());
        return EMFSRC_ERROR_FAILED;
    } catch (const std::bad_alloc&) {
        emfsrc_result_free(result);
        emfsrc::setMessage(result, "out of memory");
        return EMFSRC_ERROR_MEMORY;
    } catch (const std::exception& e) {
        emfsrc_result_free(result);
        emfsrc::setMessage(result, e.what());
        return EMFSRC_ERROR_FAILED;
    }
}

int emfsrc_convert(const void* data, size_t size, const emfsrc_options* options, emfsrc_result* result) {
    return emfsrc_convert_to(data, size, options, nullptr, nullptr, result);
}

void emfsrc_result_free(emfsrc_result* result) {
    if (!result) return;
    std::free(result->data);
    std::free(result->not_drawn);
    std::free(result->failed);
    // Clears the freed pointers, so a second call frees only nulls.
    std::memset(result, 0, sizeof *result);
}

const char* emfsrc_version(void) {
    return EMFSRC_VERSION_STRING;
}

}  // extern "C"
