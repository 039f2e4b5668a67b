#include "demo/WordList.h"

#include "abi/ClassTable.h"
#include "abi/InterfacePtr.h"
#include "abi/StringHandle.h"
#include "demo/SplitFields.h"
#include "termhoard.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::string_view kDelimiter = " ";
constexpr std::string_view kClosingLine = "Done";

// Each field becomes a string of its own, the form the bag takes.
std::vector<com::UniqueString> CopyFields(const std::vector<std::string_view>& fields) {
    std::vector<com::UniqueString> words(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) com::CopyBytes(fields[k], *words[k].put());
    return words;
}

void WriteItems(iTermhoard& bag, Console& console) {
    // The bound is read once, before the listing.
    const int32_t count = bag.Count();
    for (int32_t i = 0; i < count; ++i) {
        com::UniqueString word(bag.Item(&i));
        console.WriteText(word.bytes());
        word.reset();
        console.NewLine();
    }
}

}  // namespace

int ListDistinctWords(std::string_view text, Console& console) {
    com::InterfacePtr<iTermhoard> bag;
    com::CreateByName(bag.variable(), "cTermhoard", IID_iTermhoard);
    // Without memory for the bag there is nothing to list.
    if (!bag) return 1;

    com::UniqueString workingCopy;
    com::CopyBytes(text, *workingCopy.put());
    std::vector<com::UniqueString> words = CopyFields(SplitFields(workingCopy.bytes(), kDelimiter));

    for (const com::UniqueString& word : words) bag->Add(word.address());
    WriteItems(*bag.get(), console);
    console.NewLine();
    console.WriteText(kClosingLine);
    console.NewLine();
    console.WaitKey();

    workingCopy.reset();
    words.clear();
    bag.reset();
    return 0;
}
