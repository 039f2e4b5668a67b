/*
 * Puts a bag of byte strings through its raw slot tables, given just the function that creates
 * one. RunBagClientChecks hands that function to one check after another, and each check makes its
 * own bags and expects the last Release on them to return 0. Expected indices follow the order of
 * first insertion from 0, so the order of the Add calls inside a check matters. Table-driven
 * checks name the current row with CheckContext and clear it with NULL when the loop ends. The
 * null-argument cases also share a static, nullCaseExport, which must be set before their table
 * runs.
 */
#include "BagClientChecks.h"

#include "BatchClientChecks.h"
#include "ByteStrings.h"
#include "Check.h"
#include "HeapUsage.h"
#include "ReferenceCount.h"

#include <limits.h>
#include <ocidl.h>
#include <string.h>

/* The entry interface of the library's own entry class: never handed out. */
static const GUID kEntryInterfaceId = {0x54E902E6, 0xE327, 0x4E5E, {0x9F, 0x32, 0x74, 0x71, 0xEF, 0xB4, 0x74, 0x12}};

/* A non-null pattern for presetting out variables, so that a variable left alone can be told from
   one that was set to NULL. One check also passes it as the address of a zero-length string, where
   nothing may be read through it. */
static void* const kUntouched = (void*)(INT_PTR)0x5A5A5A5A;

/* The state a client meets before the first Add: no strings, one reference, and a miss for every
   lookup. */
static void CheckFreshBag(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    BSTR absent = NewBytes("absent", 6);
    BSTR empty = NULL;
    int32_t index;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(bag->lpVtbl->Count(bag), 0);
    CHECK_EQ(bag->lpVtbl->Find(bag, &absent), -1);
    /* A null handle stands for the empty string, which a new bag does not hold either, so the
       answer is -1 and not index 0. */
    CHECK_EQ(bag->lpVtbl->Find(bag, &empty), -1);
    CHECK_EQ(bag->lpVtbl->Contains(bag, &absent), 0);
    /* With no strings there is no valid index: -1, 0 and 1 cover below, at and above the place
       where the first string would go. */
    for (index = -1; index <= 1; ++index) CHECK_PTR(bag->lpVtbl->Item(bag, &index), NULL);
    /* AddRef and Release answer the new count. Creation gave one reference, so the numbers run 2,
       1, 0. */
    CHECK_EQ(bag->lpVtbl->AddRef(bag), 2);
    CHECK_EQ(bag->lpVtbl->Release(bag), 1);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    SysFreeString(absent);
}

/* Walks one bag through adding, looking up, copying out, clearing and growing. The steps build on
   each other: the indices expected after a Clear hold only because numbering starts again at 0. */
static void CheckEverySlot(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    BSTR abc = NewBytes("abc", 3), abd = NewBytes("abd", 3);
    BSTR kept = abc;
    int32_t zero = 0, one = 1, two = 2;
    BSTR first, again;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(bag->lpVtbl->Add(bag, &abc), 0);
    CHECK_PTR(abc, kept); /* read through, never written */
    CHECK_BYTES(abc, "abc", 3);
    CHECK_EQ(bag->lpVtbl->Add(bag, &abd), 1);
    /* A string already held is not stored again. Add answers its first index, 0, and the count
       below stays at 2. */
    CHECK_EQ(bag->lpVtbl->Add(bag, &abc), 0);
    CHECK_EQ(bag->lpVtbl->Count(bag), 2);
    /* Contains answers -1 for yes and 0 for no, whereas -1 from Find means not found. The two must
       not be read alike. */
    CHECK_EQ(bag->lpVtbl->Contains(bag, &abd), -1);
    CHECK_EQ(bag->lpVtbl->Find(bag, &abd), 1);

    /* The bag holds copies: the caller's handles can go. */
    SysFreeString(abc);
    /* Asked for after the caller's abc was freed, so these bytes can only come from the bag's own
       storage. */
    first = bag->lpVtbl->Item(bag, &zero);
    again = bag->lpVtbl->Item(bag, &zero);
    CHECK_BYTES(first, "abc", 3);
    CHECK_BYTES(again, "abc", 3);
    CHECK_PTR_NE(first, again); /* each result is the caller's own copy */
    SysFreeString(first);
    SysFreeString(again);
    /* Two strings occupy indices 0 and 1, which makes 2 the first index past the end. */
    CHECK_PTR(bag->lpVtbl->Item(bag, &two), NULL);

    /* Clear empties the bag but leaves it usable. abd had index 1 before and gets 0 when it is
       added again, so indices kept from before a Clear mean nothing afterwards. */
    bag->lpVtbl->Clear(bag);
    CHECK_EQ(bag->lpVtbl->Count(bag), 0);
    CHECK_EQ(bag->lpVtbl->Find(bag, &abd), -1);
    CHECK_EQ(bag->lpVtbl->Contains(bag, &abd), 0);
    CHECK_PTR(bag->lpVtbl->Item(bag, &zero), NULL);
    CHECK_EQ(bag->lpVtbl->Add(bag, &abd), 0);
    /* Index 1 was valid before the Clear and must not be now, as just one string has been added
       since. */
    CHECK_PTR(bag->lpVtbl->Item(bag, &one), NULL);

    /* Growth past the first table size keeps every index. */
    bag->lpVtbl->Clear(bag);
    CHECK_EQ(AddNumberedWords(bag, 500), 500);
    CHECK_EQ(NumberedWordsHeld(bag, 500), 500);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    SysFreeString(abd);
}

