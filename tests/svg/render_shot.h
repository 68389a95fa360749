// Headless-Chromium screenshots of SVG files for render tests: finding the browser, shooting, reading pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <png.h>
#include <unistd.h>

namespace emfsrc::test {

struct Screenshot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + std::size_t(x)) * 3]; }
};

inline bool readScreenshot(const std::filesystem::path& path, Screenshot& shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    shot.width = image.width;
    shot.height = image.height;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
}

inline std::string shellQuoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The browser: EMFSRC_CHROMIUM when set, else the first chromium or chromium-browser on PATH;
// "" when there is none.
inline std::string findChromium() {
    if (const char* given = std::getenv("EMFSRC_CHROMIUM"); given && *given) return given;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        for (const char* name : {"chromium", "chromium-browser"}) {
            std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return "";
}

// Screenshots the SVG at the given window size into png (a profile is kept under dir).
inline bool shootSvg(const std::string& chromium, const std::filesystem::path& dir, const std::filesystem::path& svg,
                     const std::filesystem::path& png, int width, int height) {
    std::string command = "timeout 120 " + shellQuoted(chromium) +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync" +
                          (::geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir=" + shellQuoted(dir / "profile") +
                          " --screenshot=" + shellQuoted(png) + " --window-size=" + std::to_string(width) + "," +
                          std::to_string(height) + " " + shellQuoted(std::filesystem::path("file://" + svg.string())) +
                          " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace emfsrc::test
