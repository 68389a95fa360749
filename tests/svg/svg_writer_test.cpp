// The SVG writer on hand-made object streams: document frame, attributes, definitions, clips, text, images.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "standalone/host.h"
#include "svg/svg_writer.h"
#include "tests/svg/styled_elements.h"
#include "tests/svg/xml_check.h"

namespace emfsrc {
namespace {

// The default page is 672 x 950 units on 210 x 297 mm of paper (8.2677 and 11.6929 inches). Tests
// that call render() without parameters therefore meet 950 again in the root group's flip and as
// the y origin of pattern definitions.
SourceParams pageParams(Rect frame = {0, 0, 672, 950}, double widthInches = 8.26771653543307,
                        double heightInches = 11.692913385826772) {
    SourceParams params{};
    params.pageFrame = frame;
    params.pageWidthInches = widthInches;
    params.pageHeightInches = heightInches;
    return params;
}

// The search moves on by one character after a hit, so overlapping matches would each count; the
// strings counted in this file cannot overlap themselves.
std::size_t countOf(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The first element in the document that starts with `start`, up to its closing '>'.
std::string elementStarting(const std::string& svg, const std::string& start, std::size_t nth = 0) {
    // nth counts from zero. The loop steps from hit to hit until nth is used up, and running out
    // of hits gives an empty string, which makes the caller's find fail instead of reading a wrong
    // element.
    std::size_t at = svg.find(start);
    for (; at != std::string::npos && nth > 0; --nth) at = svg.find(start, at + 1);
    if (at == std::string::npos) return "";
    return svg.substr(at, svg.find('>', at) - at + 1);
}

// The document's tags one a line, each figure with the attributes it is drawn with, whether it
// carries them itself or shares them with its neighbours in a style group.
std::string drawnStyles(const std::string& svg) {
    std::string out;
    // A start of "<" matches every tag, closing tags included. Style groups are left out of the
    // list and their attributes are put into the self-closing figures inside them, so a count of
    // an attribute here is a count of figures, not of groups.
    for (const std::string& tag : test::styledElements(svg, "<")) out += tag + "\n";
    return out;
}

// A row source for hand-made bitmaps: the rows it hands out in order, and how often it was called.
struct FakeRows {
    // Each row must hold at least bytesPerRow bytes, because the row function copies that many
    // whatever the row's own size.
    std::vector<std::vector<u8>> rows;
    std::size_t next = 0;
    int calls = 0;
    i32 overstate = 0;  // added to the rows it says are still to come
};

// Copies the next row and returns how many are still to come, so two rows answer 1, then 0, and a
// further call gets -1 with the buffer untouched. overstate is added to the promise only: one row
// with overstate 1 answers 1 and then -1. Calls are counted even when nothing is delivered, which
// lets a test prove that the writer stopped asking or never asked.
i32 fakeRowFunction(GoBitmapFields* bitmap, u8* buffer) {
    // The bitmap's descriptor must point to a FakeRows that lives until render() has returned; the
    // tests declare it outside the stream's block.
    auto* fake = static_cast<FakeRows*>(bitmap->descriptor);
    ++fake->calls;
    if (fake->next >= fake->rows.size()) return -1;
    std::memcpy(buffer, fake->rows[fake->next].data(), bitmap->bytesPerRow);
    ++fake->next;
    return static_cast<i32>(fake->rows.size() - fake->next) + fake->overstate;
}

// Sets an object's payload, leaving the host's bytes in front of it alone.
template <typename T>
void setPayload(T* object, const T& value) {
    // T must start with its GraphicObject part, and the copy begins right behind it. That is why
    // callers write {} as the first initialiser: it fills the header of the temporary value, which
    // is never copied.
    std::memcpy(reinterpret_cast<u8*>(object) + sizeof(GraphicObject),
                reinterpret_cast<const u8*>(&value) + sizeof(GraphicObject), sizeof(T) - sizeof(GraphicObject));
}

// A stream of objects made through the host, written to SVG, destroyed at the end.
class ObjectStream {
public:
    // Keeps only the host's service table, so the host has to outlive the stream.
    explicit ObjectStream(StandaloneHost& host) : hs_(host.services()) {}
    // Only the objects themselves are destroyed here. Point lists, colour tables, fonts and nested
    // rectangles hang on them and have to go with them, which the host.clean() checks after each
    // stream confirm.
    ~ObjectStream() {
        for (GraphicObject* object : objects_) hs_->destroyObject(hs_, object);
    }

    // The object is recorded before the caller fills it in, so it is destroyed whatever happens
    // next. The order of add() calls is the order in which render() hands objects to the writer,
    // and fields may still be changed through the returned pointer until then.
    template <typename T>
    T* add(u32 type) {
        GraphicObject* object = hs_->createObject(hs_, type);
        objects_.push_back(object);
        return payloadAs<T>(object);
    }

    GoLineAttr* lineAttr(u32 style, i32 width, Rgb colour) {
        auto* a = add<GoLineAttr>(GO_LINE_ATTR);
        a->style = style;
        a->width = width;
        a->colour = colour;
        return a;
    }
    // An outline style and width are always filled in, but they take effect only when outlined is
    // set. A test that wants a different outline changes the returned object before rendering.
    GoFillAttr* fillAttr(u32 fillCode, Rgb fill, Rgb background = {255, 255, 255}, u32 backgroundFlag = 0,
                         u32 outlined = 0) {
        auto* a = add<GoFillAttr>(GO_FILL_ATTR);
        a->outlineStyle = kLineSolid;
        a->outlineWidth = 1;
        a->outlined = outlined;
        a->fillCode = fillCode;
        a->fillColour = fill;
        a->backgroundColour = background;
        a->backgroundFlag = backgroundFlag;
        return a;
    }
    void polyline(std::initializer_list<Point> points) {
        // The list is created at exactly the number of points copied into it, and the polyline
        // then holds it.
        PointList* list = hs_->createPointList(hs_, static_cast<u32>(points.size()));
        std::copy(points.begin(), points.end(), pointsOf(list));
        add<GoPolyline>(GO_POLYLINE)->points = list;
    }
    void rect(i32 l, i32 t, i32 r, i32 b) { add<GoRect>(GO_RECT)->rect = Rect{l, t, r, b}; }
    // The nested rectangle is deliberately not recorded in objects_: it belongs to the clip
    // object, and listing it as well would destroy it twice. When the clip is switched off, r is
    // ignored and no rectangle is made.
    void clip(bool on, Rect r = {}) {
        auto* c = add<GoClip>(GO_CLIP);
        c->clipOn = on ? 1 : 0;
        if (on) {
            c->rect = payloadAs<GoRect>(hs_->createObject(hs_, GO_RECT));
            c->rect->rect = r;
        }
    }
    GoTextAttr* textAttr(const char* face, u32 family) {
        auto* a = add<GoTextAttr>(GO_TEXT_ATTR);
        a->colour = Rgb{0, 0, 128};
        a->height = 20;
        a->horizontalAlign = 1;
        a->verticalAlign = 4;
        a->font = static_cast<FontDescription*>(hs_->allocateZeroed(hs_, 1, sizeof(FontDescription)));
        // Copying at most one byte less than the field, into zeroed memory, leaves a terminating
        // zero even for a name that fills it.
        std::strncpy(a->font->faceName, face, sizeof a->font->faceName - 1);
        a->font->family = family;
        return a;
    }
    void text(i32 x, i32 y, const std::string& bytes, u32 charset) {
        auto* t = add<GoText>(GO_TEXT);
        t->one = 1;
        t->position = t->positionAgain = Point{x, y};
        // One extra byte holds the terminating zero, but byteLength leaves it out. The length is
        // what counts, since two-byte text has zero bytes inside it.
        t->characters = static_cast<char*>(hs_->allocate(hs_, static_cast<u32>(bytes.size() + 1)));
        std::memcpy(t->characters, bytes.data(), bytes.size());
        t->characters[bytes.size()] = 0;
        t->byteLength = static_cast<u32>(bytes.size());
        t->charset = charset;
    }
    // The table is not recorded in objects_; the caller must attach it to a bitmap, which then
    // carries it to its end.
    ColourTable* colourTable(const std::vector<Rgb>& colours) {
        ColourTable* table = hs_->createColourTable(hs_, static_cast<i32>(colours.size()));
        std::copy(colours.begin(), colours.end(), entriesOf(table));
        return table;
    }

    // Each call runs a new writer over the same objects, so definition numbers start again and a
    // stream can be rendered twice. That does not hold for a bitmap fed by FakeRows: its position
    // is not set back, so a second rendering would get no rows.
    std::string render(const SourceParams& params = pageParams()) const {
        std::ostringstream out;
        SvgWriter writer(out, params);
        for (const GraphicObject* object : objects_) writer.write(object);
        writer.finish();
        return out.str();
    }

    // Public so that tests can create the nested blocks for which the helpers above have no
    // function.
    HostServices* hs_;

private:
    std::vector<GraphicObject*> objects_;
};

// Decodes the first PNG data URI after `from` in the document into RGBA rows, top row first.
struct Decoded {
    // Stays false when there is no data URI, when the PNG header cannot be read or when decoding
    // fails, so tests assert it before they look at pixels.
    bool ok = false;
    std::uint32_t width = 0, height = 0;
    std::vector<u8> rgba;
    // There is no range check; x and y must lie inside width and height. Four bytes a pixel, so in
    // a picture 3 wide, pixel (1, 1) starts at byte (3 + 1) * 4 = 16.
    const u8* pixel(std::uint32_t x, std::uint32_t y) const { return &rgba[(y * width + x) * 4]; }
};

// Passing the position of an element as from picks the image inside it, as the pattern test does
// to reach the mask.
Decoded decodePngUri(const std::string& svg, std::size_t from = 0) {
    Decoded d;
    const std::string prefix = "data:image/png;base64,";
    std::size_t at = svg.find(prefix, from);
    if (at == std::string::npos) return d;
    at += prefix.size();
    std::string b64 = svg.substr(at, svg.find('"', at) - at);
    std::vector<u8> bytes;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : b64) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(alphabet, c);
        if (c == '=' || !p) break;
        // Each character adds six bits, and a byte is taken off the top as soon as eight are
        // there. For "TW" the values 19 and 22 make 19 * 64 + 22 = 1238 in twelve bits; shifting
        // right by the four left over gives 77, the letter M. Bits already used stay in the
        // buffer, but the cast to u8 drops them.
        buffer = (buffer << 6) | unsigned(p - alphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<u8>(buffer >> bits));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return d;
    image.format = PNG_FORMAT_RGBA;
    d.width = image.width;
    d.height = image.height;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    d.ok = png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr) != 0;
    return d;
}

// The flip maps y to top + bottom - y, so its last number is the sum of the box's two y edges: 20
// + -30 = -10 in the third case, and 5 + 6 = 11 for the empty frame, whose box is made one unit
// wide and high.
TEST(SvgWriter, HeadCarriesFrameFlipAndPageSize) {
    struct Case {
        Rect frame;
        double widthInches, heightInches;
        const char* viewBox;
        const char* flip;
        const char* size;
    };
    // Sizes are inches times 25.4. With no usable width, 100 units on 2 inches give 50 units an
    // inch, so 200 units become 4 inches or 101.6 mm. With neither side usable, 96 units make one
    // inch, and the single unit of the empty frame is 0.265 mm.
    const Case cases[] = {
        {{0, 0, 672, 950}, 8.26771653543307, 11.692913385826772, "viewBox=\"0 0 672 950\"",
         "matrix(1 0 0 -1 0 950)", "width=\"210mm\" height=\"297mm\""},
        // Corners in any order give the same box.
        {{672, 950, 0, 0}, -8.26771653543307, -11.692913385826772, "viewBox=\"0 0 672 950\"",
         "matrix(1 0 0 -1 0 950)", "width=\"210mm\" height=\"297mm\""},
        {{-10, 20, 90, -30}, 1, 0.5, "viewBox=\"-10 -30 100 50\"", "matrix(1 0 0 -1 0 -10)",
         "width=\"25.4mm\" height=\"12.7mm\""},
        // Unusable sizes: the other side's scale, or 96 units an inch.
        {{0, 0, 200, 100}, 0, 2, "viewBox=\"0 0 200 100\"", "matrix(1 0 0 -1 0 100)",
         "width=\"101.6mm\" height=\"50.8mm\""},
        {{0, 0, 96, 192}, NAN, INFINITY, "viewBox=\"0 0 96 192\"", "matrix(1 0 0 -1 0 192)",
         "width=\"25.4mm\" height=\"50.8mm\""},
        // An empty frame still gets a box that shows something.
        {{5, 5, 5, 5}, 0, 0, "viewBox=\"5 5 1 1\"", "matrix(1 0 0 -1 0 11)", "width=\"0.265mm\""},
    };
    for (const Case& c : cases) {
        StandaloneHost host;
        // The stream is a temporary and is gone at the end of this statement, so the accounting
        // below is taken after its destruction. It holds no objects: only the frame of the
        // document is under test.
        std::string svg = ObjectStream(host).render(pageParams(c.frame, c.widthInches, c.heightInches));
        EXPECT_NE(svg.find(c.viewBox), std::string::npos) << svg;
        EXPECT_NE(svg.find(c.flip), std::string::npos) << svg;
        EXPECT_NE(svg.find(c.size), std::string::npos) << svg;
        EXPECT_EQ(test::xmlProblem(svg), "");
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(SvgWriter, EachFigureGetsTheAttributesInForce) {
    StandaloneHost host;
    // Declared outside the block because the stream must be destroyed before host.clean() is
    // asked, while the text is still needed afterwards. The other tests are built the same way.
    std::string svg;
    {
        ObjectStream s(host);
        s.polyline({{0, 0}, {10, 10}});  // before any attribute object: the default black pen
        s.lineAttr(kLineDash, 3, {255, 0, 0});
        s.polyline({{1, 1}, {2, 2}});
        s.lineAttr(kLineNone, 1, {0, 0, 0});
        s.polyline({{3, 3}, {4, 4}});
        s.lineAttr(kLineDot, 0, {0, 255, 0});
        s.polyline({{5, 5}, {6, 6}});
        s.fillAttr(kFillSolid, {0, 0, 255});
        // The corners come in reverse order; the writer has to sort them into x = 0, y = 0, width
        // 10 and height 20.
        s.rect(10, 20, 0, 0);
        auto* outlined = s.fillAttr(kFillNone, {0, 0, 0}, {255, 255, 255}, 0, 1);
        outlined->outlineStyle = kLineDashDot;
        outlined->outlineWidth = 2;
        outlined->outlineColour = {1, 2, 3};
        s.rect(0, 0, 5, 5);
        s.polyline({{7, 7}, {8, 8}});  // the line attributes are untouched by a fill attribute
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    struct Expected {
        const char* element;
        std::size_t nth;
        const char* attributes;
    };
    // Dash lengths are multiples of the pen width: a dash is 6 and 2 widths, so 18 6 at width 3,
    // and a dash-dot is 6, 2, 1 and 2 widths, so 12 4 2 4 at width 2. The last entry shows that
    // the green pen survived two fill attributes.
    const Expected expected[] = {
        {"<polyline", 0, "fill=\"none\" stroke=\"#000000\" stroke-width=\"1\""},
        {"<polyline", 1, "stroke=\"#ff0000\" stroke-width=\"3\" stroke-dasharray=\"18 6\""},
        {"<polyline", 2, "stroke=\"none\""},
        // Width 0 is drawn one unit wide; the dots scale with that width.
        {"<polyline", 3, "stroke-width=\"1\" stroke-dasharray=\"1 1\""},
        // The first rectangle is normalised and not outlined.
        {"<rect", 0, "x=\"0\" y=\"0\" width=\"10\" height=\"20\" fill=\"#0000ff\" stroke=\"none\""},
        {"<rect", 1, "fill=\"none\" stroke=\"#010203\" stroke-width=\"2\" stroke-dasharray=\"12 4 2 4\""},
        {"<polyline", 4, "stroke=\"#00ff00\""},
    };
    for (const Expected& e : expected) {
        // No two neighbouring figures in this stream have the same style, so each one carries its
        // own attributes and needs no lookup through a style group.
        std::string element = elementStarting(svg, e.element, e.nth);
        EXPECT_NE(element.find(e.attributes), std::string::npos) << e.element << " #" << e.nth << ": " << element;
    }
    EXPECT_NE(svg.find("fill-rule=\"evenodd\""), std::string::npos);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, HatchDefinitionsAreWrittenOncePerLook) {
    StandaloneHost host;
    std::string svg;
    {
        ObjectStream s(host);
        s.fillAttr(kFillHatchCross, {255, 0, 0});
        s.rect(0, 0, 10, 10);
        s.rect(20, 20, 30, 30);
        s.fillAttr(kFillSolid, {0, 0, 0});
        s.rect(0, 0, 1, 1);
        s.fillAttr(kFillHatchCross, {255, 0, 0});  // the same look again: no new definition
        s.rect(0, 0, 2, 2);
        s.fillAttr(kFillHatchCross, {255, 0, 0}, {0, 255, 0}, 1);  // opaque background: a new one
        s.rect(0, 0, 3, 3);
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    EXPECT_EQ(countOf(svg, "<pattern "), 2u) << svg;
    // The first two rectangles share a group, so the raw text names the fill fewer times than it
    // is used. The three uses are those two and the rectangle drawn after the solid fill.
    EXPECT_EQ(countOf(drawnStyles(svg), "fill=\"url(#hatch1)\""), 3u);
    EXPECT_EQ(countOf(drawnStyles(svg), "fill=\"url(#hatch2)\""), 1u);
    // The definition comes before its first use; only the opaque one paints a background.
    EXPECT_LT(svg.find("id=\"hatch1\""), svg.find("url(#hatch1)"));
    std::string second = svg.substr(svg.find("id=\"hatch2\""));
    // The text is cut at the first closing tag, so that a colour found later in the document
    // cannot satisfy the check.
    EXPECT_NE(second.substr(0, second.find("</pattern>")).find("fill=\"#00ff00\""), std::string::npos);
    std::string first = svg.substr(svg.find("id=\"hatch1\""));
    EXPECT_EQ(first.substr(0, first.find("</pattern>")).find("<rect"), std::string::npos);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, ClipGroupsStayBalanced) {
    StandaloneHost host;
    std::string svg;
    {
        ObjectStream s(host);
        // Left and right, and top and bottom, are swapped on purpose; the definition must come out
        // as 10 wide and 30 high from (0, 20).
        s.clip(true, {10, 50, 0, 20});
        s.rect(0, 0, 100, 100);
        s.clip(true, {1, 2, 3, 4});  // replaces the first clip
        s.rect(0, 0, 100, 100);
        s.clip(false);
        s.rect(0, 0, 100, 100);
        s.clip(true, {0, 0, 5, 5});  // left open: finish closes it
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    EXPECT_EQ(countOf(svg, "<clipPath "), 3u);
    // A group can hold only one clip, so each clip that is switched on opens its own; a leftover
    // or missing closing tag would show up in the XML check above.
    EXPECT_EQ(countOf(svg, "<g clip-path="), 3u);
    EXPECT_NE(svg.find("<clipPath id=\"clip1\"><rect x=\"0\" y=\"20\" width=\"10\" height=\"30\"/>"),
              std::string::npos)
        << svg;
    // The third rectangle is outside every clip group: right after the first group was closed.
    std::size_t third = svg.find("<rect", svg.find("<g clip-path=\"url(#clip2)\">") + 30);
    third = svg.find("<rect", third + 1);
    EXPECT_EQ(svg.rfind("</g>", third) > svg.find("url(#clip2)"), true);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, TextIsEscapedDecodedAndTurnedUpright) {
    StandaloneHost host;
    std::string svg;
    {
        ObjectStream s(host);
        GoTextAttr* attr = s.textAttr("Times New Roman", 1);
        attr->escapement = 900;
        attr->horizontalAlign = 3;
        attr->font->bold = 1;
        s.text(100, 200, "a<b & \"c\">\x80", 0);
        GoTextAttr* second = s.textAttr("Cour'ier", 3);
        // Top alignment moves the baseline by 0.9 of the text height, so a height of 20 gives the
        // expected y of 18.
        second->verticalAlign = 1;
        second->horizontalAlign = 2;
        second->font->italic = 1;
        second->font->underline = 1;
        // U+00E9, U+1F600 as a surrogate pair, a lone surrogate.
        s.text(5, 6, std::string("\xE9\x00\x3D\xD8\x00\xDE\x00\xD8", 8), 51);
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    // Takes the tag together with its content, so the attributes and the escaped characters can be
    // checked in one string.
    std::string first = svg.substr(svg.find("<text"), svg.find("</text>") - svg.find("<text"));
    // The page's root group turns everything upside down; scale(1 -1) turns the letters back, and
    // the rotation of 90 degrees comes from the 900 tenths set above.
    EXPECT_NE(first.find("transform=\"translate(100 200) rotate(90) scale(1 -1)\""), std::string::npos) << first;
    EXPECT_NE(first.find("font-size=\"20\" font-family=\"'Times New Roman', serif\" font-weight=\"bold\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("fill=\"#000080\" text-anchor=\"middle\""), std::string::npos);
    EXPECT_NE(first.find(">a&lt;b &amp; &quot;c&quot;&gt;\xE2\x82\xAC"), std::string::npos) << first;

    std::size_t at = svg.find("<text", svg.find("</text>"));
    std::string second = svg.substr(at, svg.find("</text>", at) - at);
    // Top alignment moves the baseline below the reference point in the upright text space.
    EXPECT_NE(second.find("x=\"0\" y=\"18\" transform=\"translate(5 6) scale(1 -1)\""), std::string::npos)
        << second;
    // The apostrophe in the face name would end the quoted family name early, so it is dropped:
    // Cour'ier is written as 'Courier'.
    EXPECT_NE(second.find("font-family=\"'Courier', monospace\" font-style=\"italic\" text-decoration=\"underline\""),
              std::string::npos)
        << second;
    EXPECT_NE(second.find("text-anchor=\"end\""), std::string::npos);
    // The bytes are little-endian pairs: E9 00 is U+00E9, 3D D8 00 DE is the surrogate pair for
    // U+1F600, and the last 00 D8 has no partner and becomes U+FFFD. The string was given an
    // explicit length of 8 because it contains zeros.
    EXPECT_NE(second.find(">\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD"), std::string::npos) << second;
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Only the direction of each ray matters: (150, 100) lies 50 to the right of the centre and yields
// (110, 100) on the circle. With the y axis pointing up, a sweep flag of 1 runs counter-clockwise
// on the page.
TEST(SvgWriter, ArcsRunCounterClockwiseFromStartRayToEndRay) {
    struct Case {
        Point start, end;
        const char* d;
    };
    // A circle of radius 10 around (100, 100); the ray points need not lie on it.
    const Case cases[] = {
        {{150, 100}, {100, 130}, "M 110 100 A 10 10 0 0 1 100 110"},
        {{100, 130}, {150, 100}, "M 100 110 A 10 10 0 1 1 110 100"},
        {{150, 100}, {120, 100}, "M 110 100 A 10 10 0 0 1 90 100 A 10 10 0 0 1 110 100"},
    };
    // The second case swaps the rays of the first, which leaves 270 degrees and sets the large-arc
    // flag. In the third, both rays point the same way and mean a full turn; SVG draws nothing for
    // an arc that ends where it starts, so two half circles are written.
    for (const Case& c : cases) {
        StandaloneHost host;
        std::string svg;
        {
            ObjectStream s(host);
            auto* arc = s.add<GoCircleArc>(GO_CIRCLE_ARC);
            arc->arc = CircularArcParams{1, {100, 100}, c.start, c.end, 10};
            svg = s.render();
        }
        EXPECT_NE(svg.find(std::string("<path d=\"") + c.d + "\" fill=\"none\""), std::string::npos) << svg;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(SvgWriter, ClosedArcsAndBoxShapes) {
    StandaloneHost host;
    std::string svg;
    {
        ObjectStream s(host);
        s.fillAttr(kFillSolid, {9, 9, 9});
        auto* pie = s.add<GoCircleClosedArc>(GO_CIRCLE_CLOSED_ARC);
        // The pie's ray points are offsets from its centre, while the chord's below are points on
        // the page. Both describe the same quarter, from (110, 100) to (100, 110), and the paths
        // differ only in that the pie goes through the centre.
        setPayload(pie, GoCircleClosedArc{{}, 1, kClosurePie, {100, 100}, {5, 0}, {0, 5}, 10});
        auto* chord = s.add<GoCircleClosedArc>(GO_CIRCLE_CLOSED_ARC);
        setPayload(chord, GoCircleClosedArc{{}, 1, kClosureChord, {100, 100}, {105, 100}, {100, 105}, 10});
        auto* ellipsePie = s.add<GoEllipseClosedArc>(GO_ELLIPSE_CLOSED_ARC);
        // After the centre come the ends of the two half axes, 20 and 10 long, then the ray
        // points. Straight down and straight right meet the ellipse at (0, -10) and (20, 0).
        setPayload(ellipsePie, GoEllipseClosedArc{{}, kClosurePie, {0, 0}, {20, 0}, {0, 10}, {0, -50}, {50, 0}});
        auto* ellipse = s.add<GoEllipse>(GO_ELLIPSE);
        // The radii are the distances from the centre to the two axis points: 80 - 50 = 30 and 70
        // - 60 = 10.
        setPayload(ellipse, GoEllipse{{}, {50, 60}, {80, 60}, {50, 70}});
        auto* circle = s.add<GoCircle>(GO_CIRCLE);
        setPayload(circle, GoCircle{{}, {7, 8}, 9});
        auto* round = s.add<GoRoundRect>(GO_ROUNDRECT);
        // The corner sizes are full widths and heights of the rounding ellipse, so 10 and 6 become
        // radii of 5 and 3; the box's corners are sorted as for a plain rectangle.
        setPayload(round, GoRoundRect{{}, {40, 30, 0, 0}, 10, 6});
        auto* arc = s.add<GoEllipseArc>(GO_ELLIPSE_ARC);
        arc->arc = EllipticalArcParams{{0, 0}, {20, 0}, {0, 10}, {1, 0}, {0, 1}};
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    // The closed shapes share one style group, so the fill is looked up in the list with the
    // attributes put back. The checks that follow look at geometry, and the open arc at the end
    // must stay unfilled.
    EXPECT_NE(drawnStyles(svg).find("<path d=\"M 100 100 L 110 100 A 10 10 0 0 1 100 110 Z\" fill=\"#090909\""),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<path d=\"M 110 100 A 10 10 0 0 1 100 110 Z\""), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 0 0 L 0 -10 A 20 10 0 0 1 20 0 Z\""), std::string::npos);
    EXPECT_NE(svg.find("<ellipse cx=\"50\" cy=\"60\" rx=\"30\" ry=\"10\""), std::string::npos);
    EXPECT_NE(svg.find("<circle cx=\"7\" cy=\"8\" r=\"9\""), std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"40\" height=\"30\" rx=\"5\" ry=\"3\""), std::string::npos);
    EXPECT_NE(svg.find("<path d=\"M 20 0 A 20 10 0 0 1 0 10\" fill=\"none\""), std::string::npos);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, BitmapRowsArePulledOnArrivalAndPlacedUpright) {
    for (u32 rowOrder : {kRowOrderBottomUp, kRowOrderTopDown}) {
        StandaloneHost host;
        FakeRows rows;
        // Delivered rows: red, green, blue pixels in the first, then white, black, grey.
        rows.rows = {{255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 255, 255, 0, 0, 0, 128, 128, 128}};
        std::string svg;
        {
            ObjectStream s(host);
            auto* b = s.add<GoBitmap>(GO_BITMAP);
            b->bitmap = GoBitmapFields{};
            b->bitmap.minX = 10, b->bitmap.minY = 20, b->bitmap.maxX = 40, b->bitmap.maxY = 40;
            b->bitmap.width = 3, b->bitmap.height = 2, b->bitmap.bitsPerPixel = 24;
            // Three pixels of three bytes fill the row exactly, so there is no padding at its end.
            b->bitmap.bytesPerRow = 9, b->bitmap.rowOrder = rowOrder, b->bitmap.pixelKind = kPixelKindRgb;
            b->bitmap.rowFunction = fakeRowFunction;
            b->bitmap.descriptor = &rows;
            svg = s.render();
        }
        EXPECT_EQ(test::xmlProblem(svg), "");
        // Both rows have been taken from the source by the time rendering is over.
        EXPECT_EQ(rows.next, 2u);
        // The root group's flip already puts the first PNG row at the lowest y, which suits
        // bottom-up delivery. Top-down rows need a second flip inside the rectangle, mapping y to
        // 20 + 40 - y, hence the 60 expected below.
        std::string image = elementStarting(svg, "<image");
        EXPECT_NE(image.find("x=\"10\" y=\"20\" width=\"30\" height=\"20\" preserveAspectRatio=\"none\""),
                  std::string::npos);
        // The PNG keeps delivery order; a top-down bitmap is turned over inside its rectangle.
        EXPECT_EQ(image.find("transform=\"matrix(1 0 0 -1 0 60)\"") != std::string::npos,
                  rowOrder == kRowOrderTopDown)
            << image;
        // Either row order must give the same PNG: the first delivered row is row 0, with red at
        // the left and blue at the right, and the grey pixel ends row 1.
        Decoded png = decodePngUri(svg);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, 3u);
        EXPECT_EQ(png.height, 2u);
        EXPECT_EQ(png.pixel(0, 0)[0], 255);
        EXPECT_EQ(png.pixel(2, 0)[2], 255);
        EXPECT_EQ(png.pixel(2, 1)[1], 128);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(SvgWriter, ShortRowSupplyAndIndexedColours) {
    StandaloneHost host;
    FakeRows rows;
    rows.rows = {{0x12}};  // one row of a two-row 4-bit bitmap: indices 1, 2
    rows.overstate = 1;    // it promises a second row and then delivers none
    std::string svg;
    {
        ObjectStream s(host);
        auto* b = s.add<GoBitmap>(GO_BITMAP);
        b->bitmap.maxX = 2, b->bitmap.maxY = 2;
        b->bitmap.width = 2, b->bitmap.height = 2, b->bitmap.bitsPerPixel = 4;
        b->bitmap.bytesPerRow = 1, b->bitmap.pixelKind = kPixelKindIndexed;
        // The high half of a byte is the left pixel, so 0x12 means entry 1 and then entry 2, and
        // the checks look for red 10 and blue 60. Entry 0 is black, which is what the missing row
        // must show.
        b->bitmap.colours = s.colourTable({{0, 0, 0}, {10, 20, 30}, {40, 50, 60}});
        b->bitmap.rowFunction = fakeRowFunction;
        b->bitmap.descriptor = &rows;
        svg = s.render();
    }
    Decoded png = decodePngUri(svg);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.pixel(0, 0)[0], 10);
    EXPECT_EQ(png.pixel(1, 0)[2], 60);
    EXPECT_EQ(png.pixel(0, 1)[0], 0);  // the row that never came stays index 0
    EXPECT_EQ(rows.calls, 2);          // and after the -1 it is not asked again
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, LargeBitmapsDecodeToTheirPixels) {
    // Images from 48 KiB of rows up are encoded with other compression settings than smaller
    // ones; on either side of that size every pixel must come back as it was delivered.
    struct Case {
        i32 width, height;
        u32 bitsPerPixel, pixelKind;
    };
    const Case cases[] = {
        {127, 128, 24, kPixelKindRgb},      // just under 48 KiB of rows
        {128, 128, 24, kPixelKindRgb},      // exactly 48 KiB
        {301, 203, 24, kPixelKindRgb},
        {255, 192, 8, kPixelKindIndexed},   // just under
        {256, 192, 8, kPixelKindIndexed},
        {1023, 97, 4, kPixelKindIndexed},
    };
    std::vector<Rgb> palette;
    // The highest index, 15, gives 240, 120 and 225, so no channel overflows its byte and every
    // entry is different.
    for (int i = 0; i < 16; ++i) palette.push_back({u8(i * 16), u8(255 - i * 9), u8(i * i)});
    // Smooth ramps with some noise over them, so that every filter has work to do.
    auto sample = [](i32 x, i32 y, int channel) {
        // Unsigned arithmetic is needed because the product is meant to wrap around; the shift
        // keeps its top five bits, which adds noise of 0 to 31 to the ramp.
        const u32 ux = u32(x), uy = u32(y);
        return u8((ux * 3 + uy * 5 + u32(channel) * 80 + ((ux * uy * 2654435761u) >> 27)) & 255);
    };
    for (const Case& c : cases) {
        StandaloneHost host;
        FakeRows rows;
        // Bits are rounded up to whole bytes: 1023 pixels of 4 bits are 4092 bits and need 512
        // bytes.
        const u32 rowBytes = (u32(c.width) * c.bitsPerPixel + 7) / 8;
        for (i32 y = 0; y < c.height; ++y) {
            std::vector<u8> row(rowBytes, 0);
            for (i32 x = 0; x < c.width; ++x) {
                if (c.bitsPerPixel == 24) {
                    for (int k = 0; k < 3; ++k) row[std::size_t(x) * 3 + std::size_t(k)] = sample(x, y, k);
                } else if (c.bitsPerPixel == 8) {
                    // The mask keeps the index inside the palette's sixteen entries.
                    row[std::size_t(x)] = sample(x, y, 0) & 15;
                } else {
                    // Even columns go into the high half of a byte and odd ones into the low half.
                    // They are joined with OR, which relies on the row having been filled with
                    // zeros.
                    row[std::size_t(x) / 2] |= u8((sample(x, y, 0) & 15) << (x % 2 == 0 ? 4 : 0));
                }
            }
            rows.rows.push_back(row);
        }
        std::string svg;
        {
            ObjectStream s(host);
            auto* b = s.add<GoBitmap>(GO_BITMAP);
            b->bitmap.maxX = c.width, b->bitmap.maxY = c.height;
            b->bitmap.width = c.width, b->bitmap.height = c.height;
            b->bitmap.bitsPerPixel = c.bitsPerPixel, b->bitmap.bytesPerRow = rowBytes;
            b->bitmap.pixelKind = c.pixelKind;
            if (c.pixelKind == kPixelKindIndexed) b->bitmap.colours = s.colourTable(palette);
            b->bitmap.rowFunction = fakeRowFunction;
            b->bitmap.descriptor = &rows;
            svg = s.render();
        }
        Decoded png = decodePngUri(svg);
        ASSERT_TRUE(png.ok) << c.width << "x" << c.height;
        // The size has to be asserted before the loops, since pixel() would read outside the
        // buffer of a smaller picture.
        ASSERT_EQ(png.width, u32(c.width));
        ASSERT_EQ(png.height, u32(c.height));
        // Differences are counted and reported once; a check for each pixel could print tens of
        // thousands of failures.
        std::size_t wrong = 0;
        for (i32 y = 0; y < c.height; ++y) {
            for (i32 x = 0; x < c.width; ++x) {
                const u8* got = png.pixel(u32(x), u32(y));
                // The wanted colour is computed again from the same formula, with the palette
                // applied for indexed images, so a mistake in packing or unpacking cannot hide.
                // Alpha must be 255 throughout.
                Rgb want = c.bitsPerPixel == 24 ? Rgb{sample(x, y, 0), sample(x, y, 1), sample(x, y, 2)}
                                                : palette[sample(x, y, 0) & 15];
                if (got[0] != want.red || got[1] != want.green || got[2] != want.blue || got[3] != 255) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u) << c.width << "x" << c.height << " at " << c.bitsPerPixel << " bits";
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(SvgWriter, BitmapsThatCannotBeShownAreLeftOutUnread) {
    struct Case {
        i32 width, height;
        u32 bitsPerPixel, pixelKind, bytesPerRow;
        const char* what;
    };
    // Apart from the case named for it, the row lengths agree with the widths: 2000000 / 8 =
    // 250000 and 30000 / 8 = 3750 bytes. This leaves the size itself as the ground for refusal. In
    // the last case two pixels need 6 bytes, but a row claims 1073741824.
    const Case cases[] = {
        {0, 2, 24, kPixelKindRgb, 0, "no width"},
        {2, -1, 24, kPixelKindRgb, 6, "negative height"},
        {2, 2, 16, kPixelKindRgb, 6, "bit count the kind does not have"},
        {2, 2, 8, 9, 2, "unknown pixel kind"},
        {2000000, 1, 1, kPixelKindMonochrome, 250000, "wider than the encoder takes"},
        {30000, 30000, 1, kPixelKindMonochrome, 3750, "more pixels than the writer encodes"},
        {2, 2, 24, kPixelKindRgb, 1u << 30, "rows far longer than the pixels need"},
    };
    for (const Case& c : cases) {
        StandaloneHost host;
        FakeRows rows;
        std::string svg;
        {
            ObjectStream s(host);
            auto* b = s.add<GoBitmap>(GO_BITMAP);
            b->bitmap.maxX = b->bitmap.maxY = 10;
            b->bitmap.width = c.width, b->bitmap.height = c.height;
            b->bitmap.bitsPerPixel = c.bitsPerPixel, b->bitmap.pixelKind = c.pixelKind;
            b->bitmap.bytesPerRow = c.bytesPerRow;
            b->bitmap.rowFunction = fakeRowFunction;
            b->bitmap.descriptor = &rows;
            // Two more objects follow the refused bitmap, so the writer also has to carry on after
            // it and still close the document properly.
            s.add<GoTextClip>(GO_TEXT_CLIP);
            s.add<GraphicObject>(GO_END);
            svg = s.render();
        }
        EXPECT_EQ(svg.find("<image"), std::string::npos) << c.what;
        // Zero calls show that the bitmap is turned down from its fields alone, before a row is
        // requested.
        EXPECT_EQ(rows.calls, 0) << c.what;
        EXPECT_EQ(test::xmlProblem(svg), "") << c.what;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(SvgWriter, MonochromePatternTakesTheFillColours) {
    StandaloneHost host;
    std::string svg;
    {
        ObjectStream s(host);
        auto* p = s.add<GoPattern>(GO_PATTERN);
        p->one = 1;
        p->patternIndex = 0;
        GoBitmapFields& b = p->bitmap;
        b.width = 8, b.height = 2, b.bitsPerPixel = 1, b.bytesPerRow = 4;
        b.rowOrder = kRowOrderBottomUp, b.pixelKind = kPixelKindMonochrome;
        // Two rows of four bytes: eight pixels need one byte, and the other three pad the row. The
        // memory must come from the host, because it is released along with the pattern object.
        b.hostPixels = s.hs_->allocate(s.hs_, 8);
        b.hostPixelBytes = 8;
        const u8 pixels[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
        std::memcpy(b.hostPixels, pixels, 8);
        GoFillAttr* red = s.fillAttr(kFillPattern, {255, 0, 0}, {0, 0, 255}, 1);
        // Index 0 is a valid pattern number and refers to the pattern object added above.
        red->patternIndex = 0;
        s.rect(0, 0, 10, 10);
        s.rect(0, 0, 20, 20);
        GoFillAttr* green = s.fillAttr(kFillPattern, {0, 255, 0}, {0, 0, 255}, 1);
        green->patternIndex = 0;
        s.rect(0, 0, 30, 30);
        GoFillAttr* unknown = s.fillAttr(kFillPattern, {1, 1, 1});
        unknown->patternIndex = 7;  // never defined: drawn in the fill colour
        s.rect(0, 0, 40, 40);
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    // The red and green fills each get a pattern of their own over the shared pixels; the
    // undefined index adds none.
    EXPECT_EQ(countOf(svg, "<pattern "), 2u);
    EXPECT_EQ(countOf(drawnStyles(svg), "fill=\"url(#pattern1)\""), 2u);
    EXPECT_EQ(countOf(drawnStyles(svg), "fill=\"url(#pattern2)\""), 1u);
    EXPECT_NE(svg.find("width=\"40\" height=\"40\" fill=\"#010101\""), std::string::npos);
    // Tiles start at y = 950, the top edge of the page after the flip, and a tile is as large as
    // the bitmap, 8 x 2.
    EXPECT_NE(svg.find("<pattern id=\"pattern1\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"950\" width=\"8\" height=\"2\">"),
              std::string::npos);
    // The pixels are written once, as a mask: bit 0 shows the fill colour (white), bit 1 the
    // background colour (black). Each pair of colours paints the background, then the fill
    // colour through the mask.
    EXPECT_EQ(countOf(svg, "<mask "), 1u);
    EXPECT_EQ(countOf(svg, "data:image/png"), 1u);
    // The search starts at the mask, so the decoded picture is certain to be the one inside or
    // after it. Its first row comes from 0xF0 and its second from 0x0F, so black and white change
    // sides between them.
    Decoded mask = decodePngUri(svg, svg.find("<mask id=\"patternmask1\""));
    ASSERT_TRUE(mask.ok);
    EXPECT_EQ(mask.pixel(0, 0)[0], 0);  // 0xF0: the left four pixels are set
    EXPECT_EQ(mask.pixel(7, 0)[0], 255);
    EXPECT_EQ(mask.pixel(0, 1)[0], 255);
    EXPECT_EQ(mask.pixel(7, 1)[0], 0);
    const std::string first = svg.substr(svg.find("id=\"pattern1\""));
    // Comparing positions, rather than only finding the text, requires the two rectangles to stand
    // directly behind the pattern's opening tag. The order matters as well: the background is
    // painted first, and the fill colour covers it where the mask is white.
    EXPECT_EQ(first.substr(0, first.find("</pattern>")).find("<rect width=\"8\" height=\"2\" fill=\"#0000ff\"/><rect "
                                                          "width=\"8\" height=\"2\" fill=\"#ff0000\" mask=\"url(#patternmask1)\"/>"),
              first.find("><rect") + 1);
    const std::string second = svg.substr(svg.find("id=\"pattern2\""));
    EXPECT_NE(second.substr(0, second.find("</pattern>")).find("fill=\"#00ff00\" mask=\"url(#patternmask1)\""),
              std::string::npos);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, RegionPaintsItsSpans) {
    StandaloneHost host;
    std::string svg;
    {
        ObjectStream s(host);
        s.fillAttr(kFillSolid, {0, 128, 0});
        auto* region = s.add<GoRegion>(GO_REGION);
        region->mode = 1;
        // The block is created for a fixed number of scans, and each scan then takes its own
        // spans. The region holds the block, so it is not released separately.
        region->scans = s.hs_->createRegionBlock(s.hs_, 2);
        RegionScan* scans = scansOf(region->scans);
        // Top is the larger number, because y points up here. Every span becomes one closed box: 0
        // to 10 in this scan gives M0 100 H10 V90 H0 Z.
        scans[0].top = 100, scans[0].bottom = 90;
        scans[1].top = 90, scans[1].bottom = 80;
        s.hs_->addRegionSpan(s.hs_, &scans[0], 0, 10);
        s.hs_->addRegionSpan(s.hs_, &scans[0], 20, 30);
        s.hs_->addRegionSpan(s.hs_, &scans[1], 5, 25);
        auto* inverted = s.add<GoRegion>(GO_REGION);
        // Mode 2 inverts what is underneath, so the green fill in force must not appear in its
        // path.
        inverted->mode = 2;
        inverted->scans = s.hs_->createRegionBlock(s.hs_, 1);
        scansOf(inverted->scans)[0].top = 50, scansOf(inverted->scans)[0].bottom = 40;
        s.hs_->addRegionSpan(s.hs_, &scansOf(inverted->scans)[0], 1, 2);
        auto* empty = s.add<GoRegion>(GO_REGION);
        empty->mode = 1;
        empty->scans = s.hs_->createRegionBlock(s.hs_, 0);
        svg = s.render();
    }
    EXPECT_NE(svg.find("<path d=\"M0 100 H10 V90 H0 Z M20 100 H30 V90 H20 Z M5 90 H25 V80 H5 Z\" "
                       "fill=\"#008000\" fill-rule=\"nonzero\" stroke=\"none\"/>"),
              std::string::npos)
        << svg;
    // Invert mode: white under the difference blend, whatever the fill.
    EXPECT_NE(svg.find("<path d=\"M1 50 H2 V40 H1 Z\" style=\"mix-blend-mode:difference\" fill=\"#ffffff\" "
                       "fill-rule=\"nonzero\" stroke=\"none\"/>"),
              std::string::npos)
        << svg;
    // Three regions but two paths: the one without scans writes nothing.
    EXPECT_EQ(countOf(svg, "<path"), 2u);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, SameStreamGivesSameBytesAndFinishIsIdempotent) {
    StandaloneHost host;
    {
        ObjectStream s(host);
        // The stream mixes pens, hatches, clips, text and curves, so that anything numbered or
        // remembered by the writer would show up as a difference between the two renderings.
        s.lineAttr(kLineDashDotDot, 2, {3, 4, 5});
        s.polyline({{0, 0}, {100, 50}});
        s.fillAttr(kFillHatchDiagonalCross, {200, 0, 0}, {0, 0, 0}, 1);
        s.clip(true, {0, 0, 300, 300});
        s.rect(0, 0, 300, 300);
        s.textAttr("Arial", 2);
        s.text(10, 10, "same", 0);
        auto* bezier = s.add<GoBezier>(GO_BEZIER);
        bezier->segments = s.hs_->createBezierList(s.hs_, 2);
        segmentsOf(bezier->segments)[0] = BezierSegment{{0, 0}, {1, 2}, {3, 4}, {5, 6}};
        // The second segment starts where the first one ends, at (5, 6), so the path goes on with
        // a second C and needs no new M.
        segmentsOf(bezier->segments)[1] = BezierSegment{{5, 6}, {7, 8}, {9, 10}, {11, 12}};
        s.add<GraphicObject>(GO_END);
        std::string first = s.render();
        EXPECT_EQ(first, s.render());
        EXPECT_EQ(test::xmlProblem(first), "");
        EXPECT_NE(first.find("<path d=\"M 0 0 C 1 2 3 4 5 6 C 7 8 9 10 11 12\""), std::string::npos);

        std::ostringstream out;
        {
            SvgWriter writer(out, pageParams());
            // Finishing twice must not close the document twice; the count of closing tags below
            // checks that.
            writer.finish();
            writer.finish();
            // Made directly through the host and not through add(), so it is not destroyed with
            // the stream and has to be destroyed by hand.
            GraphicObject* late = s.hs_->createObject(s.hs_, GO_RECT);
            writer.write(late);  // after finish: ignored
            s.hs_->destroyObject(s.hs_, late);
        }
        EXPECT_EQ(countOf(out.str(), "</svg>"), 1u);
        EXPECT_EQ(countOf(out.str(), "<rect"), 0u);
        EXPECT_EQ(test::xmlProblem(out.str()), "");
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SvgWriter, ConsecutiveFiguresOfOneStyleShareAGroup) {
    StandaloneHost host;
    // A single row of one red pixel, enough for the 1 x 1 bitmap further down.
    FakeRows rows{{{255, 0, 0}}};
    std::string svg;
    {
        ObjectStream s(host);
        s.lineAttr(kLineSolid, 2, {255, 0, 0});
        s.polyline({{0, 0}, {1, 1}});
        s.polyline({{2, 2}});
        s.lineAttr(kLineSolid, 2, {255, 0, 0});  // the same pen again: the run goes on
        s.polyline({{3, 3}});
        s.lineAttr(kLineSolid, 2, {0, 0, 255});  // a new style: a new group
        s.polyline({{4, 4}});
        s.polyline({{5, 5}});
        s.clip(true, {0, 0, 100, 100});  // a clip: the group ends before the clip group opens
        s.polyline({{6, 6}});
        s.polyline({{7, 7}});
        // No text attribute has been set, so the default applies: black at size 12, with the
        // baseline at 0.9 * 12 = 10.8.
        s.text(0, 0, "t", 0);  // text between figures of one style
        s.polyline({{8, 8}});
        s.polyline({{9, 9}});
        auto* b = s.add<GoBitmap>(GO_BITMAP);  // an image between figures of one style
        b->bitmap.maxX = 1, b->bitmap.maxY = 1;
        b->bitmap.width = 1, b->bitmap.height = 1, b->bitmap.bitsPerPixel = 24;
        b->bitmap.bytesPerRow = 3, b->bitmap.pixelKind = kPixelKindRgb;
        b->bitmap.rowFunction = fakeRowFunction;
        b->bitmap.descriptor = &rows;
        s.polyline({{10, 10}});  // alone: it keeps its attributes itself
        s.fillAttr(kFillSolid, {0, 255, 0});
        s.rect(0, 0, 1, 1);
        s.rect(0, 0, 2, 2);
        s.fillAttr(kFillHatchCross, {255, 0, 0});  // its definition is written outside every group
        s.rect(0, 0, 3, 3);
        s.rect(0, 0, 4, 4);
        s.clip(false);  // the end of the clip group ends the run inside it
        s.rect(0, 0, 5, 5);
        s.rect(0, 0, 6, 6);  // the end of the document ends the last run
        svg = s.render();
    }
    EXPECT_EQ(test::xmlProblem(svg), "");
    const std::string red = "<g fill=\"none\" stroke=\"#ff0000\" stroke-width=\"2\" stroke-linecap=\"round\" "
                            "stroke-linejoin=\"round\">\n";
    const std::string blueAttrs = " fill=\"none\" stroke=\"#0000ff\" stroke-width=\"2\" stroke-linecap=\"round\" "
                                  "stroke-linejoin=\"round\"";
    const std::string blue = "<g" + blueAttrs + ">\n";
    const std::string hatch = "<g fill=\"url(#hatch1)\" stroke=\"none\">\n";
    // The whole body is compared character by character, line ends included, so a change in
    // attribute order or spacing fails here too. The hatch definition stands inside the clip group
    // but before the style group. The rectangles after the clip still use hatch1, since a
    // definition is not written again.
    const std::string expected =
        red + "<polyline points=\"0,0 1,1\"/>\n<polyline points=\"2,2\"/>\n<polyline points=\"3,3\"/>\n</g>\n" +
        blue + "<polyline points=\"4,4\"/>\n<polyline points=\"5,5\"/>\n</g>\n" +
        "<defs><clipPath id=\"clip1\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"100\"/></clipPath></defs>\n"
        "<g clip-path=\"url(#clip1)\">\n" +
        blue + "<polyline points=\"6,6\"/>\n<polyline points=\"7,7\"/>\n</g>\n" +
        "<text x=\"0\" y=\"10.8\" transform=\"translate(0 0) scale(1 -1)\" font-size=\"12\" fill=\"#000000\" "
        "xml:space=\"preserve\">t</text>\n" +
        blue + "<polyline points=\"8,8\"/>\n<polyline points=\"9,9\"/>\n</g>\n" +
        "<image id=\"im1\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" preserveAspectRatio=\"none\" xlink:href=\"PNG\"/>\n"
        "<polyline points=\"10,10\"" + blueAttrs + "/>\n" +
        "<g fill=\"#00ff00\" stroke=\"none\">\n<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>\n"
        "<rect x=\"0\" y=\"0\" width=\"2\" height=\"2\"/>\n</g>\n"
        "<defs><pattern id=\"hatch1\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"950\" width=\"8\" height=\"8\">"
        "<path d=\"M0 0.5 H8 M0.5 0 V8\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"1\"/></pattern></defs>\n" +
        hatch + "<rect x=\"0\" y=\"0\" width=\"3\" height=\"3\"/>\n<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\"/>\n</g>\n"
        "</g>\n" +
        hatch + "<rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>\n<rect x=\"0\" y=\"0\" width=\"6\" height=\"6\"/>\n</g>\n"
        "</g>\n</svg>\n";
    // The body after the root group's opening tag, with the image's data left out.
    std::string body = svg.substr(svg.find('\n', svg.find("<g transform=")) + 1);
    // The image data is compressed and its exact bytes depend on the encoder, so it is replaced by
    // a fixed word before comparing.
    std::size_t data = body.find("data:image/png;base64,");
    // Must stop the test here, because replace() throws when it is given npos as its position.
    ASSERT_NE(data, std::string::npos);
    body.replace(data, body.find('"', data) - data, "PNG");
    EXPECT_EQ(body, expected);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