/* Strings are compared by length and exact bytes, with no terminator, case folding or text
   conversion. The rows all differ from each other, so row i must get index i, and a new row has to
   be distinct from the others too. */
static void CheckByteExactRoundTrips(NewTermhoardFunction newTermhoard) {
    static const struct {
        const char* name;
        const char* bytes;
        /* Given explicitly because strlen would stop at the first zero byte: it would make "a\0b"
           one byte long instead of three. */
        unsigned length;
    } cases[] = {
        {"one zero byte", "\0", 1},
        {"two zero bytes", "\0\0", 2},
        {"zero byte inside", "a\0b", 3},
        {"zero byte at the end", "ab\0", 3},
        {"bytes above 127", "\x80\xff\xfe\xc3\xa9", 5},
        {"a prefix of the previous row", "\x80\xff", 2},
        {"case differs only", "ABC", 3},
        {"lower case", "abc", 3},
    };
    /* An enum constant is a signed int here, so it compares with the int32_t counter without
       mixing signed and unsigned. */
    enum { kCases = sizeof cases / sizeof cases[0] };
    iTermhoard* bag = NULL;
    int32_t i;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    /* All rows go in before one is looked up. A lookup that confused two similar rows, such as the
       two-byte prefix at index 5 with the five bytes at index 4, would then show as a wrong index. */
    for (i = 0; i < kCases; ++i) {
        BSTR text = NewBytes(cases[i].bytes, cases[i].length);
        CheckContext(cases[i].name);
        CHECK_EQ(bag->lpVtbl->Add(bag, &text), i);
        SysFreeString(text);
    }
    for (i = 0; i < kCases; ++i) {
        /* A second handle with the same bytes, since the one used for Add is freed. Find must
           therefore match on content and not on the handle's address. */
        BSTR text = NewBytes(cases[i].bytes, cases[i].length);
        BSTR item = bag->lpVtbl->Item(bag, &i);
        CheckContext(cases[i].name);
        CHECK_BYTES(item, cases[i].bytes, cases[i].length);
        CHECK_EQ(bag->lpVtbl->Find(bag, &text), i);
        SysFreeString(item);
        SysFreeString(text);
    }
    CheckContext(NULL);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

/* One string that contains each of the 256 byte values once, so that a value treated specially in
   storing or copying out would show. */
static void CheckEveryByteValue(NewTermhoardFunction newTermhoard) {
    char all[256];
    iTermhoard* bag = NULL;
    BSTR text, item;
    int32_t zero = 0;
    int value;
    /* The counter is an int because a char could not reach 256 and the loop would not end. */
    for (value = 0; value < 256; ++value) all[value] = (char)value;
    /* sizeof all is exactly 256: the array has no terminator, and the zero byte at its start is
       data. */
    text = NewBytes(all, sizeof all);
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(bag->lpVtbl->Add(bag, &text), 0);
    item = bag->lpVtbl->Item(bag, &zero);
    CHECK_BYTES(item, all, sizeof all);
    SysFreeString(item);
    SysFreeString(text);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

/* A null handle and an allocated handle of length 0 are the same string to the bag, so whichever
   is added second gets the index of the first. */
static void CheckEmptyAndAbsentAreOne(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    BSTR absent = NULL;
    /* A real, non-null allocation with no bytes in it, as opposed to the null handle above. It
       still has to be freed. */
    BSTR empty = SysAllocStringByteLen("", 0);
    int32_t index;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    index = bag->lpVtbl->Add(bag, &absent);
    CHECK_EQ(index, 0);
    /* The same index comes back and the count stays at 1, which shows that no second entry was
       made. */
    CHECK_EQ(bag->lpVtbl->Add(bag, &empty), index);
    CHECK_EQ(bag->lpVtbl->Find(bag, &empty), index);
    CHECK_EQ(bag->lpVtbl->Count(bag), 1);
    CHECK_PTR(bag->lpVtbl->Item(bag, &index), NULL); /* empty comes back as no allocation */
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    SysFreeString(empty);
}

/* The bag does not know about characters: a handle made from UTF-16 text is stored as the bytes it
   holds, two for each of the characters used here. */
static void CheckUtf16HandlesAreRawBytes(NewTermhoardFunction newTermhoard) {
    /* Two of the four characters lie outside ASCII, so a conversion to a narrow code page would
       change the bytes. The closing 0 is for SysAllocString, which reads up to it, and is not part
       of the string's length. */
    static const OLECHAR word[] = {'h', 0xE9, 'l', 0x4E2D, 0};
    iTermhoard* bag = NULL;
    BSTR wide = SysAllocString(word);
    /* The same 8 bytes put into a handle by length rather than as text. Find must not tell the two
       apart. */
    BSTR sameBytes = NewBytes(wide, 8);
    /* The length 2 takes in the zero written in the literal, which gives the little-endian UTF-16
       form of h. */
    BSTR narrowH = NewBytes("h", 1), wideH = NewBytes("h\0", 2);
    BSTR item;
    int32_t index;
    CHECK_EQ(SysStringByteLen(wide), 8); /* 4 characters are 8 bytes */
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    index = bag->lpVtbl->Add(bag, &wide);
    item = bag->lpVtbl->Item(bag, &index);
    CHECK_BYTES(item, word, 8);
    CHECK_EQ(bag->lpVtbl->Find(bag, &sameBytes), index);
    SysFreeString(item);

    /* "h" from UTF-16 is the two bytes 'h', 0, not the one byte 'h'. */
    SysFreeString(wide);
    wide = SysAllocString(L"h");
    /* The four-character word holds index 0, so this one is new and gets 1. */
    CHECK_EQ(bag->lpVtbl->Add(bag, &wide), 1);
    CHECK_EQ(bag->lpVtbl->Find(bag, &wideH), 1);
    /* One byte is a prefix of the two that are stored, and a prefix is not a match. */
    CHECK_EQ(bag->lpVtbl->Find(bag, &narrowH), -1);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    SysFreeString(wide);
    SysFreeString(sameBytes);
    SysFreeString(narrowH);
    SysFreeString(wideH);
}

/* Each refusal must answer E_NOINTERFACE and clear the out variable. The caller compares the
   reference count afterwards, because a refusal must not take a reference. */
static void CheckRefusedIds(iTermhoard* bag) {
    static const GUID* const refused[] = {&IID_IDispatch, &IID_IConnectionPointContainer, &IID_IConnectionPoint,
                                          &CLSID_cTermhoard, &kEntryInterfaceId};
    size_t i;
    for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
        /* Preset to something other than NULL in every round, so that the NULL found below must
           have been written by the call. */
        void* out = kUntouched;
        CHECK_HR(bag->lpVtbl->QueryInterface(bag, refused[i], &out), E_NOINTERFACE);
        CHECK_PTR(out, NULL);
    }
}

/* Keeps a running tally of references across three different interface pointers to one bag. Every
   successful QueryInterface adds one, and the numbers in the later checks depend on each earlier
   step. */
static void CheckIdentities(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    void* same = NULL;
    IUnknown* unknown = NULL;
    IUnknown* unknownAgain = NULL;
    IClassFactory* factory = NULL;
    void* fromUnknown = NULL;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);

    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_iTermhoard, &same), S_OK);
    CHECK_PTR(same, bag);
    CHECK_EQ(CountOf(bag), 2);

    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_IUnknown, (void**)&unknown), S_OK);
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&factory), S_OK);
    REQUIRE(unknown != NULL && factory != NULL);
    /* COM requires that asking for IUnknown gives the same pointer whichever interface is asked,
       as clients compare those pointers to tell whether two interfaces belong to one object. Here
       the question goes through the factory. */
    CHECK_HR(factory->lpVtbl->QueryInterface(factory, &IID_IUnknown, (void**)&unknownAgain), S_OK);
    CHECK_PTR(unknownAgain, unknown);
    /* The bag, IUnknown and factory pointers are three different addresses, so a client has to ask
       for an interface and cannot get it by casting one pointer to another. */
    CHECK_PTR_NE(unknown, bag);
    CHECK_PTR_NE(factory, bag);
    CHECK_PTR_NE(factory, unknown);
    CHECK_HR(unknown->lpVtbl->QueryInterface(unknown, &IID_iTermhoard, &fromUnknown), S_OK);
    CHECK_PTR(fromUnknown, bag);
    /* One reference from creation plus one each for same, unknown, factory, unknownAgain and
       fromUnknown makes 6. */
    CHECK_EQ(CountOf(bag), 6); /* one count, shared by all three interfaces */

    CheckRefusedIds(bag);
    CHECK_EQ(CountOf(bag), 6);

    /* The extra reference taken here is why unknown is released twice below. Releases through
       different pointers must all lower the same number, from 7 down to 0. */
    CHECK_EQ(unknown->lpVtbl->AddRef(unknown), 7);
    CHECK_EQ(factory->lpVtbl->Release(factory), 6);
    CHECK_EQ(unknown->lpVtbl->Release(unknown), 5);
    CHECK_EQ(unknownAgain->lpVtbl->Release(unknownAgain), 4);
    CHECK_EQ(unknown->lpVtbl->Release(unknown), 3);
    CHECK_EQ(bag->lpVtbl->Release(bag), 2); /* for fromUnknown */
    CHECK_EQ(bag->lpVtbl->Release(bag), 1); /* for same */
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

