#include "TermhoardPeer.h"

#ifdef _WIN32
NewTermhoardFunction TermhoardFactory() {
    static const NewTermhoardFunction factory = [] {
        HMODULE library = LoadLibraryA("Termhoard.dll");
        if (library == nullptr) return NewTermhoardFunction{nullptr};
        return reinterpret_cast<NewTermhoardFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "NewTermhoard")));
    }();
    return factory;
}
#else
#include "abi/ClassTable.h"

namespace {
// Natively the classes are compiled in; this stands in for the export.
void NewBagInProcess(iTermhoard** variable) { com::CreateByName(variable, "cTermhoard", IID_iTermhoard); }
}  // namespace

NewTermhoardFunction TermhoardFactory() { return &NewBagInProcess; }
#endif
