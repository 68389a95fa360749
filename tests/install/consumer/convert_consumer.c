/* A C program converting a metafile to SVG through the installed converter. */
#include <emfsrc/convert.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads the file named by its one argument into a fixed 1 MiB buffer, converts it and reports
   through the exit code: 2 for wrong usage, 1 for a failure, 0 for success. The result is freed on
   both paths after conversion, once its fields are printed. */
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    FILE* f = fopen(argv[1], "rb");
    if (!f) return 1;
    static unsigned char bytes[1 << 20];
    const size_t size = fread(bytes, 1, sizeof bytes, f);
    fclose(f);
    emfsrc_options options;
    emfsrc_options_init(&options);
    emfsrc_result result;
    const int status = emfsrc_convert(bytes, size, &options, &result);
    /* The status comes first so that result.data is searched only after a successful conversion. */
    if (status != EMFSRC_OK || !strstr((const char*)result.data, "</svg>")) {
        fprintf(stderr, "convert_consumer: %d %s\n", status, result.message);
        emfsrc_result_free(&result);
        return 1;
    }
    printf("convert_consumer: emfsrc %s (headers %s): %zu bytes of SVG, %.1f x %.1f mm\n", emfsrc_version(),
           EMFSRC_VERSION_STRING, result.size, result.width_mm, result.height_mm);
    emfsrc_result_free(&result);
    return EMFSRC_VERSION_MAJOR >= 1 ? 0 : 1;
}
