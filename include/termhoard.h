/* Termhoard: an insertion-ordered bag of byte strings behind a COM-style
   interface, for 32-bit and 64-bit Windows.

   Get a bag with NewTermhoard(&bag), check bag for NULL, call its slots and
   end with bag->lpVtbl->Release(bag) (C) or bag->Release() (C++).

   Strings travel as BSTR handles that carry raw bytes: make them with
   SysAllocStringByteLen, read their length with SysStringByteLen, and free
   every string a slot returns with SysFreeString. A NULL handle is the empty
   string. iTermhoard's string and index arguments are passed by address and
   only read.
   Truth values are -1 (true) and 0 (false). No slot of iTermhoard returns an
   HRESULT: each returns its value directly.

   A null argument where an address is expected changes nothing: Add and Find
   answer -1, Contains 0, Item NULL; QueryInterface and CreateInstance answer
   E_POINTER for a null out address or a null id, and a non-null out address
   holds NULL after every failure but CLASS_E_NOAGGREGATION's. (A null
   handle, passed by address, is the empty string and no error.)

   The same object answers iTermhoard2, the bytes face: iTermhoard's slots
   followed by four that take and give plain bytes and a length, with no
   handle per call; and iTermhoard3, the batch face: iTermhoard2's slots
   followed by two that add or find many strings in one call (below).

   The same object answers IClassFactory: CreateInstance makes a second, empty
   bag (aggregation is refused with CLASS_E_NOAGGREGATION), and LockServer adds
   a reference to this bag (TRUE) or ends one (FALSE).

   Reference counts are interlocked: any thread that holds a reference may
   AddRef, Release, QueryInterface or LockServer at any time. The lookups
   (Find, Contains, Count, Item, FindBytes, ContainsBytes, ItemBytes,
   FindMany) may run on any number of threads at once on one bag while no
   thread calls Add, AddBytes, AddMany, Clear or the last Release on it;
   those, and CreateInstance, are used from one thread at a time. Different
   bags may be used on different threads at once. COM need not be
   initialised on the calling thread. */
#ifndef TERMHOARD_H
#define TERMHOARD_H

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>
#include <stdint.h>

/* The release this header describes, which Termhoard.dll's version resource
   repeats. TERMHOARD_VERSION_NUMBER is 0xMMmmpp (major, minor, patch), for
   comparisons in #if. */
#define TERMHOARD_VERSION_MAJOR 1
#define TERMHOARD_VERSION_MINOR 1
#define TERMHOARD_VERSION_PATCH 0
#define TERMHOARD_VERSION_NUMBER \
    ((TERMHOARD_VERSION_MAJOR << 16) | (TERMHOARD_VERSION_MINOR << 8) | TERMHOARD_VERSION_PATCH)
/* Two steps, so that the parts are expanded before they are quoted. */
#define TERMHOARD_VERSION_TEXT_OF(major, minor, patch) #major "." #minor "." #patch
#define TERMHOARD_VERSION_TEXT_EXPANDED(major, minor, patch) TERMHOARD_VERSION_TEXT_OF(major, minor, patch)
#define TERMHOARD_VERSION \
    TERMHOARD_VERSION_TEXT_EXPANDED(TERMHOARD_VERSION_MAJOR, TERMHOARD_VERSION_MINOR, TERMHOARD_VERSION_PATCH)

#ifdef __cplusplus
#define TERMHOARD_EXTERN_C extern "C"
#else
#define TERMHOARD_EXTERN_C extern
#endif

/* One definition of each id however many files include this header. */
#ifdef _WIN32
#define TERMHOARD_SELECTANY __declspec(selectany)
#else
#define TERMHOARD_SELECTANY __attribute__((weak))
#endif
#ifdef __cplusplus
#define TERMHOARD_DEFINE_ID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    extern "C" TERMHOARD_SELECTANY const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#else
#define TERMHOARD_DEFINE_ID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    TERMHOARD_SELECTANY const GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#endif

