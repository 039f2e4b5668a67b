// The object model every class follows. An object is three interface
// pointers (its primary interface, IClassFactory, IUnknown: three vtable
// pointers at the start of the object), one count they share, then the
// class's fields. Derived supplies:
//   static const GUID& PrimaryId();  the primary interface's id
//   static bool IsPrimaryId(REFIID); optional; for a primary interface that
//                                    extends an older one in the same slot
//                                    table, true for the older id as well
//   bool Create();                   optional; the class's constructor, run
//                                    once the object is made; false means
//                                    "could not be made" and it is destroyed
//   static Derived* Allocate();      optional; where the memory comes from
//   static void Dispose(Derived*);   optional; its counterpart
// and declares `friend com::ObjectBase<Derived, Primary>` so that a private
// Create and a private destructor (which releases the fields, in the class's
// order) can be run.
#pragma once

#include "abi/Allocation.h"
#include "abi/Platform.h"

#include <atomic>
#include <new>

namespace com {

// A base of its own so the object's IUnknown pointer differs from those of
// its other two interfaces, which are IUnknowns too.
struct UnknownFacet : public IUnknown {};

template <class Derived, class Primary>
class ObjectBase : public Primary, public IClassFactory, public UnknownFacet {
public:
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    // One implementation serves the slots of all three interfaces. A null
    // out address or id is a careless caller's: refused, and a usable out
    // address holds null, as after every failure.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) final {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsNullId(&riid)) return E_POINTER;
        *out = InterfaceFor(riid);
        if (*out == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // Any thread holding a reference may add one: only the count itself
    // changes, so no ordering is needed.
    ULONG STDMETHODCALLTYPE AddRef() final { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

    // The decrement releases this thread's use of the object; the one that
    // reaches 0 also acquires every other thread's before destroying it.
    ULONG STDMETHODCALLTYPE Release() final {
        const ULONG left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left != 0) return left;
        Derived::Dispose(static_cast<Derived*>(this));
        return 0;
    }

    // Aggregation is refused first, out untouched; then a null out address,
    // and a null id with null in out.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) final {
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (IsNullId(&riid)) return E_POINTER;
        return Make(riid, out);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) final {
        if (lock) {
            AddRef();
        } else {
            Release();
        }
        return S_OK;
    }

    static bool Answers(REFIID riid) {
        return Derived::IsPrimaryId(riid) || SameId(riid, IID_IClassFactory) || SameId(riid, IID_IUnknown);
    }

    // A new object (fields zero, count 1) with its constructor run, its
    // interface riid stored in *out; *out stays null on any failure.
    static HRESULT Make(REFIID riid, void** out) {
        *out = nullptr;
        if (!Answers(riid)) return E_NOINTERFACE;
        Derived* object = Derived::Allocate();
        if (object == nullptr) return E_OUTOFMEMORY;
        // The count of 1 is the reference handed out through *out.
        *out = object->InterfaceFor(riid);
        if (!object->Create()) {
            // Half-made objects are never handed out.
            *out = nullptr;
            object->Release();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    // Allocates an object and runs its C++ constructor (count 1, fields zero),
    // or answers null; the caller owns the reference. The class's own
    // constructor, Create, is not run yet.
    static Derived* Allocate() {
        void* memory = AllocateMemory(sizeof(Derived));
        if (memory == nullptr) return nullptr;
        return new (memory) Derived();
    }

protected:
    ObjectBase() = default;
    ~ObjectBase() = default;

    static bool IsPrimaryId(REFIID riid) { return SameId(riid, Derived::PrimaryId()); }

    // Classes without a constructor of their own are made by this one.
    bool Create() { return true; }

    // Runs the destructor and frees the memory Allocate gave.
    static void Dispose(Derived* object) {
        object->~Derived();
        FreeMemory(object);
    }

private:
    void* InterfaceFor(REFIID riid) {
        if (Derived::IsPrimaryId(riid)) return static_cast<Primary*>(this);
        if (SameId(riid, IID_IClassFactory)) return static_cast<IClassFactory*>(this);
        if (SameId(riid, IID_IUnknown)) return static_cast<IUnknown*>(static_cast<UnknownFacet*>(this));
        return nullptr;
    }

    // Interlocked, as every COM object's: threads that share a bag may each
    // add and end references at once. A lock-free atomic of the count's own
    // size, so the object keeps the one plain 32-bit count of its layout.
    std::atomic<ULONG> count_{1};
    static_assert(sizeof(std::atomic<ULONG>) == sizeof(ULONG) && std::atomic<ULONG>::is_always_lock_free,
                  "the count must stay one plain 32-bit word");
};

}  // namespace com
