/* emfsrc's converter: one call from the bytes of a metafile to a document (SVG, gzip-compressed
 * SVG, the graphic objects as JSON lines, or the facts `emfsrc info --json` prints), with a
 * report of what could not be drawn. Valid C99 and C++.
 *
 *     #include <emfsrc/convert.h>
 *
 *     emfsrc_options options;
 *     emfsrc_options_init(&options);
 *     emfsrc_result result;
 *     int status = emfsrc_convert(bytes, size, &options, &result);
 *     if (status >= 0) fwrite(result.data, 1, result.size, stdout);
 *     emfsrc_result_free(&result);
 *
 * Each call works on its own: conversions on different threads share nothing and need no
 * locking. The library keeps no state between calls. */
#ifndef EMFSRC_CONVERT_H
#define EMFSRC_CONVERT_H

#include <stddef.h>
#include <stdint.h>

#include "emfsrc/version.h"

#if defined(_WIN32)
#define EMFSRC_CONVERT_API
#else
#define EMFSRC_CONVERT_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The document a conversion writes. */
typedef enum emfsrc_format {
    EMFSRC_FORMAT_SVG = 0,       /* an SVG 1.1 document, UTF-8 */
    EMFSRC_FORMAT_SVGZ = 1,      /* the same, gzip-compressed */
    EMFSRC_FORMAT_JSON = 2,      /* one JSON object a line for each graphic object (emfsrc dump --json) */
    EMFSRC_FORMAT_INFO_JSON = 3, /* one JSON object: page, objects per type, records not drawn */
    EMFSRC_FORMAT_PNG = 4,       /* a PNG image of the picture, sized by dpi, width or height */
    EMFSRC_FORMAT_PDF = 5        /* a one-page PDF of the picture, the page its size; text as text */
} emfsrc_format;

/* The background of a PNG: 0xRRGGBB, or this for none (an alpha channel). */
#define EMFSRC_BACKGROUND_TRANSPARENT 0xFFFFFFFFu
/* A PNG's bands: one a processor, up to 8, for a metafile of 4 MB or more (emfsrc png's default). */
#define EMFSRC_BANDS_AUTO 0xFFFFFFFFu

/* What emfsrc_options_init gives: SVG, the richer objects, EMF+ drawn; a PNG at 96 pixels an
 * inch on white. A block of the first four fields alone (struct_size 16, as version 1.0 had it)
 * is still read, with the PNG fields at their defaults. */
typedef struct emfsrc_options {
    uint32_t struct_size;  /* sizeof(emfsrc_options): set by emfsrc_options_init */
    uint32_t format;       /* an emfsrc_format */
    int base_objects;      /* nonzero: the base catalogue of objects only (a clip is its bounding box) */
    int emfplus;           /* zero: draw a file's GDI records, not its EMF+ records */
    /* PNG only. The page's size at dpi pixels an inch (1 … 10000), unless width or height (at
     * most one of them, 1 … 32767) gives the pixels of one side, the other following the page's
     * aspect. A picture of more than 2^28 pixels is refused (EMFSRC_ERROR_FAILED, with a
     * message). */
    double dpi;
    uint32_t width;
    uint32_t height;
    uint32_t background;   /* 0xRRGGBB, or EMFSRC_BACKGROUND_TRANSPARENT */
    /* PNG only: 2 … 8 paints that many bands of rows at once, each on a thread of its own reading
     * the bytes again, each but the first with up to 4 MB of memory of its own; 0 or 1 paints
     * the picture whole on the calling thread; or EMFSRC_BANDS_AUTO. The PNG is the same. */
    uint32_t bands;
} emfsrc_options;

/* A kind of record and how many of it. */
typedef struct emfsrc_record_count {
    const char* name;  /* "EMR_ALPHABLEND", "EmfPlusDrawImage", …, "EMR_OTHER" and "EmfPlusOther" for
                          types the format does not name; owned by the result */
    uint64_t count;
} emfsrc_record_count;

typedef struct emfsrc_result {
    unsigned char* data;  /* the document, `size` bytes, followed by one 0 byte (null on error) */
    size_t size;
    /* The picture's frame in reference-device units (left, top, right, bottom), and its size. */
    int32_t frame[4];
    double width_mm, height_mm;
    /* Records read but not drawn, and records that could not be read, by kind. */
    emfsrc_record_count* not_drawn;
    size_t not_drawn_count;
    emfsrc_record_count* failed;
    size_t failed_count;
    int ended_early;      /* nonzero: the data ended before the end-of-file record */
    char message[256];    /* why the conversion failed, or what is missing; "" when nothing is */
} emfsrc_result;

/* What emfsrc_convert returns. */
enum {
    EMFSRC_OK = 0,                /* converted whole */
    EMFSRC_PARTIAL = 1,           /* converted, but part of the picture is missing: the data
                                     ended early, or records could not be read */
    EMFSRC_ERROR_ARGUMENT = -1,   /* a null pointer, an options block of unknown size or format,
                                     a PNG option out of range */
    EMFSRC_ERROR_NOT_EMF = -2,    /* the bytes do not start with an EMF header */
    EMFSRC_ERROR_MEMORY = -3,     /* memory ran out */
    EMFSRC_ERROR_FAILED = -4      /* the document could not be written, or the picture painted
                                     (too many pixels; a build without PNG and PDF output) */
};

/* Fills *options with the defaults. */
EMFSRC_CONVERT_API void emfsrc_options_init(emfsrc_options* options);

/* Converts the `size` bytes at `data` as `options` says (null: the defaults) into *result,
 * which the call fills in full whatever it returns; emfsrc_result_free releases it. Returns
 * EMFSRC_OK, EMFSRC_PARTIAL, or a negative EMFSRC_ERROR_ with result->message saying why. */
EMFSRC_CONVERT_API int emfsrc_convert(const void* data, size_t size, const emfsrc_options* options,
                                      emfsrc_result* result);

/* Receives a converted document as it is written, in pieces of at most 64 KB, in order; returns
 * nonzero to go on, 0 to stop the conversion (which then returns EMFSRC_ERROR_FAILED). */
typedef int (*emfsrc_write_fn)(void* user, const unsigned char* bytes, size_t size);

/* emfsrc_convert with the document handed to `write` (with `user`) as it is made, in place of
 * result->data, which stays null; result->size counts the bytes written. Only the document's
 * pieces are held at once (an SVGZ document's last few megabytes, deflated on threads of their
 * own; `write` is called on the calling thread alone). A null `write` makes it emfsrc_convert. */
EMFSRC_CONVERT_API int emfsrc_convert_to(const void* data, size_t size, const emfsrc_options* options,
                                         emfsrc_write_fn write, void* user, emfsrc_result* result);

/* Releases what a result holds and empties it; a null or emptied result is left alone. */
EMFSRC_CONVERT_API void emfsrc_result_free(emfsrc_result* result);

/* The library's version, "MAJOR.MINOR.PATCH"; EMFSRC_VERSION_STRING is the headers'. */
EMFSRC_CONVERT_API const char* emfsrc_version(void);

#ifdef __cplusplus
}
#endif

#endif
