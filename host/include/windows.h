/* The Windows base types, ids and status values that the public header and
   the portable code use, for native (non-Windows) builds, which have this
   folder on their include path in place of the Windows headers. The layout
   follows Windows': 16-byte ids, 32-bit status values and counts, string
   handles of 16-bit units. */
#ifndef TERMHOARD_HOST_WINDOWS_H
#define TERMHOARD_HOST_WINDOWS_H

#include <stdint.h>

/* One calling convention on native builds. */
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPI

typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef int32_t BOOL;
typedef uint32_t UINT;
typedef uint16_t OLECHAR;
typedef OLECHAR* BSTR;
typedef const char* LPCSTR;
typedef uint8_t BOOLEAN;
typedef void* PVOID;

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

#ifdef __cplusplus
typedef const GUID& REFIID;
#else
typedef const GUID* REFIID;
#endif

#define S_OK ((HRESULT)0)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)

#endif
