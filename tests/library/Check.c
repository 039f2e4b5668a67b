#include "Check.h"

#include <stdio.h>

static int failures;
static const char* context;

void CheckContext(const char* name) { context = name; }

int CheckFailed(const char* file, int line, const char* condition) {
    fprintf(stderr, "%s:%d: CHECK failed: %s", file, line, condition);
    if (context != NULL) fprintf(stderr, " [case: %s]", context);
    fputc('\n', stderr);
    fflush(stderr);
    ++failures;
    return 0;
}

int CheckResult(void) {
    if (failures != 0) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