/* Each bag also serves as a class factory. The factory pointer shares the bag's reference count,
   but the bags it creates have counts and contents of their own. */
static void CheckClassFactory(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    iTermhoard* second = NULL;
    IClassFactory* factory = NULL;
    IUnknown* viaUnknown = NULL;
    void* out = kUntouched;
    BSTR word = NewBytes("word", 4), other = NewBytes("other", 5);
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    REQUIRE(bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&factory) == S_OK);

    /* The outer object only has to be non-null to ask for aggregation, so the factory's own
       pointer serves. This refusal leaves out as it was, while the unsupported id after it sets
       out to NULL. */
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, (IUnknown*)factory, &IID_iTermhoard, &out), CLASS_E_NOAGGREGATION);
    CHECK_PTR(out, kUntouched);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, &IID_IDispatch, &out), E_NOINTERFACE);
    CHECK_PTR(out, NULL);

    /* A lock is kept as one more reference on the bag: 2 for bag and factory becomes 3, and
       unlocking gives it back. Each TRUE therefore needs its FALSE, or the bag would outlive its
       last client. */
    CHECK_HR(factory->lpVtbl->LockServer(factory, TRUE), S_OK);
    CHECK_EQ(CountOf(bag), 3);
    CHECK_HR(factory->lpVtbl->LockServer(factory, FALSE), S_OK);
    CHECK_EQ(CountOf(bag), 2);

    CHECK_EQ(bag->lpVtbl->Add(bag, &word), 0);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, &IID_iTermhoard, (void**)&second), S_OK);
    REQUIRE(second != NULL);
    CHECK_PTR_NE(second, bag);
    CHECK_EQ(CountOf(second), 1);
    CHECK_EQ(second->lpVtbl->Count(second), 0); /* a new bag, not a copy */
    /* Index 0 although the first bag already uses 0 for its own word: the two number their strings
       separately. */
    CHECK_EQ(second->lpVtbl->Add(second, &other), 0);
    CHECK_EQ(bag->lpVtbl->Find(bag, &other), -1);
    CHECK_EQ(second->lpVtbl->Find(second, &word), -1);
    CHECK_EQ(second->lpVtbl->Count(second), 1);
    CHECK_EQ(bag->lpVtbl->Count(bag), 1);

    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, &IID_IUnknown, (void**)&viaUnknown), S_OK);
    REQUIRE(viaUnknown != NULL);
    /* Reaching 0 at once shows that creation through IUnknown leaves the caller exactly one
       reference, with none kept inside. */
    CHECK_EQ(viaUnknown->lpVtbl->Release(viaUnknown), 0);

    CHECK_EQ(second->lpVtbl->Release(second), 0);
    /* The 1 left is the reference from creation, which bag still holds and drops next. */
    CHECK_EQ(factory->lpVtbl->Release(factory), 1);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    SysFreeString(word);
    SysFreeString(other);
}

