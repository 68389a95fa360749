// The extension emfsrc._emfsrc: emfsrc_convert on the bytes of a Python buffer, without the GIL.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <emfsrc/convert.h>

#include "convert/conversion.h"
#include "convert/convert_bytes.h"
#include "paint/paint.h"
#include "standalone/host.h"

#include <cstdint>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace {

// Releases what a result holds when the scope ends, however it ends.
struct ResultOwner {
    emfsrc_result result{};
    ResultOwner() = default;
    ResultOwner(const ResultOwner&) = delete;
    ResultOwner& operator=(const ResultOwner&) = delete;
    ~ResultOwner() { emfsrc_result_free(&result); }
};

// The bytes of a metafile while the converter reads them without the GIL. A bytes object cannot
// change, so its own bytes are read, and the reference held keeps it alive. Anything else that
// lends its bytes (bytearray, memoryview, array, mmap, numpy) could be written, resized or
// closed by another thread meanwhile, so its bytes are copied while the GIL is held and the
// buffer is given back at once: a bytearray may grow again the moment the copy is taken.
class HeldBytes {
  public:
    explicit HeldBytes(const py::object& data) {
        if (PyBytes_Check(data.ptr())) {
            owner_ = data;
            data_ = PyBytes_AS_STRING(data.ptr());
            size_ = static_cast<std::size_t>(PyBytes_GET_SIZE(data.ptr()));
            return;
        }
        if (PyUnicode_Check(data.ptr())) {
            throw py::type_error(
                "emfsrc converts a metafile's bytes, not a str: to convert a file, pass its "
                "contents, e.g. pathlib.Path(name).read_bytes()");
        }
        const std::string kind = py::str(py::type::handle_of(data).attr("__name__"));
        if (!PyObject_CheckBuffer(data.ptr())) {
            throw py::type_error("emfsrc converts a metafile's bytes (bytes, bytearray, memoryview or another "
                                 "C-contiguous buffer), not " + kind);
        }
        Py_buffer view;
        if (PyObject_GetBuffer(data.ptr(), &view, PyBUF_C_CONTIGUOUS) != 0) {
            PyErr_Clear();
            throw py::type_error("emfsrc converts a C-contiguous buffer of bytes; this " + kind +
                                 " is not contiguous: pass bytes(data) instead");
        }
        const auto* first = static_cast<const unsigned char*>(view.buf);
        try {
            copy_.assign(first, first + view.len);
        } catch (...) {
            PyBuffer_Release(&view);
            throw;
        }
        PyBuffer_Release(&view);
        data_ = copy_.data();
        size_ = copy_.size();
    }

    const void* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    py::object owner_;
    std::vector<unsigned char> copy_;
    const void* data_ = nullptr;
    std::size_t size_ = 0;
};

py::dict countsByName(const emfsrc_record_count* counts, std::size_t n) {
    py::dict byName;
    for (std::size_t i = 0; i < n; ++i) {
        py::str name(counts[i].name);
        const std::uint64_t before = byName.contains(name) ? byName[name].cast<std::uint64_t>() : 0;
        byName[name] = py::int_(before + counts[i].count);
    }
    return byName;
}

// The document as Python holds it: the gzip stream, the PNG and the PDF as bytes, every other
// format as the UTF-8 text it is.
py::object documentOf(const emfsrc_result& result, std::uint32_t format) {
    const char* text = reinterpret_cast<const char*>(result.data);
    const auto size = static_cast<Py_ssize_t>(result.size);
    if (format == EMFSRC_FORMAT_SVGZ || format == EMFSRC_FORMAT_PNG || format == EMFSRC_FORMAT_PDF) {
        return py::bytes(text, result.size);
    }
    PyObject* decoded = PyUnicode_DecodeUTF8(text, size, "strict");
    if (!decoded) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
}

// A PNG's (dpi, width, height, background, bands) as emfsrc_options holds them (0: no width or
// height), checked by the package.
using CanvasChoice = std::tuple<double, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;