/* {B63899CE-36CF-4F33-A9E4-BA2557E77DD0} */
TERMHOARD_DEFINE_ID(CLSID_cTermhoard, 0xB63899CE, 0x36CF, 0x4F33,
                    0xA9, 0xE4, 0xBA, 0x25, 0x57, 0xE7, 0x7D, 0xD0);
/* {DE5F2295-C83D-42A7-BB0C-48E44E99D360} */
TERMHOARD_DEFINE_ID(IID_iTermhoard, 0xDE5F2295, 0xC83D, 0x42A7,
                    0xBB, 0x0C, 0x48, 0xE4, 0x4E, 0x99, 0xD3, 0x60);

/* {6B15DDF0-0FC7-421B-99A1-DEC9A67D5EE2} */
TERMHOARD_DEFINE_ID(IID_iTermhoard2, 0x6B15DDF0, 0x0FC7, 0x421B,
                    0x99, 0xA1, 0xDE, 0xC9, 0xA6, 0x7D, 0x5E, 0xE2);

/* {DFC6BFB6-1CF0-4794-B832-3B638DAFFF2A} */
TERMHOARD_DEFINE_ID(IID_iTermhoard3, 0xDFC6BFB6, 0x1CF0, 0x4794,
                    0xB8, 0x32, 0x3B, 0x63, 0x8D, 0xAF, 0xFF, 0x2A);

typedef struct iTermhoard iTermhoard;
typedef struct iTermhoard2 iTermhoard2;
typedef struct iTermhoard3 iTermhoard3;

#if defined(__cplusplus) && !defined(CINTERFACE)

/* __uuidof(iTermhoard) is IID_iTermhoard, and likewise for iTermhoard2 and
   iTermhoard3, so IID_PPV_ARGS and smart pointers work: MSVC-style
   compilers read the id from the type's uuid attribute, MinGW's from the
   __CRT_UUID_DECLs below. */
#ifdef _MSC_VER
#define TERMHOARD_UUID(text) __declspec(uuid(text))
#else
#define TERMHOARD_UUID(text)
#endif

/* Slots 0 to 2 are those of IUnknown; the same object also answers
   IClassFactory and IUnknown. */
struct TERMHOARD_UUID("DE5F2295-C83D-42A7-BB0C-48E44E99D360") iTermhoard : public IUnknown {
    /* Slot 3: stores a copy of *text unless an equal string is present;
       returns the string's 0-based index, or -1 when it could not be stored
       for want of memory (the bag is then unchanged). */
    virtual int32_t STDMETHODCALLTYPE Add(const BSTR* text) = 0;
    /* Slot 4: empties the bag; its capacity stays. */
    virtual void STDMETHODCALLTYPE Clear() = 0;
    /* Slot 5: -1 when an equal string is present, else 0. */
    virtual int32_t STDMETHODCALLTYPE Contains(const BSTR* text) = 0;
    /* Slot 6: the number of distinct strings. */
    virtual int32_t STDMETHODCALLTYPE Count() = 0;
    /* Slot 7: the index of the equal string, or -1. */
    virtual int32_t STDMETHODCALLTYPE Find(const BSTR* text) = 0;
    /* Slot 8: a new copy of the string at *index, which the caller frees;
       NULL when *index is out of range, the string is empty, or there is no
       memory for the copy. */
    virtual BSTR STDMETHODCALLTYPE Item(const int32_t* index) = 0;
};

/* The bytes face: the same object and the same slot table as iTermhoard,
   with four more slots that take and give plain bytes, so no string handle
   is made or freed per call. QueryInterface for IID_iTermhoard2 answers the
   very pointer that NewTermhoard stores.

   Bytes passed in are only read during the call. A length of 0 is the empty
   string whatever bytes is; a negative length, or a null bytes with a
   positive length, is the caller's error: AddBytes and FindBytes answer -1,
   ContainsBytes 0, and nothing changes. */
