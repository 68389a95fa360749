// Writes the metafile a recipe describes, so that a recipe the fuzzer found becomes a
// regression file: emfsrc_recipe_to_emf RECIPE OUT.emf
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/recipe/recipe.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: emfsrc_recipe_to_emf RECIPE OUT.emf\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "emfsrc_recipe_to_emf: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> recipe((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t> emf = emfsrc::recipe::metafileOf(recipe.data(), recipe.size());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(emf.data()), static_cast<std::streamsize>(emf.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "emfsrc_recipe_to_emf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
