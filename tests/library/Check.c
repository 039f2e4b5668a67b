#include "Check.h"

#include <stdio.h>

static int failures;
static const char* context;

void CheckContext(const char* name) { context = name; }

static void ReportFailure(const char* file, int line, const char* condition, const char* values) {
    fprintf(stderr, "%s:%d: CHECK failed: %s", file, line, condition);
    if (values != NULL) fprintf(stderr, " (%s)", values);
    if (context != NULL) fprintf(stderr, " [case: %s]", context);
    fputc('\n', stderr);
    fflush(stderr);
    ++failures;
}

int CheckFailed(const char* file, int line, const char* condition) {
    ReportFailure(file, line, condition, NULL);
    return 0;
}

int CheckSame(const char* file, int line, const char* expression, long long actual, long long expected) {
    char values[80];
    if (actual == expected) return 1;
    snprintf(values, sizeof values, "got %lld, expected %lld", actual, expected);
    ReportFailure(file, line, expression, values);
    return 0;
}

int CheckNear(const char* file, int line, const char* expression, long long actual, long long expected,
              long long tolerance) {
    char values[96];
    if (actual >= expected - tolerance && actual <= expected + tolerance) return 1;
    snprintf(values, sizeof values, "got %lld, expected %lld give or take %lld", actual, expected, tolerance);
    ReportFailure(file, line, expression, values);
    return 0;
}

int CheckSameStatus(const char* file, int line, const char* expression, long actual, long expected) {
    char values[80];
    if (actual == expected) return 1;
    snprintf(values, sizeof values, "got 0x%08lX, expected 0x%08lX", (unsigned long)actual, (unsigned long)expected);
    ReportFailure(file, line, expression, values);
    return 0;
}

int CheckSamePointer(const char* file, int line, const char* expression, const void* actual, const void* expected) {
    char values[80];
    if (actual == expected) return 1;
    snprintf(values, sizeof values, "got %p, expected %p", actual, expected);
    ReportFailure(file, line, expression, values);
    return 0;
}

int CheckResult(void) {
    if (failures != 0) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}