struct TERMHOARD_UUID("6B15DDF0-0FC7-421B-99A1-DEC9A67D5EE2") iTermhoard2 : public iTermhoard {
    /* Slot 9: Add of these bytes. */
    virtual int32_t STDMETHODCALLTYPE AddBytes(const void* bytes, int32_t length) = 0;
    /* Slot 10: Find of these bytes. */
    virtual int32_t STDMETHODCALLTYPE FindBytes(const void* bytes, int32_t length) = 0;
    /* Slot 11: Contains of these bytes: -1 or 0. */
    virtual int32_t STDMETHODCALLTYPE ContainsBytes(const void* bytes, int32_t length) = 0;
    /* Slot 12: for 0 <= index < Count, -1 with *bytes and *length set to the
       bag's own bytes of that string (never NULL, even when empty); else 0
       with NULL and 0. The bytes belong to the bag: the caller frees
       nothing, and they stay valid and unchanged until Clear or the last
       Release. A null bytes or length answers 0 and writes nothing. */
    virtual int32_t STDMETHODCALLTYPE ItemBytes(int32_t index, const void** bytes, int32_t* length) = 0;
};

/* The batch face: the same object and slot table again, with two more slots
   that add or find count strings in one call, for callers whose every call
   across the interface is dear (a runtime that switches stacks, a script
   host). QueryInterface for IID_iTermhoard3 answers the very pointer that
   NewTermhoard stores.

   The strings lie back to back at bytes, string i being lengths[i] bytes
   long; indices[i] receives the answer for string i, in order. The whole
   batch is checked before any string is read or anything written: a
   negative count, lengths or indices null with a count above 0, a negative
   length, bytes null with a positive total, or a total of the lengths that
   runs past the end of the address space is the caller's error, answered
   with -1; nothing changes and nothing is written. A count of 0 answers 0.
   bytes and lengths are only read during the call, and indices must not
   overlap them. */
struct TERMHOARD_UUID("DFC6BFB6-1CF0-4794-B832-3B638DAFFF2A") iTermhoard3 : public iTermhoard2 {
    /* Slot 13: AddBytes of each string in turn: indices[i] is what AddBytes
       of string i would answer, so a string repeated within the batch gets
       the index of its first copy. Answers count; when string k cannot be
       stored for want of memory, k, with strings 0 to k - 1 stored and
       answered, indices[k] to indices[count - 1] set to -1, and the bag
       exactly as k AddBytes would have left it. */
    virtual int32_t STDMETHODCALLTYPE AddMany(const void* bytes, const int32_t* lengths, int32_t count,
                                              int32_t* indices) = 0;
    /* Slot 14: FindBytes of each string: indices[i] is the index of string i,
       or -1. Answers count. */
    virtual int32_t STDMETHODCALLTYPE FindMany(const void* bytes, const int32_t* lengths, int32_t count,
                                               int32_t* indices) = 0;
};

#ifdef __CRT_UUID_DECL
__CRT_UUID_DECL(iTermhoard, 0xDE5F2295, 0xC83D, 0x42A7, 0xBB, 0x0C, 0x48, 0xE4, 0x4E, 0x99, 0xD3, 0x60)
__CRT_UUID_DECL(iTermhoard2, 0x6B15DDF0, 0x0FC7, 0x421B, 0x99, 0xA1, 0xDE, 0xC9, 0xA6, 0x7D, 0x5E, 0xE2)
__CRT_UUID_DECL(iTermhoard3, 0xDFC6BFB6, 0x1CF0, 0x4794, 0xB8, 0x32, 0x3B, 0x63, 0x8D, 0xAF, 0xFF, 0x2A)
#endif

#else

/* The slots of iTermhoard, called through an Interface pointer: the start of
   both tables below. */
