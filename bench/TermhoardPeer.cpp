#include "TermhoardPeer.h"

#ifdef _WIN32
namespace {

NewTermhoardFunction& FactoryOf(Build build) {
    static NewTermhoardFunction factories[2] = {nullptr, nullptr};
    return factories[static_cast<int>(build)];
}

HMODULE LoadedCurrent() {
    static const HMODULE library = LoadLibraryA("Termhoard.dll");
    return library;
}

NewTermhoardFunction ExportOf(HMODULE library) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<NewTermhoardFunction>(reinterpret_cast<void*>(GetProcAddress(library, "NewTermhoard")));
}

}  // namespace

bool LoadBaseline(const std::string& path) {
    // The current build first: loaded by name after a module of that name,
    // the system would answer the module it has.
    const HMODULE current = LoadedCurrent();
    const HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr || library == current) return false;
    FactoryOf(Build::Baseline) = ExportOf(library);
    return FactoryOf(Build::Baseline) != nullptr;
}

NewTermhoardFunction TermhoardFactory(Build build) {
    if (build == Build::Current && FactoryOf(build) == nullptr) FactoryOf(build) = ExportOf(LoadedCurrent());
    return FactoryOf(build);
}
#else
#include "abi/ClassTable.h"

namespace {
// Natively the classes are compiled in; this stands in for the export.
void NewBagInProcess(iTermhoard** variable) { com::CreateByName(variable, "cTermhoard", IID_iTermhoard); }
}  // namespace

bool LoadBaseline(const std::string&) { return false; }

NewTermhoardFunction TermhoardFactory(Build build) { return build == Build::Current ? &NewBagInProcess : nullptr; }
#endif
