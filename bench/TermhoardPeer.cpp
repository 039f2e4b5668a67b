#include "TermhoardPeer.h"

#ifdef _WIN32
namespace {
NewTermhoardFunction LoadFactory() {
    HMODULE library = LoadLibraryA("Termhoard.dll");
    if (library == nullptr) return nullptr;
    return reinterpret_cast<NewTermhoardFunction>(reinterpret_cast<void*>(GetProcAddress(library, "NewTermhoard")));
}
}  // namespace
#else
#include "abi/ClassTable.h"

namespace {
// Natively the classes are compiled in; this stands in for the export.
void NewBagInProcess(iTermhoard** variable) { com::CreateByName(variable, "cTermhoard", IID_iTermhoard); }
NewTermhoardFunction LoadFactory() { return &NewBagInProcess; }
}  // namespace
#endif

namespace {
std::vector<BSTR> MakeHandles(const std::vector<std::string>& texts) {
    std::vector<BSTR> handles;
    handles.reserve(texts.size());
    for (const std::string& text : texts)
        handles.push_back(SysAllocStringByteLen(text.data(), static_cast<UINT>(text.size())));
    return handles;
}
}  // namespace

TermhoardPeer::TermhoardPeer() : newBag_(LoadFactory()) {}

TermhoardPeer::~TermhoardPeer() {
    Destroy();
    FreeHandles();
}

void TermhoardPeer::FreeHandles() {
    for (std::vector<BSTR>& handles : handles_) {
        for (BSTR handle : handles) SysFreeString(handle);
        handles.clear();
    }
}

void TermhoardPeer::Load(const KeySet& keys) {
    FreeHandles();
    for (const KeyList list : {KeyList::Present, KeyList::Lookups, KeyList::Absent})
        handles_[static_cast<std::size_t>(list)] = MakeHandles(KeysOf(keys, list));
}

void TermhoardPeer::Create() { newBag_(&bag_); }

int64_t TermhoardPeer::AddAll(KeyList list) {
    int64_t sum = 0;
    for (const BSTR& handle : Handles(list)) sum += bag_->Add(&handle);
    return sum;
}

int64_t TermhoardPeer::FindAll(KeyList list) {
    int64_t sum = 0;
    for (const BSTR& handle : Handles(list)) sum += bag_->Find(&handle);
    return sum;
}

int64_t TermhoardPeer::ItemAll(int32_t count) {
    int64_t bytes = 0;
    for (int32_t k = 0; k < count; ++k) {
        BSTR text = bag_->Item(&k);
        bytes += SysStringByteLen(text) + *reinterpret_cast<const unsigned char*>(text);
        SysFreeString(text);
    }
    return bytes;
}

void TermhoardPeer::Clear() { bag_->Clear(); }

void TermhoardPeer::Destroy() {
    if (bag_ != nullptr) bag_->Release();
    bag_ = nullptr;
}
