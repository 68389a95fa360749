/* A C program linking the installed reader module: its header compiles as C and its entry points resolve. */
#include <stdio.h>

#include <emfsrc/module/emfsrc.h>

int main(void) {
    SourceParams params = {0};
    /* Without a stream or a host the reader refuses to start, and the other entries accept null. */
    EmfSource* source = startSrcEMF(NULL, &params);
    if (source != NULL || getEMFobject(NULL) != NULL) {
        fprintf(stderr, "module_consumer: the reader accepted a start without a stream\n");
        return 1;
    }
    shutDownEMFsrc(NULL);
    printf("module_consumer: GO_END is %u, SourceParams is %u bytes\n", (unsigned)GO_END,
           (unsigned)sizeof(SourceParams));
    return 0;
}
