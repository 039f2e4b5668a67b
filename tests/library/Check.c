/*
 * Counts failed checks and reports them on stderr without stopping the program. The comparisons
 * return 1 at once when they hold; otherwise they format both values and pass them to
 * CheckFailedWith, which raises the count that CheckResult turns into the exit code. The count and
 * the case name are plain statics without a lock.
 */
#include "Check.h"

#include <stdio.h>
#include <string.h>

static int failures;
/* Only the pointer is kept, so the name must stay valid until the context is changed. */
static const char* context;

void CheckContext(const char* name) { context = name; }

void CheckFailedWith(const char* file, int line, const char* condition, const char* values) {
    fprintf(stderr, "%s:%d: CHECK failed: %s", file, line, condition);
    if (values != NULL) fprintf(stderr, " (%s)", values);
    if (context != NULL) fprintf(stderr, " [case: %s]", context);
    fputc('\n', stderr);
    /* Pushes the report out before the program goes on, so that a later crash cannot lose it. */
    fflush(stderr);
    ++failures;
}

int CheckFailed(const char* file, int line, const char* condition) {
    CheckFailedWith(file, line, condition, NULL);
    /* The constant 0 gives CHECK its value on failure, which REQUIRE tests in order to return. */
    return 0;
}

int CheckSame(const char* file, int line, const char* expression, long long actual, long long expected) {
    char values[80];
    if (actual == expected) return 1;
    snprintf(values, sizeof values, "got %lld, expected %lld", actual, expected);
    CheckFailedWith(file, line, expression, values);
    return 0;
}

int CheckNear(const char* file, int line, const char* expression, long long actual, long long expected,
              long long tolerance) {
    char values[96];
    /* Both ends are included: 100 with a tolerance of 5 accepts 95 through 105. */
    if (actual >= expected - tolerance && actual <= expected + tolerance) return 1;
    snprintf(values, sizeof values, "got %lld, expected %lld give or take %lld", actual, expected, tolerance);
    CheckFailedWith(file, line, expression, values);
    return 0;
}

int CheckSameStatus(const char* file, int line, const char* expression, long actual, long expected) {
    char values[80];
    if (actual == expected) return 1;
    /* The casts match %lX, so a negative status such as E_NOINTERFACE prints as 0x80004002. */
    snprintf(values, sizeof values, "got 0x%08lX, expected 0x%08lX", (unsigned long)actual, (unsigned long)expected);
    CheckFailedWith(file, line, expression, values);
    return 0;
}

int CheckSamePointer(const char* file, int line, const char* expression, const void* actual, const void* expected) {
    char values[80];
    if (actual == expected) return 1;
    snprintf(values, sizeof values, "got %p, expected %p", actual, expected);
    CheckFailedWith(file, line, expression, values);
    return 0;
}

int CheckResult(void) {
    if (failures != 0) fprintf(stderr, "%d check(s) failed\n", failures);
    return failures == 0 ? 0 : 1;
}

int CheckSameText(const char* file, int line, const char* expression, const char* actual, const char* expected) {
    char values[160];
    /* Equal pointers cover NULL against NULL; a single NULL counts as different and never reaches
       strcmp. */
    if (actual == expected || (actual != NULL && expected != NULL && strcmp(actual, expected) == 0)) return 1;
    /* Cutting each text at 60 characters lets both values and the words around them fit in 160. */
    snprintf(values, sizeof values, "got \"%.60s\", expected \"%.60s\"", actual != NULL ? actual : "(null)",
             expected != NULL ? expected : "(null)");
    CheckFailedWith(file, line, expression, values);
    return 0;
}

int CheckBound(const char* file, int line, const char* expression, long long actual, long long limit, int atMost) {
    char values[96];
    if (atMost ? actual <= limit : actual >= limit) return 1;
    snprintf(values, sizeof values, "got %lld, expected at %s %lld", actual, atMost ? "most" : "least", limit);
    CheckFailedWith(file, line, expression, values);
    return 0;
}

int CheckOtherPointer(const char* file, int line, const char* expression, const void* actual, const void* other) {
    char values[80];
    if (actual != other) return 1;
    snprintf(values, sizeof values, "got %p for both", actual);
    CheckFailedWith(file, line, expression, values);
    return 0;
}