#define TERMHOARD_ITERMHOARD_SLOTS(Interface)                                          \
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Interface* This, REFIID riid, void** out); \
    ULONG(STDMETHODCALLTYPE* AddRef)(Interface* This);                                 \
    ULONG(STDMETHODCALLTYPE* Release)(Interface* This);                                \
    int32_t(STDMETHODCALLTYPE* Add)(Interface* This, const BSTR* text);                \
    void(STDMETHODCALLTYPE* Clear)(Interface* This);                                   \
    int32_t(STDMETHODCALLTYPE* Contains)(Interface* This, const BSTR* text);           \
    int32_t(STDMETHODCALLTYPE* Count)(Interface* This);                                \
    int32_t(STDMETHODCALLTYPE* Find)(Interface* This, const BSTR* text);               \
    BSTR(STDMETHODCALLTYPE* Item)(Interface* This, const int32_t* index);

typedef struct iTermhoardVtbl {
    TERMHOARD_ITERMHOARD_SLOTS(iTermhoard)
} iTermhoardVtbl;

struct iTermhoard {
    const iTermhoardVtbl* lpVtbl;
};

/* The bytes face's four slots, after iTermhoard's nine (see the C++ view). */
#define TERMHOARD_ITERMHOARD2_SLOTS(Interface)                                                     \
    TERMHOARD_ITERMHOARD_SLOTS(Interface)                                                          \
    int32_t(STDMETHODCALLTYPE* AddBytes)(Interface* This, const void* bytes, int32_t length);      \
    int32_t(STDMETHODCALLTYPE* FindBytes)(Interface* This, const void* bytes, int32_t length);     \
    int32_t(STDMETHODCALLTYPE* ContainsBytes)(Interface* This, const void* bytes, int32_t length); \
    int32_t(STDMETHODCALLTYPE* ItemBytes)(Interface* This, int32_t index, const void** bytes, int32_t* length);

typedef struct iTermhoard2Vtbl {
    TERMHOARD_ITERMHOARD2_SLOTS(iTermhoard2)
} iTermhoard2Vtbl;

struct iTermhoard2 {
    const iTermhoard2Vtbl* lpVtbl;
};

/* iTermhoard2's thirteen slots, then the batch face's two. */
typedef struct iTermhoard3Vtbl {
    TERMHOARD_ITERMHOARD2_SLOTS(iTermhoard3)
    int32_t(STDMETHODCALLTYPE* AddMany)(iTermhoard3* This, const void* bytes, const int32_t* lengths, int32_t count,
                                        int32_t* indices);
    int32_t(STDMETHODCALLTYPE* FindMany)(iTermhoard3* This, const void* bytes, const int32_t* lengths, int32_t count,
                                         int32_t* indices);
} iTermhoard3Vtbl;

struct iTermhoard3 {
    const iTermhoard3Vtbl* lpVtbl;
};

#endif

/* The library's one export, undecorated "NewTermhoard" at ordinal 1, stdcall
   (on x64, the one calling convention there is).
   Releases the reference *variable holds (if not NULL), then stores a new,
   empty bag in it, or NULL when none could be made. The variable must hold
   NULL or a live reference the caller owns: whatever else it holds is taken
   for a bag and released. NewTermhoard(NULL) does nothing. A client that
   loads the library at run time defines TERMHOARD_NO_IMPORT and casts the
   address from GetProcAddress to this type. */
typedef void(STDAPICALLTYPE* NewTermhoardFunction)(iTermhoard** variable);

#if defined(_WIN32) && !defined(TERMHOARD_NO_IMPORT)
#ifdef TERMHOARD_BUILDING_LIBRARY
#define TERMHOARD_API
#else
#define TERMHOARD_API __declspec(dllimport)
#endif
TERMHOARD_EXTERN_C TERMHOARD_API void STDAPICALLTYPE NewTermhoard(iTermhoard** variable);
#endif

#endif
