/*
 * Drives the scripting dictionary through its slot table, with each string as a BSTR key and its
 * index as the item. Load builds the keys ahead, so the add and lookup loops pass ready VARIANTs
 * and convert nothing. count_ is the next index to give out and has to restart whenever the
 * dictionary is emptied or replaced. Load and Create must both come before the add and lookup
 * calls.
 */
#include "DictionaryPeer.h"

// The dictionary's dual interface, slot for slot after IDispatch's four.
struct DictionaryPeer::Dictionary : public IDispatch {
    // Calls go by slot position, so the order and the signatures must stay as they are, even for
    // the methods that are not called here.
    virtual HRESULT STDMETHODCALLTYPE putref_Item(VARIANT* key, VARIANT* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Item(VARIANT* key, VARIANT* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Item(VARIANT* key, VARIANT* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(VARIANT* key, VARIANT* item) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Exists(VARIANT* key, VARIANT_BOOL* exists) = 0;
    virtual HRESULT STDMETHODCALLTYPE Items(VARIANT* items) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Key(VARIANT* key, VARIANT* newKey) = 0;
    virtual HRESULT STDMETHODCALLTYPE Keys(VARIANT* keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE Remove(VARIANT* key) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveAll() = 0;
};

namespace {

// {42C642C1-97E1-11CF-978F-00A02463E06F}
const IID kDictionaryId = {0x42C642C1, 0x97E1, 0x11CF, {0x97, 0x8F, 0x00, 0xA0, 0x24, 0x63, 0xE0, 0x6F}};

// The dictionary compares keys as UTF-16 text, so an odd byte count gets one
// 0x01 byte more, a byte no key contains: distinct keys stay distinct.
VARIANT MakeKey(const std::string& bytes) {
    std::string even = bytes;
    // "ABC" becomes four bytes, two whole UTF-16 units.
    if (even.size() % 2 != 0) even.push_back('\x01');
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_BSTR;
    key.bstrVal = SysAllocStringByteLen(even.data(), static_cast<UINT>(even.size()));
    return key;
}

std::vector<VARIANT> MakeKeys(const std::vector<std::string>& texts) {
    std::vector<VARIANT> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts) keys.push_back(MakeKey(text));
    return keys;
}

int64_t LengthAndFirstByte(BSTR text) {
    UINT length = SysStringByteLen(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // Takes off the byte that MakeKey may have added, so "ABC", held as four bytes, counts as 3 +
    // 65 = 68.
    if (length != 0 && bytes[length - 1] == 0x01) --length;
    return length + bytes[0];
}

}  // namespace

DictionaryPeer::DictionaryPeer() {
    ready_ = SUCCEEDED(CoInitialize(nullptr)) && SUCCEEDED(CLSIDFromProgID(L"Scripting.Dictionary", &classId_));
    if (!ready_) return;
    // A trial object: a registered class may still fail to load, and only a real creation shows
    // that it works.
    Create();
    ready_ = dictionary_ != nullptr;
    Destroy();
}

DictionaryPeer::~DictionaryPeer() {
    // The object has to be released before COM is shut down, as that may unload the server its
    // code lives in.
    Destroy();
    FreeKeys();
    CoUninitialize();
}

void DictionaryPeer::FreeKeys() {
    for (std::vector<VARIANT>& list : keys_) {
        // A VARIANT has no destructor, so its string is freed here; clearing the vector alone
        // would leak it.
        for (VARIANT& key : list) VariantClear(&key);
        list.clear();
    }
}

void DictionaryPeer::Load(const KeySet& keys) {
    FreeKeys();
    for (const KeyList list : {KeyList::Present, KeyList::Lookups, KeyList::Absent})
        Keys(list) = MakeKeys(KeysOf(keys, list));
}

void DictionaryPeer::Create() {
    // Releases an earlier object first, so calling Create again leaks nothing.
    Destroy();
    void* object = nullptr;
    if (SUCCEEDED(CoCreateInstance(classId_, nullptr, CLSCTX_INPROC_SERVER, kDictionaryId, &object)))
        dictionary_ = static_cast<Dictionary*>(object);
    count_ = 0;
}

// For keys known to be present only, since reading a missing one would insert it.
int32_t DictionaryPeer::IndexOf(VARIANT& key) {
    VARIANT item;
    VariantInit(&item);
    dictionary_->get_Item(&key, &item);
    return item.lVal;
}

int64_t DictionaryPeer::AddAll(KeyList list) {
    int64_t sum = 0;
    for (VARIANT& key : Keys(list)) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = count_;
        // Add refuses a key that is there; then its stored index is the answer.
        if (SUCCEEDED(dictionary_->Add(&key, &index))) {
            // Adds the index just stored, then moves on: three new keys give 0 + 1 + 2 = 3, and
            // adding them again gives the same 3 through IndexOf.
            sum += count_++;
        } else {
            sum += IndexOf(key);
        }
    }
    return sum;
}

int64_t DictionaryPeer::FindAll(KeyList list) {
    int64_t sum = 0;
    for (VARIANT& key : Keys(list)) {
        VARIANT_BOOL exists = VARIANT_FALSE;
        dictionary_->Exists(&key, &exists);
        // Reading the item of a missing key would add it, hence Exists first.
        sum += exists ? IndexOf(key) : -1;
    }
    return sum;
}

int64_t DictionaryPeer::ItemAll(int32_t count) {
    // No access by position: the keys come out as one array, in order.
    VARIANT keys;
    VariantInit(&keys);
    dictionary_->Keys(&keys);
    SAFEARRAY* array = keys.parray;
    VARIANT* elements = nullptr;
    // Locks the array while its elements are read directly. It must be unlocked before
    // VariantClear, which cannot destroy a locked array. The count must not exceed the number of
    // keys held, as the loop does not check it.
    SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
    int64_t bytes = 0;
    for (int32_t k = 0; k < count; ++k) bytes += LengthAndFirstByte(elements[k].bstrVal);
    SafeArrayUnaccessData(array);
    VariantClear(&keys);
    return bytes;
}

void DictionaryPeer::Clear() {
    dictionary_->RemoveAll();
    // A refill then numbers its strings from 0 again, as a new dictionary would.
    count_ = 0;
}

void DictionaryPeer::Destroy() {
    if (dictionary_ != nullptr) dictionary_->Release();
    dictionary_ = nullptr;
}
