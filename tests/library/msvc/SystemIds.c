/* The ids of the system interfaces the clients ask for, defined here from
   the headers' own declarations, in place of the SDK's uuid.lib. */
#define INITGUID
#include <windows.h>
#include <ocidl.h>