/* Two bags from the export share no strings, no numbering and no lifetime. */
static void CheckTwoBagsAreIndependent(NewTermhoardFunction newTermhoard) {
    iTermhoard* one = NULL;
    iTermhoard* two = NULL;
    BSTR x = NewBytes("x", 1), y = NewBytes("y", 1);
    newTermhoard(&one);
    newTermhoard(&two);
    REQUIRE(one != NULL && two != NULL);
    CHECK_PTR_NE(one, two);
    CHECK_EQ(one->lpVtbl->Add(one, &x), 0);
    CHECK_EQ(two->lpVtbl->Find(two, &x), -1);
    CHECK_EQ(two->lpVtbl->Count(two), 0);
    CHECK_EQ(two->lpVtbl->Add(two, &y), 0);
    /* y went in first, so x is 1 here while it is 0 in the other bag. Shared numbering could not
       give both answers. */
    CHECK_EQ(two->lpVtbl->Add(two, &x), 1);
    CHECK_EQ(one->lpVtbl->Find(one, &x), 0);
    CHECK_EQ(one->lpVtbl->Contains(one, &y), 0);
    CHECK_EQ(one->lpVtbl->Release(one), 0);
    /* Asked after the other bag has gone, to show that its end took nothing away from this one. */
    CHECK_EQ(two->lpVtbl->Find(two, &x), 1);
    CHECK_EQ(two->lpVtbl->Release(two), 0);
    SysFreeString(x);
    SysFreeString(y);
}

/* The export does not simply overwrite its variable: it first gives up the reference held there. A
   variable must therefore contain NULL or a live reference when it is passed in. */
static void CheckExportReleasesWhatTheVariableHeld(NewTermhoardFunction newTermhoard) {
    iTermhoard* variable = NULL;
    iTermhoard* kept;
    size_t start, oneEmptyBag;

    /* With a second reference taken, the export ends exactly one. */
    newTermhoard(&variable);
    REQUIRE(variable != NULL);
    kept = variable;
    /* Keeps the first bag alive across the next export call. The count is 2, the export drops one,
       and the Release through kept then has to answer 0. */
    kept->lpVtbl->AddRef(kept);
    newTermhoard(&variable);
    REQUIRE(variable != NULL);
    CHECK_PTR_NE(variable, kept);
    CHECK_EQ(variable->lpVtbl->Count(variable), 0);
    CHECK_EQ(kept->lpVtbl->Release(kept), 0);
    CHECK_EQ(variable->lpVtbl->Release(variable), 0);
    /* The Release above ended this bag but left its address in the variable. Without this line the
       next export call would release a bag that no longer exists. */
    variable = NULL;

    /* With none, the first bag and all it holds are gone. */
    start = HeapBytesInUse();
    newTermhoard(&variable);
    REQUIRE(variable != NULL);
    /* The cost of a bag with no strings, needed because a new empty bag is still alive when the
       heap is measured again below. */
    oneEmptyBag = HeapBytesInUse() - start;
    CHECK_EQ(AddNumberedWords(variable, 1000), 1000);
    /* A loose floor of 4001 bytes for 1000 strings. It shows that the strings do appear in the
       heap figure, without which the later return to the starting level would prove nothing. */
    CHECK_GE(HeapBytesInUse(), start + oneEmptyBag + 1000 * 4 + 1);
    /* No Release comes before this call: the variable holds the only reference, so the export
       itself has to end the full bag. */
    newTermhoard(&variable);
    REQUIRE(variable != NULL);
    CHECK_EQ(variable->lpVtbl->Count(variable), 0);
    CHECK_HEAP_NEAR(HeapBytesInUse(), start + oneEmptyBag);
    CHECK_EQ(variable->lpVtbl->Release(variable), 0);
    CHECK_HEAP_NEAR(HeapBytesInUse(), start);
}

