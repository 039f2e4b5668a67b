/* A tiny check harness for the plain C clients: CHECK reports file:line and
   the failed condition and goes on; REQUIRE also leaves the current function.
   CheckResult() is the program's exit code. */
#ifndef TERMHOARD_TESTS_CHECK_H
#define TERMHOARD_TESTS_CHECK_H

int CheckFailed(const char* file, int line, const char* condition);
int CheckResult(void);
/* Names the case that the checks that follow belong to (NULL for none), so a
   failure inside a table of cases says which row failed. */
void CheckContext(const char* name);

#define CHECK(condition) ((condition) ? 1 : CheckFailed(__FILE__, __LINE__, #condition))
#define REQUIRE(condition) \
    do {                   \
        if (!CHECK(condition)) return; \
    } while (0)

#endif
