// ListWords in C++: adds a few words to a Termhoard bag through its bytes
// face, printing the index each one gets, then lists the distinct words in
// the order they first came through the handle face. Owners release every
// reference and free every handle they hold; __uuidof gives the id of the
// face asked for. It needs no C++ runtime: no exceptions, no run-time types,
// no standard C++ headers.
#include <stdio.h>
#include <string.h>

#include "termhoard.h"

namespace {

// Owns one reference to an interface of a bag and releases it when it goes.
template <class Interface>
class Reference {
public:
    Reference() = default;
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    ~Reference() {
        if (pointer_ != nullptr) pointer_->Release();
    }

    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // The variable for a call that stores a reference, which this owner then
    // holds: NewTermhoard releases what the variable held before.
    Interface** put() { return &pointer_; }
    // The same bag's interface Other, asked for by the id of its type; other
    // holds the new reference.
    template <class Other>
    bool query(Reference<Other>& other) const {
        return SUCCEEDED(pointer_->QueryInterface(__uuidof(Other), reinterpret_cast<void**>(other.put())));
    }

private:
    Interface* pointer_ = nullptr;
};

// Owns a string handle that a slot returned, and frees it when it goes.
class Handle {
public:
    explicit Handle(BSTR text) : text_(text) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { SysFreeString(text_); }

    const char* bytes() const { return reinterpret_cast<const char*>(text_); }
    // A handle carries raw bytes, not UTF-16: its length is in bytes.
    unsigned length() const { return SysStringByteLen(text_); }

private:
    BSTR text_;
};

}  // namespace

int main() {
    static const char* const words[] = {"red", "green", "red", "blue", "green"};
    Reference<iTermhoard> bag;
    NewTermhoard(bag.put());
    if (!bag) {
        fprintf(stderr, "no bag: out of memory\n");
        return 1;
    }
    // The bytes face takes each word as it is: no handle to make and free.
    Reference<iTermhoard2> bytes;
    if (!bag.query(bytes)) {
        fprintf(stderr, "the bag has no bytes face\n");
        return 1;
    }

    for (const char* word : words) {
        const int32_t index = bytes->AddBytes(word, static_cast<int32_t>(strlen(word)));
        printf("%d %s\n", static_cast<int>(index), word);
    }

    const int32_t count = bag->Count();
    printf("%d distinct words:\n", static_cast<int>(count));
    for (int32_t i = 0; i < count; ++i) {
        const Handle word(bag->Item(&i));  // a copy, ours to free
        printf("%d ", static_cast<int>(i));
        fwrite(word.bytes(), 1, word.length(), stdout);
        printf("\n");
    }
    return 0;
}