/* Covers the plain way a bag ends, with its strings still inside: the last Release has to free
   them without a Clear first. */
static void CheckReleaseFreesEverything(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    /* Taken before the bag is created, so the comparison at the end covers the bag itself as well
       as its strings. */
    size_t start = HeapBytesInUse();
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(AddNumberedWords(bag, 300), 300);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
    CHECK_HEAP_NEAR(HeapBytesInUse(), start);
}

/* The bytes face, asked for by its id: the same pointer, and its slots on
   the same bag as the handle face's. */
static iTermhoard2* BytesFaceOf(iTermhoard* bag) {
    /* A successful query adds a reference, so the caller owns the result and must release it. */
    iTermhoard2* bytes = NULL;
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_iTermhoard2, (void**)&bytes), S_OK);
    return bytes;
}

/* Checks that ItemBytes lends exactly these bytes for index. */
static void CheckLent(iTermhoard2* bag, int32_t index, const void* bytes, unsigned length) {
    /* Both presets are values that no correct answer has, so a call that reports success without
       writing is caught. */
    const void* lent = kUntouched;
    int32_t lentLength = -7;
    BSTR copy;
    CHECK_EQ(bag->lpVtbl->ItemBytes(bag, index, &lent, &lentLength), -1);
    /* This holds for the empty string too: it is lent as a non-null address with length 0. */
    CHECK_PTR_NE(lent, NULL);
    CHECK_PTR_NE(lent, kUntouched);
    /* Copying from such a pointer, or with a negative length turned into a huge unsigned one,
       would crash the run instead of reporting the failed check. */
    if (lent == NULL || lent == kUntouched || lentLength < 0) return;
    /* CHECK_BYTES is given a handle, so the lent bytes are copied into one. Only the copy is
       freed, as the lent bytes still belong to the bag. */
    copy = NewBytes(lent, (unsigned)lentLength);
    CHECK_BYTES(copy, bytes, length);
    SysFreeString(copy);
}

/* The bytes face is the bag's own pointer under another id, unlike IUnknown and the factory, which
   have addresses of their own. */
static void CheckBytesFaceIdentity(NewTermhoardFunction newTermhoard) {
    iTermhoard* bag = NULL;
    iTermhoard2* bytes;
    IUnknown* unknown = NULL;
    void* viaUnknown = NULL;
    void* handlesAgain = NULL;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    bytes = BytesFaceOf(bag);
    CHECK_PTR(bytes, bag);
    CHECK_EQ(CountOf(bag), 2);
    REQUIRE(bytes != NULL);
    CHECK_HR(bytes->lpVtbl->QueryInterface(bytes, &IID_IUnknown, (void**)&unknown), S_OK);
    REQUIRE(unknown != NULL);
    CHECK_HR(unknown->lpVtbl->QueryInterface(unknown, &IID_iTermhoard2, &viaUnknown), S_OK);
    CHECK_PTR(viaUnknown, bag);
    CHECK_HR(bytes->lpVtbl->QueryInterface(bytes, &IID_iTermhoard, &handlesAgain), S_OK);
    CHECK_PTR(handlesAgain, bag);
    /* Creation, bytes, unknown, viaUnknown and handlesAgain make 5. */
    CHECK_EQ(CountOf(bag), 5);
    CHECK_EQ(unknown->lpVtbl->Release(unknown), 4);
    /* bytes, bag, viaUnknown and handlesAgain are one pointer, so the four references left can all
       be dropped through bytes. */
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 3);
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 2);
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 1);
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 0);
}

/* Mixes both faces on one bag: a string added through either must be found, lent and copied out
   through the other under the same index. */
