// A C++ program converting a metafile to JSON lines through the installed converter.
#include <emfsrc/convert.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

// Loads the whole file into memory, converts it with the format switched to JSON after the
// defaults are set, and looks for the closing GO_END object as proof that the output is complete.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    emfsrc_options options;
    emfsrc_options_init(&options);
    options.format = EMFSRC_FORMAT_JSON;
    emfsrc_result result;
    const int status = emfsrc_convert(bytes.data(), bytes.size(), &options, &result);
    // Copied because the result is freed before the checks below; null data becomes an empty
    // string, which then fails the search.
    const std::string document = result.data ? std::string(reinterpret_cast<char*>(result.data), result.size) : "";
    emfsrc_result_free(&result);
    if (status != EMFSRC_OK || document.find("\"type\": \"GO_END\"") == std::string::npos) {
        std::cerr << "convert_consumer_cxx: status " << status << "\n";
        return 1;
    }
    std::cout << "convert_consumer_cxx: " << document.size() << " bytes of JSON lines\n";
    return 0;
}
