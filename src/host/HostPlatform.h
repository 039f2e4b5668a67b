/* The few platform types, string functions and the random generator the
   portable code needs, for native (non-Windows) builds. Layout and contract follow the Windows ones:
   slot tables of function pointers, 16-byte ids, string handles that point
   just past a 32-bit byte-length prefix, a null handle being the empty
   string. Windows builds use the real headers instead. */
#ifndef TERMHOARD_HOST_PLATFORM_H
#define TERMHOARD_HOST_PLATFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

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

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
void SysFreeString(BSTR text);
UINT SysStringByteLen(BSTR text);

/* The system's random generator, filled from the kernel's. */
BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

#ifdef __cplusplus
}

struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};

struct IClassFactory : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};

inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
#endif

#endif