static void CheckBytesFaceSlots(NewTermhoardFunction newTermhoard) {
    static const struct {
        const char* name;
        const char* bytes;
        int32_t length;
    } cases[] = {
        {"plain", "red", 3},
        {"zero byte inside", "a\0b", 3},
        {"bytes above 127", "\x80\xff\xfe", 3},
        {"a prefix of the previous row", "\x80\xff", 2},
        {"the empty string", "", 0},
    };
    enum { kCases = sizeof cases / sizeof cases[0] };
    iTermhoard* bag = NULL;
    iTermhoard2* bytes;
    int32_t i;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    bytes = BytesFaceOf(bag);
    REQUIRE(bytes != NULL);
    /* The bag variable keeps its value and is still used below. That is valid because it equals
       bytes, whose reference keeps the bag alive. */
    bag->lpVtbl->Release(bag); /* the bag lives on through its bytes face */
    for (i = 0; i < kCases; ++i) {
        BSTR text = NewBytes(cases[i].bytes, (unsigned)cases[i].length);
        BSTR item;
        CheckContext(cases[i].name);
        /* Even rows through the bytes face, odd ones through handles. */
        if (i % 2 == 0) {
            CHECK_EQ(bytes->lpVtbl->AddBytes(bytes, cases[i].bytes, cases[i].length), i);
        } else {
            CHECK_EQ(bag->lpVtbl->Add(bag, &text), i);
        }
        /* The second Add of the same row. On odd rows the first came through a handle, so the
           repeat is recognised across the faces. */
        CHECK_EQ(bytes->lpVtbl->AddBytes(bytes, cases[i].bytes, cases[i].length), i);
        CHECK_EQ(bag->lpVtbl->Find(bag, &text), i);
        CHECK_EQ(bytes->lpVtbl->FindBytes(bytes, cases[i].bytes, cases[i].length), i);
        CHECK_EQ(bytes->lpVtbl->ContainsBytes(bytes, cases[i].bytes, cases[i].length), -1);
        CheckLent(bytes, i, cases[i].bytes, (unsigned)cases[i].length);
        item = bag->lpVtbl->Item(bag, &i);
        CHECK_BYTES(item, cases[i].bytes, (unsigned)cases[i].length);
        SysFreeString(item);
        SysFreeString(text);
    }
    CheckContext(NULL);
    /* Neither a prefix of the stored "red" nor a longer string that starts with it may match. */
    CHECK_EQ(bytes->lpVtbl->FindBytes(bytes, "re", 2), -1);
    CHECK_EQ(bytes->lpVtbl->ContainsBytes(bytes, "redd", 4), 0);
    /* Only length bytes are the string, and length 0 reads nothing. */
    CHECK_EQ(bytes->lpVtbl->FindBytes(bytes, "redundant", 3), 0);
    /* The empty string is the last row, index 4. The address given is not readable, so a lookup
       that touched it would fault. */
    CHECK_EQ(bytes->lpVtbl->FindBytes(bytes, kUntouched, 0), kCases - 1);
    /* Every row was added twice, yet the count is the 5 distinct strings. */
    CHECK_EQ(bytes->lpVtbl->Count(bytes), kCases);
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 0);
}

/* Impossible lengths and missing bytes must be refused with the ordinary "not found" answers and
   leave the bag, its strings and the heap unchanged. */
static void CheckBytesFaceRefusesCallersErrors(NewTermhoardFunction newTermhoard) {
    static const struct {
        const char* name;
        const void* bytes;
        int32_t length;
    } cases[] = {
        {"length -1", "abc", -1},
        {"smallest length", "abc", INT_MIN},
        {"no bytes, length 1", NULL, 1},
        {"no bytes, largest length", NULL, INT_MAX},
    };
    iTermhoard* bag = NULL;
    iTermhoard2* bytes;
    size_t i, before;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    bytes = BytesFaceOf(bag);
    REQUIRE(bytes != NULL);
    bag->lpVtbl->Release(bag); /* the bag lives on through its bytes face */
    /* Three known words to look for after each row, so that damage to the contents would be
       noticed as well as a wrong answer. */
    CHECK_EQ(AddNumberedWords(bag, 3), 3);
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CheckContext(cases[i].name);
        /* Measured anew for each row, so a leak is reported under the name of the row that caused
           it. */
        before = HeapBytesInUse();
        CHECK_EQ(bytes->lpVtbl->AddBytes(bytes, cases[i].bytes, cases[i].length), -1);
        CHECK_EQ(bytes->lpVtbl->FindBytes(bytes, cases[i].bytes, cases[i].length), -1);
        CHECK_EQ(bytes->lpVtbl->ContainsBytes(bytes, cases[i].bytes, cases[i].length), 0);
        CHECK_EQ(NumberedWordsHeld(bag, 3), 3);
        CHECK_HEAP_NEAR(HeapBytesInUse(), before);
    }
    CheckContext(NULL);
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 0);
}

/* The bytes lent stay where they are, with the same bytes, however the bag
   grows; lending them allocates nothing. */
static void CheckLentBytesStayPut(NewTermhoardFunction newTermhoard) {
    enum { kWords = 3000, kRange = 4 };
    /* The nearest index on each side of the valid range 0 to 2999, and the two extremes of the
       type. */
    static const int32_t outside[kRange] = {-1, kWords, INT_MIN, INT_MAX};
    iTermhoard* bag = NULL;
    iTermhoard2* bytes;
    const void* first = NULL;
    const void* lent = NULL;
    int32_t length = 0, i;
    size_t before;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    bytes = BytesFaceOf(bag);
    REQUIRE(bytes != NULL);
    bag->lpVtbl->Release(bag); /* the bag lives on through its bytes face */
    CHECK_EQ(AddNumberedWords(bag, 1), 1);
    /* The address of the first string while it is the only one. It is compared again after 2999
       more have gone in. */
    CHECK_EQ(bytes->lpVtbl->ItemBytes(bytes, 0, &first, &length), -1);
    /* The numbered words start at word0, which is already held, so the bag ends with 3000 strings
       and not 3001. The past-the-end index in outside relies on that. */
    CHECK_EQ(AddNumberedWords(bag, kWords), kWords);
    before = HeapBytesInUse();
    /* A bare loop instead of CheckLent, which allocates a copy and so would take part in the heap
       figure being checked. On a failure, i is left at the first index that was refused. */
    for (i = 0; i < kWords; ++i) {
        if (bytes->lpVtbl->ItemBytes(bytes, i, &lent, &length) != -1) break;
    }
    CHECK_EQ(i, kWords);
    CHECK_HEAP_NEAR(HeapBytesInUse(), before);
    CHECK_EQ(bytes->lpVtbl->ItemBytes(bytes, 0, &lent, &length), -1);
    CHECK_PTR(lent, first);
    CheckLent(bytes, 0, "word0", 5);
    CheckLent(bytes, kWords - 1, "word2999", 8);
    for (i = 0; i < kRange; ++i) {
        /* Set again in each round, so that the NULL and 0 expected below must come from this call. */
        lent = kUntouched;
        length = -7;
        /* An index outside the range answers 0 and clears both results, so a client that ignores
           the answer sees no bytes and length 0. */
        CHECK_EQ(bytes->lpVtbl->ItemBytes(bytes, outside[i], &lent, &length), 0);
        CHECK_PTR(lent, NULL);
        CHECK_EQ(length, 0);
    }
    CHECK_EQ(bytes->lpVtbl->Release(bytes), 0);
}

