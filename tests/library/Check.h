/* A tiny check harness for the plain C clients: CHECK reports file:line and
   the failed condition and goes on; REQUIRE also leaves the current function.
   CheckResult() is the program's exit code. */
#ifndef TERMHOARD_TESTS_CHECK_H
#define TERMHOARD_TESTS_CHECK_H

int CheckFailed(const char* file, int line, const char* condition);
/* Compare and, on a difference, report both values; each argument is
   evaluated once. Results are 1 (equal) or 0. */
int CheckSame(const char* file, int line, const char* expression, long long actual, long long expected);
int CheckNear(const char* file, int line, const char* expression, long long actual, long long expected,
              long long tolerance);
int CheckSameStatus(const char* file, int line, const char* expression, long actual, long expected);
int CheckSamePointer(const char* file, int line, const char* expression, const void* actual, const void* expected);
int CheckBound(const char* file, int line, const char* expression, long long actual, long long limit, int atMost);
int CheckOtherPointer(const char* file, int line, const char* expression, const void* actual, const void* other);
int CheckSameText(const char* file, int line, const char* expression, const char* actual, const char* expected);
/* For checks of their own: reports the failure with the values it describes. */
void CheckFailedWith(const char* file, int line, const char* condition, const char* values);
int CheckResult(void);
/* Names the case that the checks that follow belong to (NULL for none), so a
   failure inside a table of cases says which row failed. */
void CheckContext(const char* name);

#define CHECK(condition) ((condition) ? 1 : CheckFailed(__FILE__, __LINE__, #condition))
/* Integers and truth values, printed in decimal. */
#define CHECK_EQ(actual, expected) \
    CheckSame(__FILE__, __LINE__, #actual " == " #expected, (long long)(actual), (long long)(expected))
/* Bounds, printed in decimal. */
#define CHECK_LE(actual, limit) \
    CheckBound(__FILE__, __LINE__, #actual " <= " #limit, (long long)(actual), (long long)(limit), 1)
#define CHECK_GE(actual, limit) \
    CheckBound(__FILE__, __LINE__, #actual " >= " #limit, (long long)(actual), (long long)(limit), 0)
/* Two pointers that must differ. */
#define CHECK_PTR_NE(actual, other) \
    CheckOtherPointer(__FILE__, __LINE__, #actual " != " #other, (const void*)(actual), (const void*)(other))
/* Within tolerance either way. */
#define CHECK_NEAR(actual, expected, tolerance) \
    CheckNear(__FILE__, __LINE__, #actual " near " #expected, (long long)(actual), (long long)(expected), (tolerance))
/* HRESULTs, printed in hexadecimal. */
#define CHECK_HR(actual, expected) \
    CheckSameStatus(__FILE__, __LINE__, #actual " == " #expected, (long)(actual), (long)(expected))
#define CHECK_PTR(actual, expected) \
    CheckSamePointer(__FILE__, __LINE__, #actual " == " #expected, (const void*)(actual), (const void*)(expected))
/* C strings (NULL allowed), printed in quotes. */
#define CHECK_STR(actual, expected) \
    CheckSameText(__FILE__, __LINE__, #actual " == " #expected, (actual), (expected))
#define REQUIRE(condition) \
    do {                   \
        if (!CHECK(condition)) return; \
    } while (0)

#endif