emfsrc_options optionsOf(std::uint32_t format, bool baseObjects, bool emfplus, const CanvasChoice& canvas) {
    emfsrc_options options;
    emfsrc_options_init(&options);
    options.format = format;
    options.base_objects = baseObjects ? 1 : 0;
    options.emfplus = emfplus ? 1 : 0;
    std::tie(options.dpi, options.width, options.height, options.background, options.bands) = canvas;
    return options;
}

// (status, message, document or None, frame, width_mm, height_mm, not_drawn, failed, ended_early)
py::tuple convert(const py::object& data, std::uint32_t format, bool baseObjects, bool emfplus,
                  const CanvasChoice& canvas) {
    const HeldBytes bytes(data);
    const emfsrc_options options = optionsOf(format, baseObjects, emfplus, canvas);
    ResultOwner owner;
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        status = emfsrc_convert(bytes.data(), bytes.size(), &options, &owner.result);
    }
    const emfsrc_result& r = owner.result;
    if (status >= 0 && !r.data) throw std::runtime_error("the converter returned no document");
    return py::make_tuple(status, py::str(r.message), status >= 0 ? documentOf(r, format) : py::none(),
                          py::make_tuple(r.frame[0], r.frame[1], r.frame[2], r.frame[3]), r.width_mm,
                          r.height_mm, countsByName(r.not_drawn, r.not_drawn_count),
                          countsByName(r.failed, r.failed_count), r.ended_early != 0);
}

// What a host, and the hosts of a PNG's other bands, hold after the same conversion on them: ""
// when they hold nothing. The package's tests check it after the conversions they compare, as the
// library's own tests do.
std::string accountingAfter(const py::object& data, std::uint32_t format, bool baseObjects, bool emfplus,
                            const CanvasChoice& canvas) {
    const HeldBytes bytes(data);
    const emfsrc_options options = optionsOf(format, baseObjects, emfplus, canvas);
    if (options.format > EMFSRC_FORMAT_PDF) throw py::value_error("no such format");
    py::gil_scoped_release unlocked;
    emfsrc::StandaloneHost host;
    std::list<emfsrc::StandaloneHost> bandHosts;
    {
        ResultOwner owner;
        emfsrc::convertBytes(host, static_cast<const emfsrc::u8*>(bytes.data()), bytes.size(), options, &owner.result,
                             nullptr, nullptr, &bandHosts);
    }
    std::string held = host.clean() ? std::string() : host.accountingReport();
    for (const emfsrc::StandaloneHost& band : bandHosts) {
        if (!band.clean()) held += "band: " + band.accountingReport();
    }
    return held;
}

// The pixels of the PNG convert would paint with these options, from the header alone, as the
// converter sizes it before painting: an image library needs the size when it opens a file, long
// before it asks for the pixels. Sets *message and returns a negative status when there is none.
int readPngSize(emfsrc::StandaloneHost& host, const HeldBytes& bytes, bool baseObjects, bool emfplus,
                const CanvasChoice& choice, std::uint32_t* width, std::uint32_t* height, std::string* message) {
    std::unique_ptr<emfsrc::Reader> reader =
        emfsrc::Reader::openView(host, static_cast<const emfsrc::u8*>(bytes.data()), bytes.size(), nullptr);
    if (!reader) {
        *message = "not an EMF file";
        return EMFSRC_ERROR_NOT_EMF;
    }
    reader->extend(emfsrc::conversionExtensions(baseObjects, emfplus));
#if EMFSRC_HAVE_CANVAS
    emfsrc::canvas::CanvasOptions canvas;
    std::tie(canvas.dpi, canvas.width, canvas.height, std::ignore, std::ignore) = choice;
    try {
        const emfsrc::canvas::CanvasSize size =
            emfsrc::canvas::canvasSizeFor(emfsrc::paint::pageBoxOf(reader->params()), canvas);
        *width = size.width;
        *height = size.height;
        return EMFSRC_OK;
    } catch (const emfsrc::canvas::CanvasError& e) {
        *message = e.what();
        return EMFSRC_ERROR_FAILED;
    }
#else
    (void)choice, (void)width, (void)height;
    *message = "this build of emfsrc has no PNG or PDF output";
    return EMFSRC_ERROR_FAILED;
#endif
}