/* A careless client's null arguments: each call must give its answer and
   change nothing, the bag, its count and the heap included. */
static NewTermhoardFunction nullCaseExport;

/* The cases take only a bag, so the export has to come from nullCaseExport. The call has no result
   to check; CheckNullArguments looks at the bag and the heap afterwards. */
static void NewTermhoardIntoNoVariable(iTermhoard* bag) {
    (void)bag;
    nullCaseExport(NULL);
}

/* The id is one the bag supports, so the missing address is the sole reason to refuse. A reference
   taken by mistake would show in the caller's count check. */
static void QueryInterfaceWithNoOut(iTermhoard* bag) {
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_iTermhoard, NULL), E_POINTER);
}

/* A usable out address holds null after every refusal. */
static void QueryInterfaceWithNoId(iTermhoard* bag) {
    void* out = kUntouched;
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, NULL, &out), E_POINTER);
    CHECK_PTR(out, NULL);
}

static void QueryInterfaceWithNeither(iTermhoard* bag) {
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, NULL, NULL), E_POINTER);
}

/* The factory counts as a reference on the bag, so each case has to release it before returning,
   or the caller would find a count of 2 instead of 1. */
static IClassFactory* FactoryOf(iTermhoard* bag) {
    IClassFactory* factory = NULL;
    CHECK_HR(bag->lpVtbl->QueryInterface(bag, &IID_IClassFactory, (void**)&factory), S_OK);
    return factory;
}

/* There is nowhere to put a new bag, so none may be left behind: the caller's heap comparison
   would show one. */
static void CreateInstanceWithNoOut(iTermhoard* bag) {
    IClassFactory* factory = FactoryOf(bag);
    REQUIRE(factory != NULL);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, &IID_iTermhoard, NULL), E_POINTER);
    factory->lpVtbl->Release(factory);
}

/* Out is cleared even though the id is missing, in contrast to the aggregation refusal below,
   which leaves it alone. */
static void CreateInstanceWithNoId(iTermhoard* bag) {
    IClassFactory* factory = FactoryOf(bag);
    void* out = kUntouched;
    REQUIRE(factory != NULL);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, NULL, &out), E_POINTER);
    CHECK_PTR(out, NULL);
    factory->lpVtbl->Release(factory);
}

static void CreateInstanceWithNeither(iTermhoard* bag) {
    IClassFactory* factory = FactoryOf(bag);
    REQUIRE(factory != NULL);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, NULL, NULL, NULL), E_POINTER);
    factory->lpVtbl->Release(factory);
}

/* Aggregation is refused before the out address is looked at. */
static void CreateInstanceWithAnOuterAndNoOut(iTermhoard* bag) {
    IClassFactory* factory = FactoryOf(bag);
    REQUIRE(factory != NULL);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, (IUnknown*)factory, &IID_iTermhoard, NULL),
             CLASS_E_NOAGGREGATION);
    factory->lpVtbl->Release(factory);
}

/* The one refusal that leaves a usable out address as it was. */
static void CreateInstanceWithAnOuterAndNoId(iTermhoard* bag) {
    IClassFactory* factory = FactoryOf(bag);
    void* out = kUntouched;
    REQUIRE(factory != NULL);
    CHECK_HR(factory->lpVtbl->CreateInstance(factory, (IUnknown*)factory, NULL, &out), CLASS_E_NOAGGREGATION);
    CHECK_PTR(out, kUntouched);
    factory->lpVtbl->Release(factory);
}

/* The argument is the address of a handle. A null address is an error and gets -1, while the
   address of a null handle is the empty string and gets an index. */
static void AddOfNoReference(iTermhoard* bag) { CHECK_EQ(bag->lpVtbl->Add(bag, NULL), -1); }
static void FindOfNoReference(iTermhoard* bag) { CHECK_EQ(bag->lpVtbl->Find(bag, NULL), -1); }
/* No is 0 here, because -1 would mean that the string is held. */
static void ContainsOfNoReference(iTermhoard* bag) { CHECK_EQ(bag->lpVtbl->Contains(bag, NULL), 0); }
static void ItemOfNoIndex(iTermhoard* bag) { CHECK_PTR(bag->lpVtbl->Item(bag, NULL), NULL); }

/* The length has to be positive for this to be an error: with length 0 the address is not looked
   at and the call means the empty string. */
static void AddBytesOfNoBytes(iTermhoard* bag) {
    iTermhoard2* bytes = BytesFaceOf(bag);
    REQUIRE(bytes != NULL);
    CHECK_EQ(bytes->lpVtbl->AddBytes(bytes, NULL, 3), -1);
    bytes->lpVtbl->Release(bytes);
}

