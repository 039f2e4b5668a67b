/* The string-handle functions of native builds (host/HostStrings.cpp),
   with the platform's contract: a handle points just past a 32-bit byte
   length, and the null handle is the empty string. */
#ifndef TERMHOARD_HOST_OLEAUTO_H
#define TERMHOARD_HOST_OLEAUTO_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
void SysFreeString(BSTR text);
UINT SysStringByteLen(BSTR text);

#ifdef __cplusplus
}
#endif

#endif