// (status, message, width, height)
py::tuple pngSize(const py::object& data, bool baseObjects, bool emfplus, const CanvasChoice& canvas) {
    const HeldBytes bytes(data);
    std::uint32_t width = 0, height = 0;
    std::string message;
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        emfsrc::StandaloneHost host;
        status = readPngSize(host, bytes, baseObjects, emfplus, canvas, &width, &height, &message);
    }
    return py::make_tuple(status, message, width, height);
}

// What a host holds after pngSize's reading on it: "" when it holds nothing.
std::string sizeAccountingAfter(const py::object& data, bool baseObjects, bool emfplus, const CanvasChoice& canvas) {
    const HeldBytes bytes(data);
    py::gil_scoped_release unlocked;
    emfsrc::StandaloneHost host;
    std::uint32_t width = 0, height = 0;
    std::string message;
    readPngSize(host, bytes, baseObjects, emfplus, canvas, &width, &height, &message);
    return host.clean() ? std::string() : host.accountingReport();
}

}  // namespace

PYBIND11_MODULE(_emfsrc, m) {
    m.doc() = "emfsrc's converter library: emfsrc_convert from a metafile's bytes to a document.";
    m.def("convert", &convert, py::arg("data"), py::arg("format"), py::arg("base_objects"), py::arg("emfplus"),
          py::arg("canvas"),
          "Converts the bytes of `data`; returns (status, message, document or None, frame, width_mm, "
          "height_mm, not_drawn, failed, ended_early).");
    m.def("accounting_after", &accountingAfter, py::arg("data"), py::arg("format"), py::arg("base_objects"),
          py::arg("emfplus"), py::arg("canvas"),
          "Converts as convert does on a host of its own; returns what the host still holds after, \"\" "
          "when nothing.");
    m.def("png_size", &pngSize, py::arg("data"), py::arg("base_objects"), py::arg("emfplus"), py::arg("canvas"),
          "The (status, message, width, height) of the PNG convert would paint, from the header alone.");
    m.def("size_accounting_after", &sizeAccountingAfter, py::arg("data"), py::arg("base_objects"), py::arg("emfplus"),
          py::arg("canvas"), "Reads as png_size does on a host of its own; returns what the host still holds after.");
    m.def("version", &emfsrc_version, "The converter library's version, MAJOR.MINOR.PATCH.");
    m.attr("FORMAT_SVG") = static_cast<int>(EMFSRC_FORMAT_SVG);
    m.attr("FORMAT_SVGZ") = static_cast<int>(EMFSRC_FORMAT_SVGZ);
    m.attr("FORMAT_JSON") = static_cast<int>(EMFSRC_FORMAT_JSON);
    m.attr("FORMAT_INFO_JSON") = static_cast<int>(EMFSRC_FORMAT_INFO_JSON);
    m.attr("FORMAT_PNG") = static_cast<int>(EMFSRC_FORMAT_PNG);
    m.attr("FORMAT_PDF") = static_cast<int>(EMFSRC_FORMAT_PDF);
    m.attr("BACKGROUND_TRANSPARENT") = py::int_(EMFSRC_BACKGROUND_TRANSPARENT);
    m.attr("BANDS_AUTO") = py::int_(EMFSRC_BANDS_AUTO);
    m.attr("OK") = static_cast<int>(EMFSRC_OK);
    m.attr("PARTIAL") = static_cast<int>(EMFSRC_PARTIAL);
    m.attr("ERROR_ARGUMENT") = static_cast<int>(EMFSRC_ERROR_ARGUMENT);
    m.attr("ERROR_NOT_EMF") = static_cast<int>(EMFSRC_ERROR_NOT_EMF);
    m.attr("ERROR_MEMORY") = static_cast<int>(EMFSRC_ERROR_MEMORY);
    m.attr("ERROR_FAILED") = static_cast<int>(EMFSRC_ERROR_FAILED);
}