static void FindBytesOfNoBytes(iTermhoard* bag) {
    iTermhoard2* bytes = BytesFaceOf(bag);
    REQUIRE(bytes != NULL);
    CHECK_EQ(bytes->lpVtbl->FindBytes(bytes, NULL, 3), -1);
    bytes->lpVtbl->Release(bytes);
}

static void ContainsBytesOfNoBytes(iTermhoard* bag) {
    iTermhoard2* bytes = BytesFaceOf(bag);
    REQUIRE(bytes != NULL);
    CHECK_EQ(bytes->lpVtbl->ContainsBytes(bytes, NULL, 3), 0);
    bytes->lpVtbl->Release(bytes);
}

/* Index 0 is valid here, as the bag holds three words, so only the missing address can cause the
   0. The address that was given must not be written either, unlike for an index out of range,
   where both results are cleared. */
static void ItemBytesIntoNoAddress(iTermhoard* bag) {
    iTermhoard2* bytes = BytesFaceOf(bag);
    const void* lent = kUntouched;
    int32_t length = -7;
    REQUIRE(bytes != NULL);
    CHECK_EQ(bytes->lpVtbl->ItemBytes(bytes, 0, NULL, &length), 0);
    CHECK_EQ(length, -7);
    CHECK_EQ(bytes->lpVtbl->ItemBytes(bytes, 0, &lent, NULL), 0);
    CHECK_PTR(lent, kUntouched);
    CHECK_EQ(bytes->lpVtbl->ItemBytes(bytes, 0, NULL, NULL), 0);
    bytes->lpVtbl->Release(bytes);
}

/* Runs each case on one shared bag and then checks that it is as before. A case must therefore add
   no strings and release every face it asked for. */
static void CheckNullArguments(NewTermhoardFunction newTermhoard) {
    static const struct {
        const char* name;
        void (*call)(iTermhoard* bag);
    } cases[] = {
        {"NewTermhoard(NULL)", NewTermhoardIntoNoVariable},
        {"QueryInterface, null out", QueryInterfaceWithNoOut},
        {"QueryInterface, null id", QueryInterfaceWithNoId},
        {"QueryInterface, null id and out", QueryInterfaceWithNeither},
        {"CreateInstance, null out", CreateInstanceWithNoOut},
        {"CreateInstance, null id", CreateInstanceWithNoId},
        {"CreateInstance, null id and out", CreateInstanceWithNeither},
        {"CreateInstance, outer and null out", CreateInstanceWithAnOuterAndNoOut},
        {"CreateInstance, outer and null id", CreateInstanceWithAnOuterAndNoId},
        {"Add(NULL)", AddOfNoReference},
        {"Find(NULL)", FindOfNoReference},
        {"Contains(NULL)", ContainsOfNoReference},
        {"Item(NULL)", ItemOfNoIndex},
        {"AddBytes(NULL, 3)", AddBytesOfNoBytes},
        {"FindBytes(NULL, 3)", FindBytesOfNoBytes},
        {"ContainsBytes(NULL, 3)", ContainsBytesOfNoBytes},
        {"ItemBytes, null out addresses", ItemBytesIntoNoAddress},
    };
    enum { kWords = 3 };
    iTermhoard* bag = NULL;
    size_t i, before;
    /* Set before the loop because the first case calls the export through it. */
    nullCaseExport = newTermhoard;
    newTermhoard(&bag);
    REQUIRE(bag != NULL);
    CHECK_EQ(AddNumberedWords(bag, kWords), kWords);
    for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        CheckContext(cases[i].name);
        before = HeapBytesInUse();
        cases[i].call(bag);
        CHECK_EQ(bag->lpVtbl->Count(bag), kWords);
        /* The count alone would miss a word that had been replaced or damaged, so the words are
           looked up too. */
        CHECK_EQ(NumberedWordsHeld(bag, kWords), kWords);
        /* Only the reference from creation may be left, which also catches a case that forgot to
           release its face or factory. */
        CHECK_EQ(CountOf(bag), 1);
        CHECK_HEAP_NEAR(HeapBytesInUse(), before);
    }
    CheckContext(NULL);
    CHECK_EQ(bag->lpVtbl->Release(bag), 0);
}

/* The checks are static, so a new one runs only if it is called from here. The batch checks come
   last and get the same export. */
void RunBagClientChecks(NewTermhoardFunction newTermhoard) {
    CheckFreshBag(newTermhoard);
    CheckEverySlot(newTermhoard);
    CheckByteExactRoundTrips(newTermhoard);
    CheckEveryByteValue(newTermhoard);
    CheckEmptyAndAbsentAreOne(newTermhoard);
    CheckUtf16HandlesAreRawBytes(newTermhoard);
    CheckIdentities(newTermhoard);
    CheckClassFactory(newTermhoard);
    CheckTwoBagsAreIndependent(newTermhoard);
    CheckExportReleasesWhatTheVariableHeld(newTermhoard);
    CheckReleaseFreesEverything(newTermhoard);
    CheckBytesFaceIdentity(newTermhoard);
    CheckBytesFaceSlots(newTermhoard);
    CheckBytesFaceRefusesCallersErrors(newTermhoard);
    CheckLentBytesStayPut(newTermhoard);
    CheckNullArguments(newTermhoard);
    RunBatchClientChecks(newTermhoard);
}
